/*
 * Gathers statistics over logs into sums and writes them, or a comparison of two sets, to standard
 * output. statsCommand splits its arguments at --versus and fills one stats::Sums per set, either
 * by merging partials or through addStatsOf, which reads logs one by one or through StatsBatch. A
 * partial is the common currency: batch workers print one, and both StatsBatch and --merge add it
 * with stats::readPartial. A file that cannot be used raises the exit status while the rest are
 * still counted, but a stopped run writes nothing.
 */
#include "cli/stats_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/batch.h"
#include "cli/check.h"
#include "cli/fd_write.h"
#include "cli/format_option.h"
#include "cli/load_log.h"
#include "replay/game_log.h"
#include "replay/hand_setup.h"
#include "results/results.h"
#include "tiles/text.h"

namespace {

constexpr std::string_view kUsage =
    "usage: mahjong-replay --stats [--format text|json|tsv|partial] [--] LOG|DIR... [--versus LOG|DIR...]\n"
    "       mahjong-replay --stats --merge [--format text|json|tsv|partial] PARTIAL... [--versus PARTIAL...]\n";

int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --stats: " << message << "\n" << kUsage;
  return 2;
}

// A partial is a few kilobytes; a file far larger is no partial (or many, concatenated).
constexpr std::size_t kMostPartialBytes = std::size_t{1} << 30;

// The whole of a file, or of standard input for "-"; none, with the reason, when it
// cannot be read.
std::optional<std::string> readWhole(const std::string& name, std::string& problem) {
  // Descriptor 0 belongs to the process and is left open, which is why each close below is skipped
  // for standard input.
  const bool standardInput = name == "-";
  const int fd = standardInput ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The reason is taken from errno at once, before another call can change it; the read failure
    // below does the same ahead of its close.
    problem = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // A folder can be opened for reading, so it is caught here with a clear reason; this also covers
  // a folder redirected to standard input.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!standardInput) ::close(fd);
    problem = std::strerror(EISDIR);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal that interrupted the read is no failure, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::strerror(errno);
      if (!standardInput) ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each piece, so an endless input stops at most one buffer past the limit;
    // exactly 1 GiB is still accepted.
    if (text.size() > kMostPartialBytes) {
      problem = "larger than 1 GiB: not a partial";
      if (!standardInput) ::close(fd);
      return std::nullopt;
    }
  }
  if (!standardInput) ::close(fd);
  return text;
}

// Returns 1 if one or more names failed, and goes on with the others. A file that was read but not
// understood is told apart in the message from one that could not be read.
int mergePartials(const std::vector<std::string>& names, stats::Sums& sums) {
  int status = 0;
  for (const std::string& name : names) {
    std::string problem;
    const std::optional<std::string> text = readWhole(name, problem);
    if (text && stats::readPartial(*text, sums, problem)) continue;
    const std::string shown = name == "-" ? "standard input" : text::printable(name);
    std::cerr << "mahjong-replay: " << shown << ": " << (text ? "not a --stats partial: " : "") << problem << std::endl;
    status = 1;
  }
  return status;
}

// Adds the stats of one log to `sums`: 0, or 1 when it cannot be used (said).
int addStatsOfLog(const std::string& log, stats::Sums& sums) {
  GameLog game;
  // A file that is no log is left out, as --results leaves it out, and not counted as
  // hands of no table.
  if (!loadHandsOrSay(game, log, "are no statistics to count")) return 1;
  // Each entry is folded in as it is read: none is kept.
  stats::LogFold fold;
  results::Reader reader;
  reader.readMore(game, [&](const results::Entry& entry) {
    fold.add(entry);
    return true;
  });
  // The log reaches the shared sums in one addition, after its last entry has been folded.
  stats::add(sums, fold.sums());
  return 0;
}

// --stats in a batch: each worker writes a partial, added up here and not written.
class StatsBatch : public batch::Mode {
 public:
  // Keeps a reference, so the sums must outlive the batch run.
  explicit StatsBatch(stats::Sums& sums) : sums_(sums) {}
  std::vector<std::string> workerOptions() const override { return {"--stats", "--format", "partial"}; }
  // Adds straight to the sums, without the detour through a partial that a worker's output takes.
  int runHere(const std::string& file) override { return addStatsOfLog(file, sums_); }
  batch::Joining joining() const override { return batch::Joining::kAdded; }
  bool add(std::string_view output, std::string& problem) override {
    // An output that is no partial makes the file fail, with the parser's reason wrapped in a
    // message about the worker.
    if (stats::readPartial(output, sums_, problem)) return true;
    problem = "wrote no stats (" + problem + ")";
    return false;
  }

 private:
  stats::Sums& sums_;
};

}  // namespace

// The direct path never touches the stopped flag, so the caller must set it to false beforehand.
int addStatsOf(const std::vector<std::string>& logs, stats::Sums& sums, bool* stopped) {
  if (batch::needsBatch(logs)) {
    StatsBatch mode(sums);
    return batch::run(logs, mode, 0, stopped);
  }
  int status = 0;
  // The worst status is kept, and a failed log does not end the loop.
  for (const std::string& log : logs) status = std::max(status, addStatsOfLog(log, sums));
  return status;
}

int statsCommand(int argc, char** argv) {
  std::optional<std::string> format;
  bool merge = false;
  bool versus = false;
  std::vector<std::string> a, b;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--versus") {
      // It parts the two sets also after "--"; a log of that name is ./--versus.
      if (versus) return badArguments("--versus given twice");
      versus = true;
      // A "--" before --versus does not carry over, so the second set needs its own for names that
      // start with "-".
      optionsEnded = false;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && !versus && arg == "--format") {
      const std::string problem = takeFormat(argc, argv, i, format, {"text", "json", "tsv", "partial"});
      if (!problem.empty()) return badArguments(problem);
    } else if (!optionsEnded && !versus && arg == "--merge") {
      if (merge) return badArguments("--merge given twice");
      merge = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return badArguments("unknown option " + text::printable(arg) + " (put -- before a LOG whose name starts with -)");
    } else {
      (versus ? b : a).emplace_back(arg);
    }
  }
  const char* what = merge ? "PARTIAL" : "LOG";
  if (a.empty()) return badArguments(std::string("missing ") + what);
  if (versus && b.empty()) return badArguments(std::string("missing ") + what + " after --versus");
  // A format not given compares unequal here, so the default passes.
  if (versus && format == "partial") {
    return badArguments("--format partial takes one set of logs: write a partial of each set, then merge "
                        "them with --merge A... --versus B...");
  }

  stats::Sums sumsA, sumsB;
  bool stopped = false;
  // Only the batch run can set the stopped flag; merging leaves it false.
  int status = merge ? mergePartials(a, sumsA) : addStatsOf(a, sumsA, &stopped);
  if (stopped) return status;
  // The second set is read even if files of the first failed, and the worse status of the two is
  // kept.
  if (versus) status = std::max(status, merge ? mergePartials(b, sumsB) : addStatsOf(b, sumsB, &stopped));
  if (stopped) return status;  // nothing is written for a run cut short

  const std::string shape = format.value_or("text");
  std::string out;
  if (shape == "partial") {
    out = stats::partial(sumsA);
  } else if (versus) {
    out = shape == "json" ? stats::versusJson(sumsA, sumsB) + "\n"
          : shape == "tsv" ? stats::versusTsv(sumsA, sumsB)
                           : stats::versusText(sumsA, sumsB);
  } else {
    // The JSON forms get their line end here, unlike the others.
    out = shape == "json" ? stats::json(sumsA) + "\n" : shape == "tsv" ? stats::tsv(sumsA) : stats::text(sumsA);
  }
  // The output is written even when some files failed; a failed write returns 1 whatever the
  // status was.
  if (!writeAll(1, out)) {
    std::cerr << "mahjong-replay: cannot write the output: " << std::strerror(errno) << std::endl;
    return 1;
  }
  return status;
}
