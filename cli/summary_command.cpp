#include "cli/summary_command.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "cli/follow_command.h"
#include "cli/load_log.h"
#include "cli/mode_arguments.h"
#include "cli/parallel_plan.h"
#include "cli/parallel_summary.h"
#include "cli/text_fields.h"
#include "cli/text_output.h"
#include "replay/subject.h"
#include "texts/headless.h"
#include "tiles/text.h"

namespace {

// --summary in a batch: each file's lines after its name.
class SummaryBatch : public batch::Mode {
 public:
  explicit SummaryBatch(bool utf8) : utf8_(utf8) {}
  std::vector<std::string> workerOptions() const override {
    if (utf8_) return {"--summary", "--utf8"};
    return {"--summary"};
  }
  int runHere(const std::string& file) override {
    const std::unique_ptr<Subject> subject = loadReplayOrSay(file, Subject::Indexing::kOnDemand);
    return subject ? summaryOfLog(*subject, utf8_) : 1;
  }
  std::string linePrefix(const std::string& file) const override {
    const std::string shown = text::printable(file);
    return (utf8_ ? validUtf8(shown) : shown) + ": ";
  }

 private:
  const bool utf8_;
};

}  // namespace

int summaryCommand(int argc, char** argv) {
  // --utf8, all of standard output in UTF-8, and --jobs N, the processes that replay the
  // log; then the one LOG, or several.
  const LogArguments arguments = readLogArguments(argc, argv, true, true);
  if (arguments.follow) return followCommand(arguments);
  // Several logs, or a folder: a worker process for each file.
  if (namesSeveralLogs(arguments)) {
    SummaryBatch mode(arguments.utf8);
    return runBatch(arguments, argv[1], mode);
  }
  if (!arguments.problem.empty()) return usageError(arguments.problem);
  std::string problem;
  const std::optional<std::string> log = onlyLog(arguments, argv[1], problem);
  if (!log) return usageError(problem);
  // A large log in several processes, when that gives the same output.
  const unsigned jobs = arguments.jobs.value_or(parallel::automaticJobs(*log));
  if (const std::optional<int> status = parallelSummary(*log, arguments.utf8, jobs)) {
    return afterOutput(*status);
  }
  // The summary reads every hand once, in order: each as the replay reaches it.
  const std::unique_ptr<Subject> subject = loadReplayOrSay(*log, Subject::Indexing::kOnDemand);
  if (!subject) return 1;
  return afterOutput(summaryOfLog(*subject, arguments.utf8));
}

int scriptCommand(int argc, char** argv) {
  // --utf8, then the one LOG.
  const LogArguments arguments = readLogArguments(argc, argv, true, false);
  std::string problem;
  const std::optional<std::string> log = onlyLog(arguments, argv[1], problem);
  if (!log) return usageError(problem);
  const std::unique_ptr<Subject> subject = loadReplayOrSay(*log, Subject::Indexing::kWhole);
  if (!subject) return 1;
  return afterOutput(runScript(*subject, std::cin, std::cout, std::cerr, arguments.utf8));
}
