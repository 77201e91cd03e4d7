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
  Auditor auditor(
      log, [&out](std::uint64_t line, std::uint32_t hand, bool rules, std::string&& message) {
        out.add(line, hand, rules, std::move(message));
      },
      stop);
  // Each hand's turn order as the replay enters it, not in a reading of the log of its
  // own. A line's findings are all its hand's (those the next hand's set-up says of it
  // come after), so its turn-order findings still come before its others, as they do
  // when the turn order is checked before the replay.
  auditor.onEnterHand([&log, &out](std::uint32_t hand) { checkHandTurnOrder(log, out, hand); });
  auditor.run();
  if (log.handCount() == 0) out.add(0, UINT32_MAX, false, "the log holds no complete hand; nothing to replay");
  return out.take();
}

}  // namespace audit
