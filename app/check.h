#pragma once
// The log check: everything in a log that the viewer cannot apply or will skip, with
// line numbers, for people who write logs.

#include <iosfwd>
#include <string>

// Writes one "FILE:LINE: message" line per finding, then a closing line. Returns 0 when
// there is nothing to report, 1 otherwise (an unreadable file included).
int runCheck(const std::string& path, std::ostream& out);
