/*
 * Turns a log's source, a file or bytes in memory, into replays, and raises LogError when it
 * cannot be loaded. Opening a source also gathers the loader's findings if the caller asks for
 * them. Jumps share one replay kept in the core: the first takes over the spare or opens the
 * source, and later ones rewind that replay before moving it.
 */
#include "python/log_core.h"

#include <fcntl.h>
#include <unistd.h>

#include "tiles/text.h"

namespace pymodule {

std::unique_ptr<Subject> Source::open(std::vector<std::pair<std::uint64_t, std::string>>* messages) const {
  auto quiet = [](const std::string&) {};
  std::unique_ptr<Subject> subject;
  if (bytes) {
    if (messages) {
      // Bytes get a load of their own just for the findings. Its result is ignored, as a log that
      // fails to load is caught at the end through the replay's loadProblem().
      GameLog log;
      log.load(*bytes, [&](const GameLog::Finding& f) {
        if (!f.definedDrop && messages->size() < kMostMessages) {
          messages->emplace_back(f.line, text::printable(f.message));
        }
      }, name);
    }
    subject = std::make_unique<QuietSubject>(name, *bytes, quiet);
  } else {
    // The engine says "Open file error!" on standard error for a file it cannot open;
    // a library raises instead, with the loader's own words.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw LogError(text::printable(GameLog().loadFile(name).problem));
    ::close(fd);
    GameLog::FindingSink sink = [messages](const GameLog::Finding& f) {
      if (messages && !f.definedDrop && messages->size() < kMostMessages) {
        messages->emplace_back(f.line, text::printable(f.message));
      }
    };
    subject = std::make_unique<QuietSubject>(name, quiet, sink, Subject::Indexing::kWhole);
  }
  if (!subject->loadProblem().empty()) throw LogError(subject->loadProblem());
  return subject;
}

GameLog Source::load() const {
  GameLog log;
  const GameLog::LoadResult loaded = bytes ? log.load(*bytes, {}, name) : log.loadFile(name);
  if (!loaded) throw LogError(text::printable(loaded.problem));
  return log;
}

std::optional<std::string> jumpTo(LogCore& core, const JumpTarget& to) {
  Engine& e = core.jumper;
  if (!e.subject) {
    e.subject = core.spare ? std::move(core.spare) : core.source.open();
  }
  const bool used = core.jumped;
  // Set before the move, so that a jump that fails also makes the next one rewind.
  core.jumped = true;
  return e.with([&](Subject& s) -> std::optional<std::string> {
    if (used) s.startAtHand(0);
    if (to.line) {
      if (!s.goToLine(*to.line)) return "position: no step reads line " + std::to_string(*to.line);
    } else {
      // Hands count from 1 here and from 0 in the engine: hand 3 is round 2. A target without a
      // line must have a hand, which is read without a test.
      if (!s.ensureHand(*to.hand - 1)) return "position: the log has no hand " + std::to_string(*to.hand);
      s.setRound(*to.hand - 1);
      if (to.turn) s.setTurn(*to.turn);
    }
    return std::nullopt;
  });
}
}  // namespace pymodule
