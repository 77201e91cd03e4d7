#pragma once
// What --check lists for one log read in one process: the loader's findings (the lines
// the log format itself drops included), then the replay's, read to the end with the
// tile codes checked. The program's --check, the refusals of a file that holds no hand
// and the Python module all read a log this way.

#include <cstddef>
#include <string>

#include "audit/audit.h"

namespace audit {

// The findings of the log at `path`, or of `bytes` when given (`path` then only names
// it). They are kept in the collector's order, at most `limit`; each copy of a repeat
// past the kept ones is counted, as --check counts them. A log that cannot be used gives
// its status and one finding at line 0 saying why.
Report checkReport(const std::string& path, const std::string* bytes = nullptr, std::size_t limit = kMaxFindings);

// The line of --check's listing that says first what is wrong: the first finding that
// names a line ("FILE:LINE: ..."), else the listing's first line. Empty for a log that
// cannot be read at all (--check then says why on standard error, not in its listing).
std::string firstFinding(const Report& report, const std::string& path);

// The same for the file at `path`, read again; empty when it is not a regular file (a
// pipe's bytes are gone).
std::string firstCheckFinding(const std::string& path);

}  // namespace audit
