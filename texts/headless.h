#pragma once
// The headless modes: a replay driven by commands on standard input, with the engine's
// state written in a fixed text format that other tools read.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <ostream>
#include <string>

class Subject;

// The state block of the "state" command, for the engine's current state; with `utf8`
// its wind text is decoded from Big5, else written as its bytes.
std::string stateBlock(const Subject& subject, bool utf8 = false);

// A command line longer than this is refused unread (an endless line costs no memory).
inline constexpr std::size_t kMaxCommandBytes = 4096;

// Runs the commands read from `in` on `subject`; command output goes to `out`, bad
// commands to `err`. Returns the exit status: 0, or 1 when a command was bad.
// With `utf8` all of `out` is UTF-8: the state block's wind text and the engine's summary
// lines are decoded from Big5 (invalid Big5 as U+FFFD).
int runScript(Subject& subject, std::istream& in, std::ostream& out, std::ostream& err, bool utf8 = false);

// Replays the whole log, painting after each step; only the engine's own lines appear.
void runSummary(Subject& subject);

// --summary of a loaded log in this process: its summary lines on std::cout (in UTF-8
// when `utf8`), then the reason when the replay could not read the log to its end (a
// read error, or the file changed on disk; the loader has said how). Returns 0, or 1
// when the replay ended early.
int summaryOfLog(Subject& subject, bool utf8);

// An output stream that passes each whole line to `out` decoded from Big5 to UTF-8, for
// the engine's summary lines; what is left without a line end is decoded at destruction.
class Utf8Lines {
 public:
  explicit Utf8Lines(std::ostream& out);
  ~Utf8Lines();
  Utf8Lines(const Utf8Lines&) = delete;
  Utf8Lines& operator=(const Utf8Lines&) = delete;
  std::ostream& stream();

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
};
