#pragma once
// The rules audit on the command line: every record of a log that the viewer cannot apply
// or that breaks the game's rules, one "FILE:LINE: message" line each, for people who
// write logs.

#include <iosfwd>
#include <string>

// Writes the findings (at most 100,000, those of the lowest lines) and a closing line,
// as --check does. Returns 0 when there is nothing to report, 1 otherwise. A log that
// cannot be read gets "Open file error!" and the reason on standard error; one in the
// wrong encoding, that one finding. A large log is audited in up to `jobs` processes
// (parallel_audit.h), with the same output.
int runAudit(const std::string& path, std::ostream& out, unsigned jobs = 1);

// The mode's command line (argv[1] "--audit"), one log or several:
//   mahjong-replay --audit [--jobs N] [--] LOG|DIR...
// Its exit status, 2 for bad arguments.
int auditCommand(int argc, char** argv);
