#pragma once
// A headless mode replayed by several processes, each from a hand of its own (see
// parallel_runs.h): what a mode gives for that. A range's replay writes its output as
// tagged pieces into an Output; a worker process sends them up its pipe, the parent
// takes them back in the order of the log and hands them to the mode, with each range's
// end record, and the mode turns them into what one process would have written.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replay/game_log.h"

class Subject;

namespace parallel {

// The kinds of pieces a range's replay writes: what the mode means by them is its own
// (standard output and error for --summary; findings for --check).
enum Tag : char { kOut = 1, kErr = 2 };

// Where a range's replay writes its pieces: on at once, or held back while a step is
// tried whose output may belong to the next range.
class Output {
 public:
  using Writer = std::function<void(Tag, std::string_view)>;
  explicit Output(Writer writer) : writer_(std::move(writer)) {}
  void write(Tag tag, std::string_view bytes) {
    if (bytes.empty()) return;
    if (holding_) {
      held_.emplace_back(tag, std::string(bytes));
    } else {
      writer_(tag, bytes);
    }
  }
  void hold() { holding_ = true; }
  // Ends holding: what was held is written, or dropped.
  void release(bool write) {
    holding_ = false;
    if (write) {
      for (const auto& [tag, bytes] : held_) writer_(tag, bytes);
    }
    held_.clear();
  }

 private:
  Writer writer_;
  bool holding_ = false;
  std::vector<std::pair<Tag, std::string>> held_;
};

// The range a range's replay ran into when the log is used up.
inline constexpr std::uint32_t kLogEnd = UINT32_MAX;

// How a range's replay ended, as its process tells the parent after its last piece.
struct RangeEnd {
  std::uint32_t next = kLogEnd;  // the range it reached in that range's own state, or kLogEnd
  bool changed = false;          // it found the file changed on disk (and ended there)
  std::string problem;           // why the log could not be read on, printable; empty if it could
  std::string note;              // what the mode adds of its own (Mode::endNote)
};

// How the ranges ended together, for Mode::finish.
struct Ending {
  bool stopped = false;  // a worker stopped before the end of its range (said on standard error)
  bool changed = false;  // a range found the file changed on disk
  std::string problem;   // the last range's problem, as RangeEnd::problem
};

// While it lives, a subject's output goes where a Mode::route sent it.
class Route {
 public:
  virtual ~Route() = default;
  // What the loader finds while the range is replayed (a hand changed on disk when it
  // is read again), for a mode that lists the loader's findings.
  virtual void loaderFinding(const GameLog::Finding&) {}
};

// What a mode gives to be replayed in ranges. The replaying side (route, step,
// startState, endNote) runs in every process, the parent's first range included; the
// taking side (take, takeEnd, finish) only in the parent, in the order of the log.
class Mode {
 public:
  virtual ~Mode() = default;

  // Set on the subject before any range is replayed (and before the workers start).
  virtual void prepare(Subject&) const {}
  // Whether the mode lists the loader's findings itself (those of lines the format drops
  // too; any found while the log is indexed keeps it in one process, as the loader's
  // messages do for every mode), later ones through Route::loaderFinding. Else they are
  // the replay's messages.
  virtual bool listsLoaderFindings() const { return false; }

  // Routes the subject's output to `out` while the returned object lives.
  virtual std::unique_ptr<Route> route(Subject& subject, Output& out) const = 0;
  // One step of the replay; false at the log's end.
  virtual bool step(Subject& subject) const;
  // What a range starting at a hand must find, after its first step there, for another
  // range's replay to hand over to it.
  virtual std::string startState(const Subject& subject) const;
  // What the mode adds to a range's end record.
  virtual std::string endNote(const Subject&) const { return {}; }

  // A piece of output, in the order one process would make them. `live` when this
  // process's own replay just made it (to be passed on at once, as one process does),
  // not when it was copied from a worker's pipe.
  virtual void take(Tag tag, std::string_view bytes, bool live) = 0;
  // A range's end record, after its pieces.
  virtual void takeEnd(const RangeEnd&) {}
  // The exit status, after the last range.
  virtual int finish(const Ending& ending) = 0;
};

}  // namespace parallel
