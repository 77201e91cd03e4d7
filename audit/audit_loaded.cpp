#include "audit/audit_loaded.h"

#include <cstdint>
#include <string>
#include <utility>

#include "audit/auditor.h"
#include "audit/turn_order.h"
#include "tiles/text.h"

namespace audit {

GameLog::FindingSink loaderSink(Collected& out) {
  return [&out](const GameLog::Finding& f) { out.add(f.line, UINT32_MAX, false, text::printable(f.message)); };
}

Report auditLoaded(GameLog& log, const GameLog::LoadResult& result, Collected& out, const std::atomic<bool>* stop) {
  if (result.status != GameLog::LoadResult::Status::kLoaded) {
    Report report;
    report.findings.push_back({0, UINT32_MAX, text::printable(result.problem)});
    report.status = result.status == GameLog::LoadResult::Status::kUnreadable ? Report::Status::kUnreadable
                                                                              : Report::Status::kWrongEncoding;
    return report;
  }
  checkTurnOrder(log, out);
  Auditor auditor(
      log, [&out](std::uint64_t line, std::uint32_t hand, bool rules, std::string&& message) {
        out.add(line, hand, rules, std::move(message));
      },
      stop);
  auditor.run();
  if (log.handCount() == 0) out.add(0, UINT32_MAX, false, "the log holds no complete hand; nothing to replay");
  return out.take();
}

}  // namespace audit
