#pragma once
// The log check: everything in a log that the viewer cannot apply or will skip, with
// line numbers, for people who write logs.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "audit/check_findings.h"

#include "audit/audit.h"

// At most this many findings are listed, those of the lowest lines, as the audit keeps
// them; one line after them gives the number left out.
using audit::kMaxFindings;

// Writes one "FILE:LINE: message" line per finding, then a closing line. Returns 0 when
// there is nothing to report, 1 otherwise. A log that cannot be read gets "Open file
// error!" and the reason on standard error; one in the wrong encoding, that one finding.
// A large log is replayed in up to `jobs` processes, with the same output.
int runCheck(const std::string& path, std::ostream& out, unsigned jobs = 1);

// The closing lines of the problems --check and --audit list: how many were left out of
// the list (at most kMaxFindings are listed), then how many there are in all, or "no
// problems found". The exit status: 0 for none, 1 otherwise.
int writeProblemCount(std::ostream& out, const std::string& shownPath, std::uint64_t listed, std::uint64_t leftOut);

// A command line of --check or --audit (argv[1]), which list findings: --jobs N, then
// one LOG, which `run` reads in up to N processes, or several logs and folders, a worker
// running `run` on each file. Its exit status, 2 for bad arguments.
using FindingsRun = int (*)(const std::string& path, std::ostream& out, unsigned jobs);
int findingsCommand(int argc, char** argv, FindingsRun run);

// The mode's command line (argv[1] "--check"), one log or several:
//   mahjong-replay --check [--jobs N] [--] LOG|DIR...
// Its exit status, 2 for bad arguments.
int checkCommand(int argc, char** argv);

// The first finding --check gives for the log at `path` that names a line (else its
// first line); empty when the path is no file that can be read again.
using audit::firstCheckFinding;
