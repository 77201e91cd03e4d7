// The command line of a batch: --summary, --check and --audit naming several logs or a
// folder (--results, --stats and --review read theirs themselves).

#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "cli/fd_write.h"
#include "cli/parallel_plan.h"
#include "tiles/text.h"

namespace {

constexpr std::string_view kBatchUsage =
    "usage: mahjong-replay --summary [--utf8] [--jobs N] [--] LOG|DIR...\n"
    "       mahjong-replay --check [--jobs N] [--] LOG|DIR...\n"
    "       mahjong-replay --audit [--jobs N] [--] LOG|DIR...\n"
    "       mahjong-replay --results [--format tsv|json] [--] LOG|DIR...\n"
    "       mahjong-replay --review [--seat S] [--format text|json|tsv] [--] LOG|DIR...\n";

// A lone "-" is too short to count, so it passes as a LOG.
bool looksLikeOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// Past the options right after the mode: --summary's --utf8 and --jobs N, --check's and
// --audit's --jobs N; false, with what is wrong, for a --jobs without its number.
bool summaryOptions(int argc, char** argv, int& i, BatchOptions& options, std::string& problem) {
  // Parsing stops at the first argument not taken here and leaves i on it for the caller. argv[1]
  // must exist, since it decides whether --utf8 is accepted.
  const bool summary = std::string_view(argv[1]) == "--summary";
  bool utf8 = false;
  bool jobs = false;
  while (i < argc) {
    const std::string_view arg = argv[i];
    // A second --utf8 or --jobs isn't consumed: it ends the loop, and batchCommand then refuses it
    // as an option standing where a LOG belongs.
    if (summary && arg == "--utf8" && !utf8) {
      utf8 = true;
      ++i;
    } else if (arg == "--jobs" && !jobs) {
      jobs = true;
      if (i + 1 >= argc || !parallel::parseJobs(argv[i + 1], options.jobs)) {
        problem = "--jobs takes a number of processes from 1 to " + std::to_string(parallel::kMaxJobs);
        return false;
      }
      i += 2;
    } else {
      break;
    }
  }
  options.utf8 = utf8;
  return true;
}

}  // namespace

// Finds where the LOGs start with the parser batchCommand uses, then drops the parsed options. For
// "--summary --utf8 --jobs 4 -- a.csv b.csv", i goes 2, 3, 5, then 6 past "--", leaving two LOGs
// for needsBatch.
bool namesSeveralLogs(int argc, char** argv) {
  int i = 2;
  BatchOptions options;
  std::string problem;
  // A bad --jobs is the one-log mode's to report.
  const std::string_view mode = argv[1];
  if ((mode == "--summary" || mode == "--check" || mode == "--audit") && !summaryOptions(argc, argv, i, options, problem)) {
    return false;
  }
  const bool ended = i < argc && std::string_view(argv[i]) == "--";
  if (ended) ++i;
  // A single dashed argument, as in "--check -x", is left to the one-log mode; after "--" the same
  // text is a name, and may be a folder.
  if (argc - i == 1 && !ended && looksLikeOption(argv[i])) return false;
  return needsBatch(std::vector<std::string>(argv + std::min(i, argc), argv + argc));
}

// Expects argv[1] to be --summary, --check or --audit, as anything else maps to kCheck. Mistakes
// in the options return 2 before runBatch is reached.
int batchCommand(int argc, char** argv) {
  const std::string_view mode = argv[1];
  BatchOptions options;
  options.mode = mode == "--summary" ? BatchMode::kSummary : mode == "--audit" ? BatchMode::kAudit : BatchMode::kCheck;
  int i = 2;
  if (std::string problem; (options.mode == BatchMode::kSummary || options.mode == BatchMode::kCheck ||
                            options.mode == BatchMode::kAudit) &&
                           !summaryOptions(argc, argv, i, options, problem)) {
    writeAll(2, "mahjong-replay: " + problem + "\n");
    writeAll(2, kBatchUsage);
    return 2;
  }
  bool ended = false;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only the first "--" separates; a later one is a LOG of that name. Options are refused after
    // a LOG too, so "a.csv --utf8" fails.
    if (!ended && arg == "--") {
      ended = true;
    } else if (!ended && looksLikeOption(arg)) {
      const std::string message = "mahjong-replay: " + std::string(mode) + " takes LOGs, not the option " +
                                  text::printable(arg) + " (put -- before a LOG whose name starts with -)\n";
      writeAll(2, message);
      writeAll(2, kBatchUsage);
      return 2;
    } else {
      options.logs.emplace_back(arg);
    }
  }
  return runBatch(options);
}

