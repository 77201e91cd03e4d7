#pragma once
// The plan of a replay in several processes: how many processes, and where the log is
// cut into ranges of hands.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Subject;

namespace parallel {

class Mode;

// --jobs N: a whole number of processes from 1 to kMaxJobs.
inline constexpr unsigned kMaxJobs = 64;
bool parseJobs(std::string_view text, unsigned& jobs);

// The cores this process may run on.
unsigned availableCores();

// The processes a mode uses when --jobs does not say: one per core this process may run
// on (at most 16) for a regular file of 8 MB or more, else one. Always one inside a
// worker of several logs.
unsigned automaticJobs(const std::string& log);

// Where a range may start: a hand, and the mode's start state (Mode::startState) after
// the first step there when the replay starts at that hand afresh.
struct Start {
  std::uint32_t hand;
  std::string state;
};

// Up to `ranges - 1` starts after the first hand, near the even cuts of the hands: hands
// whose set-up gives every seat a line, so that nothing but the credits comes from the
// hand before. Replays quietly; leaves the subject at the log's start.
std::vector<Start> findStarts(Subject& subject, const Mode& mode, unsigned ranges);

}  // namespace parallel
