// The invariants the engine relies on are checked in debug builds: breaking one stops
// the program at once instead of reading or writing out of bounds later. Release builds
// (NDEBUG) leave the checks out, and these tests are skipped there.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "player/player.h"
#include "draw/canvas.h"
#include "draw/recording_canvas.h"
#include "replay/game_log.h"
#include "tiles/text.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

// Breaks the stored log's invariants on purpose; the log is not used afterwards.
struct GameLogProbe {
  static void emptyLastGroup(GameLog& log, std::uint32_t hand) {
    const GameLog::Hand& h = log.hands_[hand];
    log.groups_[h.firstGroup + h.groupEntries - 1].lineCount = 0;
  }
  // Puts the line cursor past the last line of the hand's first group.
  static void cursorPastItsGroup(GameLog& log, std::uint32_t hand) {
    const GameLog::Hand& h = log.hands_[hand];
    log.cursor_.hand = hand;
    log.cursor_.group = h.firstGroup;
    log.cursor_.index = log.groups_[h.firstGroup].lineCount;
  }
};

namespace {

// The two-hand sample: hand 1 holds lines in turns 1 to 5 and its end line.
GameLog twoHands() {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/two_hands.csv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  GameLog log;
  EXPECT_TRUE(log.load(bytes));
  EXPECT_EQ(log.handCount(), 2u);
  return log;
}

struct Contract {
  std::string name;
  std::function<void()> breakIt;
  std::string message;  // what the failed check says
};
// A failing case prints its name, not its bytes.
void PrintTo(const Contract& c, std::ostream* out) { *out << c.name; }

std::vector<Contract> contracts() {
  return {
      {"FieldIndexPastTheRecord",
       [] {
         const text::Fields fields = text::splitAll("a,b", ',');
         (void)fields[2];
       },
       "field index past the end of the record"},
      {"LatestDiscardOutsideItsPile",
       [] {
         Player discarder;
         Player claimer;
         Player::DiscardRef latest;
         discarder.discardTile("1A", latest);
         latest.index = 5;
         claimer.setState(words::kPong, "1A", latest);
       },
       "latest discard outside its pile"},
      {"HandWithoutLinesInItsLastTurnGroup",
       [] {
         GameLog log = twoHands();
         GameLogProbe::emptyLastGroup(log, 0);
         (void)log.lineCount(0, 1);
       },
       "hand without lines in its last turn group"},
      {"LineCursorPastItsGroup",
       [] {
         GameLog log = twoHands();
         (void)log.line(0, 1, 0);
         GameLogProbe::cursorPastItsGroup(log, 0);
         (void)log.line(0, log.turnGroupCount(0) - 1, 0);
       },
       "line cursor outside its hand"},
      {"CanvasScopesEndingOutOfOrder",
       [] {
         RecordingCanvas outer;
         RecordingCanvas inner;
         auto first = std::make_unique<ScopedCanvas>(outer);
         auto second = std::make_unique<ScopedCanvas>(inner);
         first.reset();
       },
       "canvas scopes ended out of order"},
  };
}

class BreakingAContract : public ::testing::TestWithParam<Contract> {};

TEST_P(BreakingAContract, StopsTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "the checks are compiled out (NDEBUG)";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GetParam().breakIt(), GetParam().message);
#endif
}

INSTANTIATE_TEST_SUITE_P(Engine, BreakingAContract, ::testing::ValuesIn(contracts()),
                         [](const ::testing::TestParamInfo<Contract>& info) { return info.param.name; });

// The same calls on intact state run through: each death above comes from the break.
TEST(KeptContracts, LetTheSameCallsRun) {
  EXPECT_EQ(text::splitAll("a,b", ',').field(2), "");
  Player discarder;
  Player claimer;
  Player::DiscardRef latest;
  discarder.discardTile("1A", latest);
  EXPECT_TRUE(claimer.setState(words::kPong, "1A", latest).empty());
  EXPECT_TRUE(discarder.discards.back().taken);
  GameLog log = twoHands();
  EXPECT_FALSE(log.line(0, 1, 0).empty());
  EXPECT_FALSE(log.line(0, log.turnGroupCount(0) - 1, 0).empty());
}

}  // namespace
