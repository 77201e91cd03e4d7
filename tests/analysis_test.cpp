#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/table_reading.h"
#include "analysis/waits.h"
#include "player/player.h"
#include "replay/subject.h"
#include "tiles/text.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

namespace {

std::size_t indexOf(std::string_view code) {
  for (std::size_t i = 0; i < tiles::kCodes.size(); ++i) {
    if (tiles::kCodes[i] == code) return i;
  }
  ADD_FAILURE() << "no tile " << code;
  return 0;
}

std::array<int, 42> counts(std::string_view hand) {
  std::array<int, 42> out{};
  text::forEachWord(hand, [&out](std::string_view code) { ++out[indexOf(code)]; });
  return out;
}

std::string codes(const std::vector<std::size_t>& kinds) {
  std::string out;
  for (const std::size_t k : kinds) {
    if (!out.empty()) out += ' ';
    out += tiles::kCodes.at(k);
  }
  return out.empty() ? "-" : out;
}

struct WaitsCase {
  const char* name;
  const char* hand;
  const char* waits;  // codes in catalogue order, "-" for none
};
// A failing case prints its name, not its bytes.
void PrintTo(const WaitsCase& c, std::ostream* out) { *out << c.name; }

class Waits : public ::testing::TestWithParam<WaitsCase> {};

TEST_P(Waits, ListsEveryCompletingKind) {
  const WaitsCase& c = GetParam();
  EXPECT_EQ(codes(analysis::waits(counts(c.hand))), c.waits) << c.hand;
}

INSTANTIATE_TEST_SUITE_P(
    Hands, Waits,
    ::testing::Values(
        // One wait.
        WaitsCase{"SingleTileWaitsOnItsPair", "1A", "1A"},
        WaitsCase{"EdgeWait", "0A 1A 5B 5B", "2A"},
        WaitsCase{"ClosedWait", "0A 2A 5B 5B", "1A"},
        WaitsCase{"PairWaitBesideARun", "0A 1A 2A 5B", "5B"},
        WaitsCase{"SixteenTilesWithOnePairLeft", "0B 1B 2B 3B 4B 5B 6B 7B 8B 1C 1C 2C 2C 3C 3C 0E", "0E"},
        // Several waits.
        WaitsCase{"BothEndsOfATwoTileRun", "3A 4A 5B 5B", "2A 5A"},
        WaitsCase{"TwoPairs", "5B 5B 7C 7C", "5B 7C"},
        WaitsCase{"SixteenTilesTwoWays", "0A 1A 2A 3A 4A 5A 6A 7A 8A 0C 0C 0C 4C 4C 5C 6C", "4C 7C"},
        WaitsCase{"EverySuitTileOfNineGates", "0A 0A 0A 1A 2A 3A 4A 5A 6A 7A 8A 8A 8A",
                  "0A 1A 2A 3A 4A 5A 6A 7A 8A"},
        // Long runs.
        WaitsCase{"FourInARow", "1A 2A 3A 4A", "1A 4A"},
        WaitsCase{"SevenInARow", "1A 2A 3A 4A 5A 6A 7A", "1A 4A 7A"},
        WaitsCase{"RunBesidePong", "2A 3A 4A 5A 6A 6A 6A", "1A 2A 4A 5A 7A"},
        WaitsCase{"StackedRuns", "3B 3B 3B 4B 4B 4B 5B 5B 5B 6B 6B 6B 7B", "2B 4B 5B 6B 7B 8B"},
        // Hands beside melds: one set fewer to make for each.
        WaitsCase{"ThirteenTilesBesideOneMeld", "1A 2A 3A 5B 6B 7B 2D 2D 2D 6C 7C 0E 0E", "5C 8C"},
        WaitsCase{"SevenTilesBesideThreeMelds", "3C 4C 5C 6C 0D 0D 0D", "3C 6C"},
        // Runs stop at the end of a suit.
        WaitsCase{"RunEndsAtNine", "7A 8A 5C 5C", "6A"},
        WaitsCase{"NoRunAcrossSuits", "8A 0B 5C 5C", "-"},
        // Honours make pairs and pongs only.
        WaitsCase{"HonourPairs", "0D 0D 1E 1E", "0D 1E"},
        WaitsCase{"WindsMakeNoRun", "0E 1E 2E 5B", "-"},
        WaitsCase{"DragonsMakeNoRun", "0D 1D 2D 5B", "-"},
        WaitsCase{"HonourSingle", "1A 1A 1A 2A 3A 4A 5A 6A 7A 8A 8A 8A 5C 5C 5C 2D", "2D"},
        // A kind held four times is no wait.
        WaitsCase{"FourHeldWaitOnNothing", "1A 1A 1A 1A", "-"},
        WaitsCase{"FourHeldLeftOut", "5B 5B 5B 5B 6B 7B 8B", "8B"},
        // No wait.
        WaitsCase{"ScatteredTiles", "0A 3A 6A 0B", "-"},
        WaitsCase{"ThreeKPlusTwoTiles", "0A 1A 2A 3A 3A", "-"},
        WaitsCase{"WholeSets", "0A 1A 2A", "-"},
        WaitsCase{"NoTiles", "", "-"},
        WaitsCase{"BonusTileInHand", "0A 1A 2A 0F", "-"},
        WaitsCase{"BonusTilesInHandBesideAWait", "0A 1A 2A 5B 0F 1F 2F", "-"}),
    [](const ::testing::TestParamInfo<WaitsCase>& info) { return std::string(info.param.name); });

TEST(WaitsInput, NegativeCountsWaitOnNothing) {
  std::array<int, 42> hand = counts("1A 1A 5B 5B");
  hand[indexOf("3C")] = -3;
  EXPECT_TRUE(analysis::waits(hand).empty());
}

// A hand at the table: four seats, a pong of a claimed discard, a concealed kong, an
// unclaimed discard and a tile just drawn.
//   seat 1 draws and discards 3E, seat 2 pongs it and discards 0D, seat 3 kongs 2E
//   concealed, seat 0 draws 8C. `seat1Hand` is seat 1's hand after its discard.
std::string tableLog(std::string_view seat0DrawHand,
                     std::string_view seat1Hand = "0B 1B 2B 3B 4B 5B 6B 7B 8B 1C 1C 2C 2C 3C 3C 0E") {
  const std::string E = "\xAA\x46";  // the east wind's word
  const std::string wind = E + std::string(words::kWind) + E;
  const std::string seat1 = "0B 1B 2B 3B 4B 5B 6B 7B 8B 1C 1C 2C 2C 3C 3C 0E";
  std::string log;
  auto line = [&log](const std::string& l) { log += l + "\n"; };
  line("," + wind + ",0,0,0");
  line(",0,,,0A 1A 2A 3A 4A 5A 6A 7A 8A 0C 0C 0C 4C 4C 5C 6C,,,,,");
  line(",1,,," + seat1 + ",,,,,");
  line(",2,,,3E 3E 1A 2A 3A 5B 6B 7B 2D 2D 2D 6C 7C 0D 0E 0E,,,,,");
  line(",3,,,2E 2E 2E 2E 1D 1D 1D 3B 4B 5B 7C 7C 8C 0D 0D 1E,,,,,");
  line("1,1," + std::string(words::kDraw) + ",3E," + seat1 + ",,,,,");
  line("1,1," + std::string(words::kDiscard) + ",3E," + std::string(seat1Hand) + ",,,,,");
  line("2,2," + std::string(words::kPong) + ",3E,1A 2A 3A 5B 6B 7B 2D 2D 2D 6C 7C 0D 0E 0E,,33,,,");
  line("2,2," + std::string(words::kDiscard) + ",0D,1A 2A 3A 5B 6B 7B 2D 2D 2D 6C 7C 0E 0E,,33,,,");
  line("3,3," + std::string(words::kConcealedKong) + ",2E,1D 1D 1D 3B 4B 5B 7C 7C 8C 0D 0D 1E,,,,32,");
  line("4,0," + std::string(words::kDraw) + ",8C," + std::string(seat0DrawHand) + ",,,,,");
  line("score,0,0,0,0");
  return log;
}

constexpr std::string_view kSeat0Hand = "0A 1A 2A 3A 4A 5A 6A 7A 8A 0C 0C 0C 4C 4C 5C 6C";

class TableReading : public ::testing::Test {
 protected:
  // Plays up to the step that reads seat 0's draw (line 11).
  static void replay(Subject& s) {
    const std::uint64_t last = 11;
    for (int steps = 0; steps < 100 && s.lastLineNumber() < last && s.run(); ++steps) {
    }
    ASSERT_EQ(s.lastLineNumber(), last);
  }
};

TEST_F(TableReading, WaitsOfEachSeatOnTheTable) {
  for (const std::string_view drawHand : {kSeat0Hand, std::string_view(
                                                          "0A 1A 2A 3A 4A 5A 6A 7A 8A 0C 0C 0C 4C 4C 5C 6C 8C")}) {
    Subject s("table.csv", tableLog(drawHand), [](const std::string&) {});
    replay(s);
    const auto all = analysis::currentWaits(s);
    // Seat 0 has drawn: its waits are those of its hand before the draw, whether the
    // log writes the drawn tile into the hand text or not.
    EXPECT_EQ(codes(all[0]), "4C 7C") << drawHand;
    // Seat 1 after a discard, seat 2 with a pong (four sets to make), seat 3 with a
    // kong and no replacement tile drawn yet (3k tiles).
    EXPECT_EQ(codes(all[1]), "0E");
    EXPECT_EQ(codes(all[2]), "5C 8C");
    EXPECT_EQ(codes(all[3]), "-");
    EXPECT_EQ(analysis::waitsLines(s),
              "waits seat=0 4C 7C\nwaits seat=1 0E\nwaits seat=2 5C 8C\nwaits seat=3 -\n");
  }
}

TEST(SeatWaits, LeaveOutAKindHeldFourTimesWithTheMelds) {
  struct Case {
    const char* hand;
    const char* meld;  // a meld's tile
    int meldTiles;
    const char* waits;
  };
  const Case cases[] = {
      {"4B 5B 0A 0A", "6B", 0, "3B 6B"},
      {"4B 5B 0A 0A", "6B", 4, "3B"},  // a kong of 6B
      {"5B 0A 0A 0A", "5B", 3, "-"},   // a pong of 5B
      {"5B 0A 0A 0A", "5B", 2, "5B"},
  };
  for (const Case& c : cases) {
    analysis::SeatTiles seat;
    seat.concealed = counts(c.hand);
    seat.meldTiles[indexOf(c.meld)] = c.meldTiles;
    EXPECT_EQ(codes(analysis::seatWaits(seat)), c.waits) << c.hand << " with " << c.meldTiles << " " << c.meld;
  }
}

TEST_F(TableReading, UnknownTilesMakeTheHandWaitOnNothing) {
  // The 13 known tiles alone would wait on 1C and 2C.
  Subject s("table.csv", tableLog(kSeat0Hand, "0B 1B 2B 3B 4B 5B 6B 7B 8B 1C 1C 2C 2C 9Z 9Z 9Z"),
            [](const std::string&) {});
  replay(s);
  EXPECT_EQ(codes(analysis::currentWaits(s)[1]), "-");
}

TEST_F(TableReading, TheSeatsAreReadByTheirTilesWhateverPicturesAreLoaded) {
  // No picture is loaded in this process: the seats hold tiles, not pictures.
  Subject s("table.csv", tableLog(kSeat0Hand), [](const std::string&) {});
  replay(s);
  EXPECT_EQ(codes(analysis::currentWaits(s)[0]), "4C 7C");
  const std::array<int, 34> unseen = analysis::unseenTiles(s, 0);
  EXPECT_EQ(unseen[indexOf("0A")], 3);
  EXPECT_EQ(unseen[indexOf("1A")], 3);
  EXPECT_EQ(unseen[indexOf("0C")], 1);
}

struct UnseenCase {
  const char* name;
  int seat;
  const char* kind;
  int unseen;
};
// A failing case prints its name, not its bytes.
void PrintTo(const UnseenCase& c, std::ostream* out) { *out << c.name; }

class Unseen : public TableReading, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(Unseen, CountsWhatTheSeatCannotSee) {
  const UnseenCase& c = GetParam();
  Subject s("table.csv", tableLog(kSeat0Hand), [](const std::string&) {});
  replay(s);
  EXPECT_EQ(analysis::unseenTiles(s, c.seat)[indexOf(c.kind)], c.unseen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Unseen,
    ::testing::Values(
        // A claimed discard is counted once, in the pong that took it.
        UnseenCase{"ClaimedDiscardOnceInThePong", 0, "3E", 1},
        UnseenCase{"OwnPong", 2, "3E", 1},
        UnseenCase{"UnclaimedDiscard", 0, "0D", 3},
        // Another seat's concealed kong shows two faces; its own seat knows all four.
        UnseenCase{"OthersConcealedKongShowsTwo", 0, "2E", 2},
        UnseenCase{"OwnConcealedKong", 3, "2E", 0},
        UnseenCase{"DrawnTile", 0, "8C", 3},
        UnseenCase{"OthersDrawnTileHidden", 1, "8C", 4},
        UnseenCase{"OwnHand", 0, "0C", 1},
        UnseenCase{"OthersHandHidden", 0, "2D", 4},
        UnseenCase{"OwnDiscard", 2, "0D", 3},
        UnseenCase{"NothingOfItInSight", 0, "1E", 4},
        UnseenCase{"NoSeatSeesOnlyTheTable", 7, "0C", 4}),
    [](const ::testing::TestParamInfo<UnseenCase>& info) { return std::string(info.param.name); });

TEST_F(TableReading, ADrawnTileInTheHandTextCountsOnce) {
  Subject s("table.csv", tableLog(std::string(kSeat0Hand) + " 8C"), [](const std::string&) {});
  replay(s);
  EXPECT_EQ(analysis::unseenTiles(s, 0)[indexOf("8C")], 3);
}

TEST_F(TableReading, CountsNeverFallBelowZero) {
  std::string log = tableLog(kSeat0Hand);
  // Seat 0 holds six 0C.
  log.replace(log.rfind("0C 0C 0C 4C 4C 5C 6C,,,,,"), 20, "0C 0C 0C 0C 0C 0C 5C");
  Subject s("table.csv", log, [](const std::string&) {});
  replay(s);
  EXPECT_EQ(analysis::unseenTiles(s, 0)[indexOf("0C")], 0);
}

}  // namespace
