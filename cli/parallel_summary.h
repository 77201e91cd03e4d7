#pragma once
// --summary of one large log in several processes. The hands are cut into runs; a worker
// process replays each run from its first hand, and the output is written run by run,
// byte for byte what one process writes. A run may start only where forward playback
// would reach the very state the worker starts from; where it does not (a log whose
// hands lean on the hand before), the run before simply goes on, so the output never
// depends on how the log was cut.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// --jobs N: a whole number of processes from 1 to kMaxJobs.
inline constexpr unsigned kMaxJobs = 64;
bool parseJobs(std::string_view text, unsigned& jobs);

// The cores this process may run on.
unsigned availableCores();

// The processes --summary uses when --jobs does not say: one per core this process may
// run on (at most 16) for a regular file of 8 MB or more, else one. Always one inside a
// worker of several logs.
unsigned automaticSummaryJobs(const std::string& log);

// Replays the log in up to `jobs` processes and writes its summary lines (in UTF-8 when
// `utf8`) and messages. Returns the exit status, or nothing, having written nothing,
// when the log is one process's work: one job, not a regular file, fewer than two
// hands, anything the loader has to say about it, or a log that cannot be read.
std::optional<int> parallelSummary(const std::string& log, bool utf8, unsigned jobs);

// --check's replay of one large log in up to `jobs` processes, as for --summary: each
// finding the replay makes (its line and its text) handed to `finding` in the order one
// process makes them. Nothing, having handed nothing, when the log is one process's work
// (as above; any finding of the loader included). Else 0, or 1 when a process stopped
// before the end of its run (which is then said on standard error).
std::optional<int> parallelCheck(const std::string& log, unsigned jobs,
                                 const std::function<void(std::uint64_t, const std::string&)>& finding);
