#include "cli/check.h"

#include <sys/stat.h>

#include <cctype>

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "audit/findings.h"
#include "cli/batch.h"
#include "cli/mode_arguments.h"
#include "cli/parallel_mode.h"
#include "cli/parallel_plan.h"
#include "cli/parallel_runs.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "cli/text_output.h"
#include "tiles/text.h"

namespace {

using Findings = audit::Collected;

// A finding of the loader as --check lists it.
std::string loaderText(const std::string& shownPath, const GameLog::Finding& f) {
  return shownPath + ":" + std::to_string(f.line) + ": " + text::printable(f.message);
}

// --check's replay in several processes: each message of the replay a finding, sent with
// the line it was made at; the summary lines dropped.
class CheckRoute : public parallel::Route {
 public:
  CheckRoute(Subject& subject, parallel::Output& out, const std::string& shownPath)
      : subject_(subject), out_(out), shownPath_(shownPath), summaries_(nullptr) {
    subject.setSummaryStream(summaries_);
    subject.setMessageSink([this](const std::string& text) { send(subject_.lastLineNumber(), text); });
  }
  void loaderFinding(const GameLog::Finding& f) override { send(f.line, loaderText(shownPath_, f)); }
  ~CheckRoute() override {
    subject_.setSummaryStream(std::cout);
    subject_.setMessageSink({});
  }
  CheckRoute(const CheckRoute&) = delete;
  CheckRoute& operator=(const CheckRoute&) = delete;

 private:
  // A finding as a piece: its line, then its text.
  void send(std::uint64_t line, const std::string& text) {
    std::string piece(sizeof line, '\0');
    std::memcpy(piece.data(), &line, sizeof line);
    out_.write(parallel::kErr, piece + text);
  }

  Subject& subject_;
  parallel::Output& out_;
  const std::string& shownPath_;
  std::ostream summaries_;  // without a buffer: writes nothing
};

class CheckMode : public parallel::Mode {
 public:
  CheckMode(Findings& findings, const std::string& shownPath) : findings_(findings), shownPath_(shownPath) {}

  void prepare(Subject& subject) const override { subject.setCheckTileCodes(true); }
  // --check lists every finding of the loader, those of lines the format drops too.
  bool listsLoaderFindings() const override { return true; }
  std::unique_ptr<parallel::Route> route(Subject& subject, parallel::Output& out) const override {
    return std::make_unique<CheckRoute>(subject, out, shownPath_);
  }
  void take(parallel::Tag tag, std::string_view piece, bool) override {
    std::uint64_t line = 0;
    if (tag != parallel::kErr || piece.size() < sizeof line) return;
    std::memcpy(&line, piece.data(), sizeof line);
    findings_.add(line, 0, false, std::string(piece.substr(sizeof line)));
  }
  // --check says nothing of its own about a log that cannot be read on: the replay's
  // findings say what it found.
  int finish(const parallel::Ending& ending) override { return ending.stopped ? 1 : 0; }

 private:
  Findings& findings_;
  const std::string& shownPath_;
};

}  // namespace

namespace {

// The findings' lines and the closing line; the exit status.
int writeFindings(const std::string& shownPath, Findings& findings, std::ostream& out) {
  const audit::Report report = findings.take();
  for (const audit::Finding& f : report.findings) out << f.message << '\n';
  return writeProblemCount(out, shownPath, report.findings.size(), report.leftOut);
}

}  // namespace

int writeProblemCount(std::ostream& out, const std::string& shownPath, std::uint64_t listed, std::uint64_t leftOut) {
  if (leftOut > 0) {
    out << shownPath << ": " << leftOut << " more problems not listed (at most " << kMaxFindings << " are)\n";
  }
  if (listed == 0) {
    out << shownPath << ": no problems found" << std::endl;
    return 0;
  }
  const std::uint64_t total = listed + leftOut;
  out << shownPath << ": " << total << (total == 1 ? " problem" : " problems") << std::endl;
  return 1;
}

int runCheck(const std::string& path, std::ostream& out, unsigned jobs) {
  const std::string shownPath = text::printable(path);
  // Each copy of a repeat past the kept findings counted, as --check always has.
  Findings findings(kMaxFindings, false);
  // A large log the loader has nothing to say about: its replay in several processes.
  CheckMode mode(findings, shownPath);
  if (const std::optional<int> status = parallel::runInRanges(path, jobs, mode)) {
    const int written = writeFindings(shownPath, findings, out);
    return *status != 0 ? *status : written;
  }
  // The log is opened and read once: the loader's findings, the lines the log format
  // itself drops included, then a replay to the end, drawing nothing.
  audit::Report report = audit::checkReport(path);
  switch (report.status) {
    case audit::Report::Status::kLoaded:
      break;
    case audit::Report::Status::kWrongEncoding:
      // The one finding: nothing else in such a file can be read.
      out << report.findings.front().message << std::endl;
      return 1;
    case audit::Report::Status::kUnreadable:
      std::cerr << "mahjong-replay: " << report.findings.front().message << std::endl;
      return 1;
  }
  for (const audit::Finding& f : report.findings) out << f.message << '\n';
  return writeProblemCount(out, shownPath, report.findings.size(), report.leftOut);
}

int findingsCommand(int argc, char** argv, FindingsRun run) {
  // --jobs N right after the mode, as for --summary.
  const LogArguments arguments = readLogArguments(argc, argv, false, true);
  // Several logs, or a folder: a worker process for each file.
  if (namesSeveralLogs(arguments)) {
    batch::PlainMode mode({argv[1]}, [run](const std::string& file) { return run(file, std::cout, 1); });
    return runBatch(arguments, argv[1], mode);
  }
  if (!arguments.problem.empty()) return usageError(arguments.problem);
  std::string problem;
  const std::optional<std::string> log = onlyLog(arguments, argv[1], problem);
  if (!log) return usageError(problem);
  return afterOutput(run(*log, std::cout, arguments.jobs.value_or(parallel::automaticJobs(*log))));
}

int checkCommand(int argc, char** argv) { return findingsCommand(argc, argv, runCheck); }
