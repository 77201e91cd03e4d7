/*
 * Splits a text mode's command line into its leading options and the rest, then reads that rest as
 * one log or as a batch. readLogArguments comes first; namesSeveralLogs then tells whether the
 * rest suits runBatch or onlyLog. The "--" stays in the rest, because each of these readers has to
 * know where options end.
 */
#include "cli/mode_arguments.h"

#include <iostream>

#include "cli/batch.h"
#include "cli/fd_write.h"
#include "cli/parallel_plan.h"
#include "cli/usage_text.h"  // kUsage, made from packaging/usage.txt
#include "tiles/text.h"

namespace {

// The modes that take several logs, as a batch's usage error lists them.
constexpr std::string_view kBatchUsage =
    "usage: mahjong-replay --summary [--utf8] [--jobs N] [--] LOG|DIR...\n"
    "       mahjong-replay --check [--jobs N] [--] LOG|DIR...\n"
    "       mahjong-replay --audit [--jobs N] [--] LOG|DIR...\n"
    "       mahjong-replay --results [--format tsv|json] [--] LOG|DIR...\n"
    "       mahjong-replay --review [--seat S] [--format text|json|tsv] [--] LOG|DIR...\n";

// A lone "-" is not an option, but "--" is by this test, so callers look for "--" first.
bool looksLikeOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

int usageError(const std::string& message) {
  std::cerr << "mahjong-replay: " << message << "\n" << kUsage;
  return 2;
}

LogArguments readLogArguments(int argc, char** argv, bool utf8, bool jobs) {
  LogArguments arguments;
  int at = 2;
  for (bool leading = true; at < argc && leading;) {
    const std::string_view arg = argv[at];
    // A second --utf8 fails this test, ends the leading options and stays in the rest.
    if (utf8 && arg == "--utf8" && !arguments.utf8) {
      arguments.utf8 = true;
      ++at;
    } else if (jobs && arg == "--jobs" && !arguments.jobs) {
      unsigned n = 0;
      if (at + 1 >= argc || !parallel::parseJobs(argv[at + 1], n)) {
        // `at` is not moved, so the rest begins with this --jobs.
        arguments.problem = "--jobs takes a number of processes from 1 to " + std::to_string(parallel::kMaxJobs);
        leading = false;
      } else {
        arguments.jobs = n;
        at += 2;
      }
    } else {
      leading = false;
    }
  }
  bool ended = false;
  for (; at < argc; ++at) {
    const std::string_view arg = argv[at];
    if (arg == "--") ended = true;
    if (arg == "--follow" && !ended) arguments.follow = true;
    arguments.rest.push_back(arg);
  }
  return arguments;
}

std::optional<std::string> onlyLog(const LogArguments& arguments, std::string_view mode, std::string& problem) {
  const std::vector<std::string_view>& rest = arguments.rest;
  std::size_t i = 0;
  if (i < rest.size() && rest[i] == "--") ++i;
  if (i >= rest.size()) {
    problem = std::string(mode) + " needs a LOG";
    return std::nullopt;
  }
  const std::string_view log = rest[i];
  // i is 0 only when no "--" came first; after one, a name such as "-x.csv" is taken as a log.
  if (i == 0 && looksLikeOption(log)) {
    problem = std::string(mode) + " takes one LOG, not the option " + std::string(log) +
              " (put -- before a LOG whose name starts with -)";
    return std::nullopt;
  }
  if (i + 1 < rest.size()) {
    problem = std::string(mode) + " needs exactly one LOG";
    return std::nullopt;
  }
  return std::string(log);
}

bool namesSeveralLogs(const LogArguments& arguments) {
  if (!arguments.problem.empty()) return false;
  const std::vector<std::string_view>& rest = arguments.rest;
  // Options among several arguments are not refused here; runBatch does that.
  const bool ended = !rest.empty() && rest.front() == "--";
  // One option alone is the one-log mode's to refuse.
  if (rest.size() == 1 && !ended && looksLikeOption(rest.front())) return false;
  return batch::needsBatch(std::vector<std::string>(rest.begin() + (ended ? 1 : 0), rest.end()));
}

int runBatch(const LogArguments& arguments, std::string_view name, batch::Mode& mode) {
  std::vector<std::string> logs;
  bool ended = false;
  for (const std::string_view arg : arguments.rest) {
    // Only the first "--" is dropped: "a -- -b --" names the logs "a", "-b" and "--".
    if (!ended && arg == "--") {
      ended = true;
    } else if (!ended && looksLikeOption(arg)) {
      const std::string message = "mahjong-replay: " + std::string(name) + " takes LOGs, not the option " +
                                  text::printable(arg) + " (put -- before a LOG whose name starts with -)\n";
      writeAll(2, message);
      writeAll(2, kBatchUsage);
      return 2;
    } else {
      logs.emplace_back(arg);
    }
  }
  // 0 stands for no --jobs; parsed numbers start at 1.
  return batch::run(logs, mode, arguments.jobs.value_or(0));
}
