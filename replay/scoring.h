#pragma once
// What a hand's summary line shows for one tai record: the one rule that the replay's
// summary lines and the results model share.

#include <cstdint>
#include <string>
#include <string_view>

namespace scoring {

struct SummaryTai {
  std::int64_t tai;
  std::string text;
};

// The tai count and scoring text for a tai record of `baseTai` and `totalTai` with the
// scoring text `scoring`, when the dealer's run count is `runCount`: the dealer
// annotation ("莊家 連N拉N") is added when the totals show extra tai on the dealer's
// account (a self-drawn total other than three times the base, with no 莊家 in the text;
// any other total other than the base), and only when there is a run.
SummaryTai summaryTai(std::int32_t baseTai, std::int32_t totalTai, std::string_view scoring, std::int32_t runCount);

}  // namespace scoring
