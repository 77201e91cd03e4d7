// The review reads the table from the records; the Unseen Tiles dock reads it from the
// replay's seats. On simulated games the two must count the same unseen tiles at every
// decision, and the review's hands must be the seats' hands. Each option it scores must
// be what a whole evaluation of the hand left finds.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis/table_reading.h"
#include "player/player.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "review/decisions.h"
#include "tiles/text.h"
#include "tiles/tiles.h"
#include "tiles/words.h"
#include "tools/simulate/game.h"

namespace {

TEST(ReviewTableTest, UnseenTilesAgreeWithTheReplayAtEveryDecisionOfSimulatedGames) {
  std::uint64_t compared = 0;
  bool addedKong = false;  // a game holds one, and the decisions after it are compared too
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
    for (std::uint32_t h = 0; h < subject.logs.handCount(); ++h) {
      const std::vector<review::HandLine> lines = review::handLines(subject.logs, h);
      std::map<std::uint64_t, std::uint64_t> lineAt;
      for (const review::HandLine& l : lines) lineAt[std::uint64_t{l.turn} << 32 | l.index] = l.line;
      reviewer.reviewHand(h + 1, lines, [&](const review::Decision& d) {
        ASSERT_TRUE(d.scored()) << "line " << d.line << ": " << d.unreadable;
        byBefore[lineAt.at(d.before)] = d;
      });
    }
    // Step by step, as the window plays; an added kong leaves every discard in its pile
    // in the replay as in the review, so every decision is compared.
    while (subject.run()) {
      const std::uint64_t line = subject.lastLineNumber();
      const auto found = byBefore.find(line);
      if (found == byBefore.end()) {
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
  EXPECT_TRUE(addedKong);
}

// Each option of a decision reuses the other groups' tables: what it finds must be what a
// whole evaluation of the hand without that tile finds.
TEST(ReviewTableTest, OptionsAgreeWithAWholeEvaluationOfEachHandLeft) {
  review::ShantenCalculator whole;
  std::uint64_t options = 0;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    simulate::GameOptions game;
    game.seed = seed;
    game.windRounds = 1;
    GameLog log;
    ASSERT_TRUE(log.load(simulate::playGame(game)));
    review::Reviewer reviewer;
    for (std::uint32_t h = 0; h < log.handCount(); ++h) {
      reviewer.reviewHand(log, h, [&](const review::Decision& d) {
        ASSERT_TRUE(d.scored());
        review::Counts limits;
        limits.fill(4);
        for (const std::vector<int>& meld : d.melds) {
          for (const int k : meld) --limits[static_cast<std::size_t>(k)];
        }
        const int sets = 5 - static_cast<int>(d.melds.size());
        for (const review::Option& o : d.options) {
          review::Counts left = d.tiles;
          --left[static_cast<std::size_t>(o.kind)];
          const review::Evaluation e = whole.evaluate(left, limits, sets);
          ASSERT_EQ(o.shanten, e.shanten()) << "line " << d.line;
          ASSERT_EQ(o.accepts, e.accepts) << "line " << d.line;
          int accepted = 0;
          for (std::size_t k = 0; k < 34; ++k) accepted += (e.accepts >> k & 1) ? d.unseen[k] : 0;
          ASSERT_EQ(o.accepted, accepted);
          ++options;
        }
      });
    }
  }
  EXPECT_GT(options, 10000u);
}

}  // namespace
