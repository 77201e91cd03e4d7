#pragma once
// A mode's replay of one large log in several processes. The hands are cut into ranges
// (parallel_plan.h); a worker process replays each range from its first hand
// (parallel_workers.h), and the parent hands the mode their output range by range, in
// the order of the log, so that the mode writes byte for byte what one process writes
// (parallel_mode.h). A range may start only where forward playback would reach the
// very state its worker starts from; where it does not (a log whose hands lean on the
// hand before), the range before simply goes on, so the output never depends on how
// the log was cut.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parallel {

class Mode;

// Replays the log for `mode` in up to `jobs` processes; the first range in this one.
// Returns the mode's exit status, or nothing, having handed the mode nothing, when the
// log is one process's work: one job, not a regular file, fewer than two hands,
// anything the loader has to say about it, a log that cannot be read, no hand a range
// can start at, a file changed while the ranges were planned, or a worker that could
// not be started.
std::optional<int> runInRanges(const std::string& log, unsigned jobs, Mode& mode);

// For tests: tells the first hands (0-based) of the ranges a replay planned (`what`
// "ranges") or used ("used") on the descriptor MAHJONG_REPLAY_RANGES_FD names, when
// it names one (the README's "Checking and measuring").
void tellRanges(const char* what, const std::vector<std::uint32_t>& hands);

}  // namespace parallel
