#include "cli/audit_command.h"

#include <iostream>
#include <optional>
#include <ostream>

#include "audit/audit.h"
#include "cli/batch.h"
#include "cli/check.h"
#include "cli/mode_arguments.h"
#include "cli/parallel_audit.h"
#include "cli/parallel_plan.h"
#include "cli/text_output.h"
#include "tiles/text.h"

int runAudit(const std::string& path, std::ostream& out, unsigned jobs) {
  const std::string shownPath = text::printable(path);
  // A large log in several processes, when that gives the same report.
  const audit::Report report = auditInProcesses(path, jobs);
  switch (report.status) {
    case audit::Report::Status::kLoaded:
      break;
    case audit::Report::Status::kWrongEncoding:
      out << report.findings.front().message << std::endl;
      return 1;
    case audit::Report::Status::kUnreadable:
      std::cerr << "Open file error!\nmahjong-replay: " << report.findings.front().message << std::endl;
      return 1;
  }
  for (const audit::Finding& f : report.findings) {
    out << shownPath;
    if (f.line > 0) out << ':' << f.line;
    out << ": " << f.message << '\n';
  }
  return writeProblemCount(out, shownPath, report.findings.size(), report.leftOut);
}

int auditCommand(int argc, char** argv) {
  // --jobs N right after the mode, as for --check.
  const LogArguments arguments = readLogArguments(argc, argv, false, true);
  // Several logs, or a folder: a worker process for each file.
  if (namesSeveralLogs(arguments)) {
    batch::PlainMode mode({"--audit"}, [](const std::string& file) { return runAudit(file, std::cout); });
    return runBatch(arguments, argv[1], mode);
  }
  if (!arguments.problem.empty()) return usageError(arguments.problem);
  std::string problem;
  const std::optional<std::string> log = onlyLog(arguments, argv[1], problem);
  if (!log) return usageError(problem);
  return afterOutput(runAudit(*log, std::cout, arguments.jobs.value_or(parallel::automaticJobs(*log))));
}
