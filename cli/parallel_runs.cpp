#include "cli/parallel_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/fd_write.h"
#include "cli/parallel_mode.h"
#include "cli/parallel_plan.h"
#include "cli/parallel_workers.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace parallel {

bool Mode::step(Subject& subject) const { return subject.run(); }

std::string Mode::startState(const Subject& subject) const { return subject.replayState(); }

namespace {

// Replays on until the log is used up (kLogEnd) or until the replay reaches one of
// starts[next...] in the state a range starting there begins with (its index): from
// there that range's worker writes the same. The step into a start is held back until
// that is known.
std::uint32_t replayRange(Subject& subject, const Mode& mode, const std::vector<Start>& starts, std::size_t next,
                          Output& out) {
  while (true) {
    while (next < starts.size() && subject.readIntoHand(starts[next].hand)) ++next;
    const bool atStart = next < starts.size() && subject.nextStepStartsHand(starts[next].hand);
    if (atStart) out.hold();
    const bool more = mode.step(subject);
    if (atStart) {
      const bool same =
          more && subject.lastStepSetUpEverySeat() && mode.startState(subject) == starts[next].state;
      out.release(!same);
      if (same) return static_cast<std::uint32_t>(next);
      ++next;
    }
    if (!more) return kLogEnd;
  }
}

// The replay of a log in ranges, as each process holds it.
struct Ranges {
  Subject& subject;
  const Mode& mode;
  const std::vector<Start>& starts;
  // The route of the range being replayed: where the loader's findings go.
  Route* route = nullptr;
};

// Replays the range from starts[index] (or from the log's start, for the index
// starts.size()) into `out`, and says how it ended.
RangeEnd replayFrom(Ranges& ranges, std::size_t index, Output& out) {
  Subject& subject = ranges.subject;
  const Mode& mode = ranges.mode;
  const std::vector<Start>& starts = ranges.starts;
  RangeEnd end;
  {
    const std::unique_ptr<Route> route = mode.route(subject, out);
    ranges.route = route.get();
    if (index < starts.size()) {
      subject.startAtHand(starts[index].hand);
      end.next = replayRange(subject, mode, starts, index + 1, out);
    } else {
      end.next = replayRange(subject, mode, starts, 0, out);
    }
    ranges.route = nullptr;
  }
  end.changed = subject.logs.changedOnDisk();
  const GameLog::LoadResult& problem = subject.logs.inputProblem();
  if (!problem) end.problem = text::printable(problem.problem);
  end.note = mode.endNote(subject);
  return end;
}

// The worker for starts[index]: replays its range and sends its output up the pipe.
[[noreturn]] void workerMain(Ranges& ranges, std::size_t index, int fd) {
  PipeWriter pipe(fd);
  Output out([&pipe](Tag tag, std::string_view bytes) { pipe.piece(tag, bytes); });
  // The processes share the memory one process keeps hands in.
  ranges.subject.logs.setCacheBudget(GameLog::kCachedBytes / (ranges.starts.size() + 1));
  pipe.end(replayFrom(ranges, index, out));
  ::_exit(0);
}

}  // namespace

// For tests (the README's "Checking and measuring"): a descriptor on which the parent
// tells the first hand of each range it planned ("ranges 1 5 9\n") and, at its end, of
// each range whose output it used ("used 1 9\n"), so that a test can see a log was
// really cut.
constexpr const char* kRangesVariable = "MAHJONG_REPLAY_RANGES_FD";

void tellRanges(const char* what, const std::vector<std::uint32_t>& hands) {
  const char* named = std::getenv(kRangesVariable);
  if (named == nullptr) return;
  // Never one of the standard streams, whose bytes are the mode's.
  int fd = -1;
  const std::string_view text = named;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size() || fd <= 2) return;
  std::string line = what;
  for (const std::uint32_t hand : hands) line += ' ' + std::to_string(hand + 1);
  line += '\n';
  writeAll(fd, line);
}

std::optional<int> runInRanges(const std::string& log, unsigned jobs, Mode& mode) {
  if (jobs < 2) return std::nullopt;
  struct stat info {};
  if (::stat(log.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

  // The whole log first, quietly: one process replays a log the loader has something to
  // say about, so that its messages come where they always come.
  // What the loader finds later (a hand changed on disk when it is read again) goes
  // where the replay's messages go, as in one process.
  bool quiet = true;
  std::unique_ptr<Subject> subject;
  // For a mode that lists the loader's findings: any while the log is indexed and the
  // starts found keeps it in one process; later ones go to the range being replayed.
  Ranges* replaying = nullptr;
  {
    std::ostringstream discarded;
    std::streambuf* const errors = std::cerr.rdbuf(discarded.rdbuf());  // "Open file error!"
    GameLog::FindingSink loaderSink;
    if (mode.listsLoaderFindings()) {
      loaderSink = [&quiet, &replaying](const GameLog::Finding& finding) {
        if (replaying != nullptr && replaying->route != nullptr) {
          replaying->route->loaderFinding(finding);
        } else {
          quiet = false;
        }
      };
    }
    subject = std::make_unique<Subject>(
        log, [&quiet](const std::string&) { quiet = false; }, loaderSink, Subject::Indexing::kWhole);
    std::cerr.rdbuf(errors);
  }
  subject->setMessageSink({});
  if (!quiet || !subject->loadProblem().empty() || !subject->logs.inputProblem() || subject->roundCount < 2) {
    return std::nullopt;
  }
  const std::vector<Start> starts = findStarts(*subject, mode, std::min<unsigned>(jobs, subject->roundCount));
  // No start found: this process replays the whole log, as the first range would, with
  // the hands it has indexed already rather than reading the log afresh.
  // Finding the starts reads hands again, and says nothing: a file changed since it was
  // indexed is one process's to replay and report.
  if (subject->checkFile() != GameLog::Change::kUnchanged) return std::nullopt;
  mode.prepare(*subject);
  Ranges ranges{*subject, mode, starts};
  replaying = &ranges;

  // Every worker before any output: one that cannot be started leaves one process to do
  // it all, with nothing written yet.
  std::cout.flush();
  std::cerr.flush();
  Workers workers;
  if (!workers.start(starts.size(),
                     [&ranges](std::size_t index, int fd) { workerMain(ranges, index, fd); })) {
    return std::nullopt;
  }

  std::vector<std::uint32_t> planned{0};
  for (const Start& start : starts) planned.push_back(start.hand);
  tellRanges("ranges", planned);
  std::vector<std::uint32_t> used{0};

  // The first range here, handed on as it goes; then each range that takes over, in
  // order.
  Output live([&mode](Tag tag, std::string_view bytes) { mode.take(tag, bytes, true); });
  subject->logs.setCacheBudget(GameLog::kCachedBytes / (starts.size() + 1));
  RangeEnd end = replayFrom(ranges, starts.size(), live);
  mode.takeEnd(end);
  Ending ending;
  // A range that found the file changed ends the log there, as in one process.
  ending.changed = end.changed;
  ending.problem = end.problem;
  std::size_t skippedFrom = 0;
  while (end.next != kLogEnd) {
    // The ranges before this one were taken over by the range that reached it.
    const std::size_t index = end.next;
    used.push_back(starts[index].hand);
    workers.stop(skippedFrom, index);
    skippedFrom = index + 1;
    if (!copyWorker(workers.fd(index), mode, end)) {
      const int signal = workers.wait(index);
      std::cout.flush();
      std::cerr << "mahjong-replay: " << text::printable(log) << ": the process replaying from hand "
                << starts[index].hand + 1 << " stopped before its end"
                << (signal != 0 ? " (signal " + std::to_string(signal) + ")" : std::string()) << std::endl;
      ending.stopped = true;
      break;
    }
    ending.changed = ending.changed || end.changed;
    ending.problem = end.problem;
  }
  workers.stop(skippedFrom, workers.size());
  tellRanges("used", used);
  return mode.finish(ending);
}

}  // namespace parallel
