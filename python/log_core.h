#pragma once
// A log as the module holds it: where its bytes come from, the replays made of it, and
// the jumps of Log.position(). Plain engine calls; the Python side is elsewhere.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "audit/audit.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "results/results.h"

namespace pymodule {

// A log that cannot be used; its text is the program's message after "mahjong-replay: ".
struct LogError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A replay whose summary lines go nowhere (the engine writes them to standard output
// unless told otherwise); each has its own stream, as replays may run in several threads.
class QuietSubject : public Subject {
 public:
  template <typename... A>
  explicit QuietSubject(A&&... a) : Subject(std::forward<A>(a)...) {
    setSummaryStream(nowhere_);
  }

 private:
  class Nowhere final : public std::streambuf {
   protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Nowhere buffer_;
  std::ostream nowhere_{&buffer_};
};

// The loader's findings kept, those of the lowest lines (as the audit keeps its own), so
// that a log of endless junk costs bounded memory.
constexpr std::size_t kMostMessages = audit::kMaxFindings;

// Where a log comes from: a file, or bytes handed over.
struct Source {
  std::string name;
  std::shared_ptr<const std::string> bytes;  // null for a file

  // A replay of the log from its start. `messages`, when given, hears the loader's
  // findings as (line, text).
  std::unique_ptr<Subject> open(std::vector<std::pair<std::uint64_t, std::string>>* messages = nullptr) const;
  GameLog load() const;
};

// A replay: it holds all its state (the seats keep no class-wide state), so several
// take turns in one thread, or run in several.
struct Engine {
  std::unique_ptr<Subject> subject;

  template <typename F>
  auto with(F&& f) {
    return f(*subject);
  }
};

struct LogCore {
  Source source;
  std::vector<std::pair<std::uint64_t, std::string>> messages;
  std::mutex mutex;
  // The replay made by open(), until a walk or a jump takes it.
  std::unique_ptr<Subject> spare;
  std::optional<std::vector<results::Entry>> entries;
  std::uint64_t decisionsSkipped = 0;
  Engine jumper;
  bool jumped = false;

  std::unique_ptr<Subject> fresh() {
    {
      std::lock_guard lock(mutex);
      if (spare) return std::move(spare);
    }
    return source.open();
  }
};

// Where a jump goes: line=, or hand= (from 1) with or without turn=.
struct JumpTarget {
  std::optional<std::uint32_t> hand, turn;
  std::optional<std::uint64_t> line;
};

// Moves the log's replay for jumps to `to` as a fresh replay would go there (the score
// changes shown depend on where the replay was before); the problem, if it cannot.
// The caller holds the core's mutex.
std::optional<std::string> jumpTo(LogCore& core, const JumpTarget& to);

}  // namespace pymodule
