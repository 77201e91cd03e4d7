/*
 * Picks the tai number and text by the kind of win, working on a copy of the caller's scoring text
 * that grows only when there is a dealer run.
 */
#include "replay/scoring.h"

#include "tiles/text.h"
#include "tiles/words.h"

namespace scoring {

namespace {

std::string dealerAnnotation(std::int32_t runCount) {
  const std::string n = std::to_string(runCount);
  std::string text(words::kDealerRun);
  text += n;
  text += words::kPull;
  text += n;
  return text;
}

}  // namespace

SummaryTai summaryTai(std::int32_t baseTai, std::int32_t totalTai, std::string_view scoring, std::int32_t runCount) {
  SummaryTai shown{baseTai, std::string(scoring)};
  if (text::contains(scoring, words::kSelfDrawnWin)) {
    // Widened before multiplying, so three times the base cannot overflow. Base 5 and total 17
    // leave 2 extra, shown as 7.
    const std::int64_t extra = std::int64_t{totalTai} - 3 * std::int64_t{baseTai};
    if (extra != 0 && !text::contains(scoring, words::kDealer) && runCount != 0) {
      shown.text += dealerAnnotation(runCount);
      shown.tai = baseTai + extra;
    }
  } else if (baseTai != totalTai) {
    // Unlike the self-drawn case, the total replaces the base even without a run.
    shown.tai = totalTai;
    if (runCount != 0) shown.text += dealerAnnotation(runCount);
  }
  return shown;
}

}  // namespace scoring
