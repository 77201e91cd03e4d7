// Program entry: the window by default, or one of the headless modes.

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/animate_command.h"
#include "cli/audit_command.h"
#include "cli/batch.h"
#include "cli/check.h"
#include "cli/follow_command.h"
#include "texts/headless.h"
#include "cli/html_command.h"
#include "cli/parallel_plan.h"
#include "cli/parallel_summary.h"
#include "cli/render_command.h"
#include "cli/results_command.h"
#include "cli/review_command.h"
#include "cli/stats_command.h"
#include "cli/text_output.h"
#include "cli/usage_text.h"  // kUsage, made from packaging/usage.txt
#include "cli/window_module.h"
#include "gl/program_module.h"
#include "replay/subject.h"
#include "tiles/text.h"

#ifndef MAHJONG_VERSION
#define MAHJONG_VERSION "unknown"
#endif

namespace {

int usageError(const std::string& message) {
  std::cerr << "mahjong-replay: " << message << "\n" << kUsage;
  return 2;
}

// The window, from its module. Without the module there is no window, but the headless
// modes still work.
int runWindow(int argc, char** argv, const WindowOptions& options) {
  std::string error;
  const auto run = reinterpret_cast<RunWindow>(programModuleSymbol(kWindowModule, "mahjongRunWindow", error));
  if (!run) {
    std::cerr << "mahjong-replay: cannot open the window: " << error
              << "; the modes --summary, --script, --render and --check work without it\n";
    return 1;
  }
  return run(argc, argv, &options);
}

// The one LOG after a mode's name: "--" may come first, so that a log whose name starts
// with '-' can be named; an option where the log is expected is refused.
std::optional<std::string> onlyLog(int argc, char** argv, std::string_view mode, std::string& problem) {
  int i = 2;
  if (i < argc && std::string_view(argv[i]) == "--") ++i;
  if (i >= argc) {
    problem = std::string(mode) + " needs a LOG";
    return std::nullopt;
  }
  const std::string_view log = argv[i];
  if (i == 2 && log.size() > 1 && log[0] == '-') {
    problem = std::string(mode) + " takes one LOG, not the option " + std::string(log) +
              " (put -- before a LOG whose name starts with -)";
    return std::nullopt;
  }
  if (i + 1 < argc) {
    problem = std::string(mode) + " needs exactly one LOG";
    return std::nullopt;
  }
  return std::string(log);
}

// Loads the log for a headless mode. False, with the reason on standard error, when
// the log cannot be used ("Open file error!" is the loader's own line before it).
bool loadEngine(const std::string& log, std::unique_ptr<Subject>& subject,
                Subject::Indexing indexing = Subject::Indexing::kWhole) {
  subject = std::make_unique<Subject>(log, Subject::MessageSink{}, GameLog::FindingSink{}, indexing);
  if (subject->loadProblem().empty()) return true;
  std::cerr << "mahjong-replay: " << subject->loadProblem() << std::endl;
  return false;
}

// A whole decimal number from 1, as the viewer's position options take it.
bool parsePositive(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 1;
}

// The viewer's command line: LOG and its options in any order, "--" ending the options.
// Returns an empty string or what is wrong.
std::string parseWindowArguments(int argc, char** argv, WindowOptions& options) {
  bool optionsEnded = false;
  bool handGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && (arg == "--hand" || arg == "--turn" || arg == "--line")) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      const std::string_view value = argv[++i];
      std::uint64_t number = 0;
      const bool ok = parsePositive(value, number);
      if (arg == "--line") {
        if (options.line != 0) return "--line given twice";
        if (!ok) return "--line needs a line number from 1, not '" + text::printable(value) + "'";
        options.line = number;
      } else {
        const bool hand = arg == "--hand";
        if (hand ? handGiven : options.turn != 0) return std::string(arg) + " given twice";
        if (!ok || number > UINT32_MAX) {
          return std::string(arg) + " needs a " + (hand ? "hand" : "turn") + " number from 1, not '" +
                 text::printable(value) + "'";
        }
        (hand ? options.hand : options.turn) = static_cast<std::uint32_t>(number);
        if (hand) handGiven = true;
      }
      continue;
    }
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      options.help = true;
      continue;
    }
    if (!optionsEnded && arg == "--no-settings") {
      options.noSettings = true;
      continue;
    }
    if (!optionsEnded && arg == "--follow") {
      options.follow = true;
      continue;
    }
    if (!optionsEnded && arg == "--tiles") {
      if (options.tiles != nullptr) return "--tiles given twice";
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--tiles needs a folder";
      options.tiles = argv[++i];
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + text::printable(arg) + " (put -- before a LOG whose name starts with -)";
    }
    if (options.log != nullptr) return "more than one LOG given";
    options.log = argv[i];
  }
  if (options.line != 0 && (options.hand != 0 || options.turn != 0)) return "--line cannot go with --hand or --turn";
  // A turn alone is a turn of the first hand, as --render reads it.
  if (options.turn != 0 && options.hand == 0) options.hand = 1;
  return {};
}
}  // namespace

namespace {

// The modes whose output is text written through std::cout and std::cerr.
bool isTextMode(std::string_view first) {
  return first == "--summary" || first == "--script" || first == "--check" || first == "--audit" ||
         first == "--results" || first == "--stats" || first == "--review";
}

int runMode(int argc, char** argv) {
  if (argc < 2) return runWindow(argc, argv, WindowOptions{});
  const std::string_view first = argv[1];

  if (first == "--help" || first == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (first == "--version") {
    std::cout << "mahjong-replay " MAHJONG_VERSION "\n";
    return 0;
  }
  if (first == "--summary" && asksToFollow(argc, argv)) return followCommand(argc, argv);
  // Several logs, or a folder: a worker process for each file.
  if ((first == "--summary" || first == "--check" || first == "--audit") && namesSeveralLogs(argc, argv)) {
    return batchCommand(argc, argv);
  }
  if (first == "--script" || first == "--summary") {
    // Right after the mode: --utf8, all of standard output in UTF-8; for --summary also
    // --jobs N, the processes that replay the log.
    bool utf8 = false;
    std::optional<unsigned> jobs;
    int at = 2;
    while (at < argc) {
      const std::string_view arg = argv[at];
      if (arg == "--utf8" && !utf8) {
        utf8 = true;
        ++at;
      } else if (first == "--summary" && arg == "--jobs" && !jobs) {
        unsigned n = 0;
        if (at + 1 >= argc || !parallel::parseJobs(argv[at + 1], n)) {
          return usageError("--jobs takes a number of processes from 1 to " + std::to_string(parallel::kMaxJobs));
        }
        jobs = n;
        at += 2;
      } else {
        break;
      }
    }
    char** rest = argv + (at - 2);
    std::string problem;
    const std::optional<std::string> log = onlyLog(argc - (at - 2), rest, first, problem);
    if (!log) return usageError(problem);
    if (first == "--summary") {
      // A large log in several processes, when that gives the same output.
      if (const std::optional<int> status = parallelSummary(*log, utf8, jobs.value_or(parallel::automaticJobs(*log)))) {
        return afterOutput(*status);
      }
    }
    std::unique_ptr<Subject> subject;
    // The summary reads every hand once, in order: each as the replay reaches it.
    if (!loadEngine(*log, subject, first == "--summary" ? Subject::Indexing::kOnDemand : Subject::Indexing::kWhole)) {
      return 1;
    }
    if (first == "--summary") return afterOutput(summaryOfLog(*subject, utf8));
    return afterOutput(runScript(*subject, std::cin, std::cout, std::cerr, utf8));
  }
  if (first == "--render") return renderCommand(argc, argv);
  if (first == "--animate") return animateCommand(argc, argv);
  if (first == "--html") return htmlCommand(argc, argv);
  if (first == "--results") return resultsCommand(argc, argv);
  if (first == "--stats") return statsCommand(argc, argv);
  if (first == "--review") return afterOutput(reviewCommand(argc, argv));
  if (first == "--audit") {
    std::string problem;
    const std::optional<std::string> log = onlyLog(argc, argv, first, problem);
    if (!log) return usageError(problem);
    return afterOutput(runAudit(*log, std::cout));
  }
  if (first == "--check") {
    // --jobs N right after the mode, as for --summary.
    std::optional<unsigned> jobs;
    int at = 2;
    if (argc > at && std::string_view(argv[at]) == "--jobs") {
      unsigned n = 0;
      if (at + 1 >= argc || !parallel::parseJobs(argv[at + 1], n)) {
        return usageError("--jobs takes a number of processes from 1 to " + std::to_string(parallel::kMaxJobs));
      }
      jobs = n;
      at += 2;
    }
    char** rest = argv + (at - 2);
    std::string problem;
    const std::optional<std::string> log = onlyLog(argc - (at - 2), rest, first, problem);
    if (!log) return usageError(problem);
    return afterOutput(runCheck(*log, std::cout, jobs.value_or(parallel::automaticJobs(*log))));
  }
  // The viewer, with its own options in any order around LOG.
  WindowOptions options;
  if (const std::string problem = parseWindowArguments(argc, argv, options); !problem.empty()) {
    return usageError(problem);
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  return runWindow(argc, argv, options);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && isTextMode(argv[1])) {
    TextOutput output;
    return output.finish(runMode(argc, argv));
  }
  return runMode(argc, argv);
}
