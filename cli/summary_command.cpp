#include "cli/summary_command.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/batch.h"
#include "cli/follow_command.h"
#include "cli/mode_arguments.h"
#include "cli/parallel_plan.h"
#include "cli/parallel_summary.h"
#include "cli/text_output.h"
#include "replay/subject.h"
#include "texts/headless.h"

namespace {

// Loads the log. False, with the reason on standard error, when the log cannot be used
// ("Open file error!" is the loader's own line before it).
bool loadEngine(const std::string& log, std::unique_ptr<Subject>& subject, Subject::Indexing indexing) {
  subject = std::make_unique<Subject>(log, Subject::MessageSink{}, GameLog::FindingSink{}, indexing);
  if (subject->loadProblem().empty()) return true;
  std::cerr << "mahjong-replay: " << subject->loadProblem() << std::endl;
  return false;
}

// The options right after the mode: --utf8, all of standard output in UTF-8; for
// --summary also --jobs N, the processes that replay the log. Then the one LOG.
struct ReplayOptions {
  bool utf8 = false;
  std::optional<unsigned> jobs;
  std::string log;
};

// Empty, or the usage error's message.
std::string parseReplayOptions(int argc, char** argv, bool summary, ReplayOptions& options) {
  int at = 2;
  std::string problem;
  while (at < argc) {
    if (std::string_view(argv[at]) == "--utf8" && !options.utf8) {
      options.utf8 = true;
      ++at;
      continue;
    }
    if (summary && jobsOption(argc, argv, at, options.jobs, problem)) continue;
    if (!problem.empty()) return problem;
    break;
  }
  const std::optional<std::string> log = onlyLog(argc, argv, at, argv[1], problem);
  if (!log) return problem;
  options.log = *log;
  return {};
}

}  // namespace

int summaryCommand(int argc, char** argv) {
  if (asksToFollow(argc, argv)) return followCommand(argc, argv);
  // Several logs, or a folder: a worker process for each file.
  if (namesSeveralLogs(argc, argv)) return batchCommand(argc, argv);
  ReplayOptions options;
  if (const std::string problem = parseReplayOptions(argc, argv, true, options); !problem.empty()) {
    return usageError(problem);
  }
  // A large log in several processes, when that gives the same output.
  const unsigned jobs = options.jobs.value_or(parallel::automaticJobs(options.log));
  if (const std::optional<int> status = parallelSummary(options.log, options.utf8, jobs)) {
    return afterOutput(*status);
  }
  std::unique_ptr<Subject> subject;
  // The summary reads every hand once, in order: each as the replay reaches it.
  if (!loadEngine(options.log, subject, Subject::Indexing::kOnDemand)) return 1;
  return afterOutput(summaryOfLog(*subject, options.utf8));
}

int scriptCommand(int argc, char** argv) {
  ReplayOptions options;
  if (const std::string problem = parseReplayOptions(argc, argv, false, options); !problem.empty()) {
    return usageError(problem);
  }
  std::unique_ptr<Subject> subject;
  if (!loadEngine(options.log, subject, Subject::Indexing::kWhole)) return 1;
  return afterOutput(runScript(*subject, std::cin, std::cout, std::cerr, options.utf8));
}
