// Reading records and meld lists as the rules give them, on the shapes that the replay's
// quick paths read differently: lines of every length around the split's 16-byte blocks,
// meld lists that change at every record (reordered, respaced, with stale entries), and
// the meld row's bound after an added kong has made it shorter.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/player.h"
#include "seat_names.h"
#include "tiles/text.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

namespace {

std::vector<std::string> fieldsOf(std::string_view line) {
  const text::Fields fields = text::splitAll(line, ',');
  std::vector<std::string> out;
  for (std::size_t i = 0; i < fields.size(); ++i) out.emplace_back(fields[i]);
  return out;
}

// n commas give n + 1 fields, the text between them.
std::vector<std::string> cutAtCommas(const std::string& line) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

TEST(SplitLine, EveryLengthAndCommaPlaceGivesTheFieldsBetweenTheCommas) {
  // Lines of 0 to 40 bytes with commas at any one or two places (and none): every way a
  // comma can fall in, across or at the end of a 16-byte block, and in the last bytes.
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t a = 0; a <= length; ++a) {
      for (std::size_t b = a; b <= length; ++b) {
        std::string line(length, 'x');
        for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<char>('a' + i % 26);
        if (a < length) line[a] = ',';
        if (b < length) line[b] = ',';
        ASSERT_EQ(fieldsOf(line), cutAtCommas(line)) << "length " << length << ", commas at " << a << " and " << b;
      }
    }
  }
}

TEST(SplitLine, BytesAboveAsciiAndEmptyFieldsAtTheEndsAreKept) {
  const std::string line = std::string(",\xAD\xB7,") + std::string(17, '\xA5') + ",,";
  EXPECT_EQ(fieldsOf(line), cutAtCommas(line));
  EXPECT_EQ(fieldsOf(line).size(), 5u);
}

// A seat's pong lists over several records, and the pongs each record adds, by tile.
struct PongListsCase {
  const char* name;
  std::vector<std::string> lists;
  std::vector<std::vector<std::string>> added;
};
// A failing case prints its name, not its bytes.
void PrintTo(const PongListsCase& c, std::ostream* out) { *out << c.name; }

class MeldListsThatChange : public ::testing::TestWithParam<PongListsCase> {};

TEST_P(MeldListsThatChange, AddOnlyWhatIsNewAsAMultiset) {
  const PongListsCase& c = GetParam();
  ASSERT_EQ(c.lists.size(), c.added.size());
  Player p;
  std::vector<std::string> row;
  for (std::size_t r = 0; r < c.lists.size(); ++r) {
    EXPECT_TRUE(p.setDoor("", c.lists[r], "", "").empty()) << "record " << r;
    for (const std::string& tile : c.added[r]) row.insert(row.end(), {tile, tile, tile, "|"});
    EXPECT_EQ(seat_names::door(p), row) << "record " << r << ": \"" << c.lists[r] << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Seat, MeldListsThatChange,
    ::testing::Values(
        // Entry 5 is tile 5A, 9 is 0B, 10 is 1B, 12 is 3B; in byte order 10 and 12 come
        // before 5.
        PongListsCase{"ReorderedAndRespacedAddsNothing",
                      {"5 9", "9 5 ", "  9  5", "5 9 "},
                      {{"5A", "0B"}, {}, {}, {}}},
        PongListsCase{"AStaleEntryThatMovesOnIsAddedEachTime",
                      {"5 12", "12 5 9", "5 12 10 ", "10 5 12"},
                      {{"3B", "5A"}, {"0B"}, {"1B"}, {}}},
        PongListsCase{"ARepeatedEntryIsNewOnceMoreEachTimeItIsListedOnceMore",
                      {"5", "5 5", " 5", "5 5 5"},
                      {{"5A"}, {"5A"}, {}, {"5A", "5A"}}},
        PongListsCase{"NewEntriesComeInByteOrderWhateverTheirOrderInTheList",
                      {"9", "12 10 9 5"},
                      {{"0B"}, {"1B", "3B", "5A"}}},
        PongListsCase{"AnEmptiedListMakesEveryEntryNewAgain",
                      {"5 9", "", "9 5"},
                      {{"5A", "0B"}, {}, {"5A", "0B"}}}),
    [](const ::testing::TestParamInfo<PongListsCase>& info) { return std::string(info.param.name); });

TEST(MeldListEntries, ThatNameNoTileAreReportedInByteOrderWithHighBytesLast) {
  Player p;
  // Byte order as unsigned bytes: 'Z' (0x5A), 'z' (0x7A), then a Big5 byte (0xA5).
  const Player::Problems problems = p.setDoor("", "\xA5x z Z", "", "");
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("\"Z\""), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("\"z\""), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("\"\xA5x\""), std::string::npos) << problems[2];
  EXPECT_TRUE(p.melds.empty());
}

std::string times(std::string_view entry, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    out += entry;
  }
  return out;
}

std::size_t melds(const Player& p) { return p.melds.size(); }

TEST(MeldRowBound, AnAddedKongMakesRoomForOneMoreMeld) {
  constexpr std::size_t bound = Player::kMaxEntries;
  Player p;
  // A full row: bound - 1 pongs of tile 5 and the kong of tile 5, which the added kong
  // then merges into the first pong.
  const std::string pongs = times("5", bound - 1);
  ASSERT_TRUE(p.setDoor("", pongs, "5", "").empty());
  ASSERT_EQ(melds(p), bound);
  Player::DiscardRef latest;
  EXPECT_TRUE(p.setState(words::kAddedKong, "5A", latest).empty());
  ASSERT_EQ(melds(p), bound - 1);
  // One new pong fits; a chow after it does not.
  EXPECT_TRUE(p.setDoor("", pongs + " 9", "5", "").empty());
  EXPECT_EQ(melds(p), bound);
  const Player::Problems problems = p.setDoor("0", pongs + " 9", "5", "");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("1 new meld is not shown"), std::string::npos) << problems[0];
  EXPECT_EQ(melds(p), bound);
}

TEST(MeldRowBound, ANewHandStartsWithAnEmptyRow) {
  Player p;
  ASSERT_TRUE(p.setDoor(times("7", Player::kMaxEntries), "", "", "").empty());
  p.init("1A", "");
  EXPECT_TRUE(p.setDoor("", "9", "", "").empty());
  EXPECT_EQ(melds(p), 1u);
}

}  // namespace
