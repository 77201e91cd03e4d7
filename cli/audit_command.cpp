/*
 * Audits one log, writes its findings as text and turns the outcome into an exit status; the
 * command line hands this routine to the shared findings command.
 */
#include "cli/audit_command.h"

#include <iostream>
#include <ostream>

#include "audit/audit.h"
#include "cli/check.h"
#include "cli/parallel_audit.h"
#include "tiles/text.h"

int runAudit(const std::string& path, std::ostream& out, unsigned jobs) {
  const std::string shownPath = text::printable(path);
  // A large log in several processes, when that gives the same report.
  const audit::Report report = auditInProcesses(path, jobs);
  // The two failure cases return before the closing count and take the first finding as the
  // reason, so the report must then hold at least one.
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

int auditCommand(int argc, char** argv) { return findingsCommand(argc, argv, runAudit); }
