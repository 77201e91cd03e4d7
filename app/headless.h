#pragma once
// The headless modes: a replay driven by commands on standard input, with the engine's
// state written in a fixed text format that other tools read.

#include <cstddef>
#include <iosfwd>
#include <string>

class Subject;

// Fills the picture catalogue with the stand-in ids 1 to 52, in loading order.
void fillStandInPictures();

// The state block of the "state" command, for the engine's current state.
std::string stateBlock(const Subject& subject);

// A command line longer than this is refused unread (an endless line costs no memory).
inline constexpr std::size_t kMaxCommandBytes = 4096;

// Runs the commands read from `in` on `subject`; command output goes to `out`, bad
// commands to `err`. Returns the exit status: 0, or 1 when a command was bad.
int runScript(Subject& subject, std::istream& in, std::ostream& out, std::ostream& err);

// Replays the whole log, painting after each step; only the engine's own lines appear.
void runSummary(Subject& subject);
