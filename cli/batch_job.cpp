/*
 * Runs one log in one of the batch's modes, either through a command line built for a worker
 * process or by a direct call here that returns the exit status. Both functions switch on
 * options.mode, so a mode added to one needs its counterpart in the other, given the same
 * settings.
 */
#include "cli/batch_job.h"

#include <iostream>

#include "cli/audit_command.h"
#include "cli/check.h"
#include "cli/results_command.h"
#include "cli/review_command.h"
#include "cli/stats_command.h"
#include "replay/subject.h"
#include "texts/headless.h"

namespace batch {

std::vector<std::string> workerArguments(const BatchOptions& options, const std::string& file) {
  std::vector<std::string> args = {"mahjong-replay"};
  switch (options.mode) {
    case BatchMode::kSummary:
      args.emplace_back("--summary");
      if (options.utf8) args.emplace_back("--utf8");
      break;
    case BatchMode::kCheck:
      args.emplace_back("--check");
      break;
    case BatchMode::kAudit:
      args.emplace_back("--audit");
      break;
    case BatchMode::kResults:
      args.emplace_back("--results");
      args.emplace_back("--format");
      args.emplace_back(options.json ? "json" : "tsv");
      break;
    case BatchMode::kStats:
      args.emplace_back("--stats");
      args.emplace_back("--format");
      args.emplace_back("partial");
      break;
    case BatchMode::kReview:
      args.emplace_back("--review");
      args.emplace_back("--format");
      args.emplace_back(options.format);
      // A negative seat means none was chosen, so --seat is left out; seat 0 is passed on.
      if (options.seat >= 0) {
        args.emplace_back("--seat");
        args.emplace_back(std::to_string(options.seat));
      }
      break;
  }
  // Keeps a file named like an option, say "-x.csv", from being read as one.
  args.emplace_back("--");
  args.push_back(file);
  return args;
}

int oneFile(const BatchOptions& options, const std::string& file) {
  switch (options.mode) {
    case BatchMode::kCheck:
      return runCheck(file, std::cout);
    case BatchMode::kAudit:
      return runAudit(file, std::cout);
    case BatchMode::kResults:
      return resultsOfLog(file, options.json);
    case BatchMode::kStats:
      // options.sums must point to an object in this mode, as it is dereferenced here.
      return addStatsOf({file}, *options.sums);
    case BatchMode::kReview:
      return reviewOfLog(file, options.seat, options.format, 1);
    case BatchMode::kSummary:
      // Leaves the switch for the code below, which loads the log itself and returns 1 with a
      // message when that fails.
      break;
  }
  Subject subject(file, {}, {}, Subject::Indexing::kOnDemand);
  if (!subject.loadProblem().empty()) {
    std::cerr << "mahjong-replay: " << subject.loadProblem() << std::endl;
    return 1;
  }
  return summaryOfLog(subject, options.utf8);
}

}  // namespace batch
