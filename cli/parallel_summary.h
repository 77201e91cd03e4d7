#pragma once
// --summary of one large log in several processes (parallel_runs.h): its summary lines
// and messages byte for byte what one process writes.

#include <optional>
#include <string>

// Replays the log in up to `jobs` processes and writes its summary lines (in UTF-8 when
// `utf8`) and messages. Returns the exit status, or nothing, having written nothing,
// when the log is one process's work (parallel::runInRanges).
std::optional<int> parallelSummary(const std::string& log, bool utf8, unsigned jobs);
