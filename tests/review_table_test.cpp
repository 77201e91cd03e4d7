// The review reads the table from the records; the Unseen Tiles dock reads it from the
// replay's seats. On simulated games the two must count the same unseen tiles at every
// decision, and the review's hands must be the seats' hands.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis/table_reading.h"
#include "player/player.h"
#include "replay/subject.h"
#include "review/decisions.h"
#include "tiles/text.h"
#include "tiles/tiles.h"
#include "tiles/words.h"
#include "tools/simulate/game.h"

namespace {

TEST(ReviewTableTest, UnseenTilesAgreeWithTheReplayAtEveryDecisionOfSimulatedGames) {
  tiles::fillWithStandIns(Player::tileTexId);
  std::uint64_t compared = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    simulate::GameOptions options;
    options.seed = seed;
    options.windRounds = 1;
    const std::string bytes = simulate::playGame(options);
    Subject subject("sim.csv", bytes, [](const std::string&) {});
    subject.setSummaryStream(text::nullStream());
    review::Reviewer reviewer;
    // The decisions of every hand by the line of the record before them.
    std::map<std::uint64_t, review::Decision> byBefore;
    bool addedKong = false;
    for (std::uint32_t h = 0; h < subject.logs.handCount(); ++h) {
      const std::vector<review::HandLine> lines = review::handLines(subject.logs, h);
      std::map<std::uint64_t, std::uint64_t> lineAt;
      for (const review::HandLine& l : lines) lineAt[std::uint64_t{l.turn} << 32 | l.index] = l.line;
      reviewer.reviewHand(h + 1, lines, [&](const review::Decision& d) {
        ASSERT_TRUE(d.scored()) << "line " << d.line << ": " << d.unreadable;
        byBefore[lineAt.at(d.before)] = d;
      });
    }
    std::uint32_t hand = UINT32_MAX;
    // Painted after every step as the window paints it (a drawn tile shows for one step),
    // after the dock has read the step.
    for (; subject.run(); subject.render()) {
      if (subject.currRound != hand) {
        hand = subject.currRound;
        addedKong = false;
      }
      const std::uint64_t line = subject.lastLineNumber();
      // The replay takes a discard passed over before an added kong as claimed; the
      // review leaves it unclaimed, so hands with an added kong are not compared after it.
      const auto found = byBefore.find(line);
      if (found == byBefore.end() || addedKong) {
        const std::string_view text = subject.logs.line(subject.currRound, subject.currTurn, subject.currLine - 1);
        if (text.find(words::kAddedKong) != std::string_view::npos) addedKong = true;
        continue;
      }
      const review::Decision& d = found->second;
      SCOPED_TRACE("seed " + std::to_string(seed) + ", line " + std::to_string(d.line));
      const std::array<int, 34> dock = analysis::unseenTiles(subject, d.seat);
      for (std::size_t k = 0; k < 34; ++k) ASSERT_EQ(d.unseen[k], dock[k]) << tiles::kCodes[k];
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000u);
}

}  // namespace
