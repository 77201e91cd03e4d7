#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>

#include <functional>
#include <string>
#include <vector>

#include "player/player.h"
#include "draw/canvas.h"
#include "draw/recording_canvas.h"
#include "draw/table_view.h"
#include "replay/subject.h"
#include "seat_names.h"
#include "tiles/words.h"

namespace {

using seat_names::door;
using seat_names::names;
using tiles::Tile;
using Action = Player::Action;

using seat_names::standIns;

class PlayerTest : public ::testing::Test {
 protected:
  static std::vector<std::string> ids(std::initializer_list<std::string_view> list) { return names(list); }
  // Where the latest discard at the table lies, as the table keeps it.
  Player::DiscardRef latest;
};

TEST_F(PlayerTest, HandDrawAndDiscard) {
  Player p;
  p.init("0A 1A  2A", "0 3");
  EXPECT_EQ(names(p.hand), ids({"0A", "1A", "2A"}));
  EXPECT_EQ(names(p.bonus), ids({"0F", "3F"}));
  EXPECT_EQ(p.getBonusCnt(), 2);
  p.drawTile("5B");
  EXPECT_EQ(p.drawn, Tile::fromCode("5B"));
  p.setState(words::kDiscard, "1A", latest);
  ASSERT_EQ(p.discards.size(), 1u);
  EXPECT_EQ(p.discards[0].tile, Tile::fromCode("1A"));
  EXPECT_FALSE(p.discards[0].taken);
  EXPECT_EQ(latest.owner, &p);
  // A new hand with the bonus list of the last one holds those bonus tiles again.
  p.init("1A", "0 3");
  EXPECT_EQ(names(p.bonus), ids({"0F", "3F"}));
  // An unknown code is an unknown tile, never a failure; so is a picture's name that is
  // no tile code, in the hand, as the drawn tile and as a discard.
  p.setHand("0A ZZ");
  EXPECT_EQ(names(p.hand), ids({"0A", "0"}));
  for (const char* name : {"east", "hu", "back", "pon", "9A", "3D", "8F"}) {
    Player q;
    q.setHand(std::string(name) + " 1A " + name);
    EXPECT_EQ(names(q.hand), ids({"0", "1A", "0"})) << name;
    q.drawTile(name);
    EXPECT_TRUE(q.drawn.isUnknown()) << name;
    q.setState(words::kDiscard, name, latest);
    ASSERT_EQ(q.discards.size(), 1u);
    EXPECT_TRUE(q.discards[0].tile.isUnknown()) << name;
  }
}

// The check reads a record's hand entries from the tiles the seat took in (the replay's
// way) or from the text (the audit's): both name the same entries, the kept ones only.
TEST_F(PlayerTest, CheckFindsTheSameHandEntriesFromTheSeatAsFromTheText) {
  std::string many;
  for (std::size_t i = 0; i < Player::kMaxEntries - 1; ++i) many += "1A ";
  struct Case {
    const char* what;
    std::string hand;
    std::vector<std::string> entries;  // the entries said to be no tile code
  };
  const Case cases[] = {
      {"codes alone", "0A 1A 2B 7F", {}},
      {"the empty hand", "", {}},
      {"a code of another shape in the middle", "0A ZZ 1A", {"ZZ"}},
      {"the last entry", "0A 1A 9A", {"9A"}},
      {"runs of spaces", "  0A   hu 1A  ", {"hu"}},
      {"long and short entries", "10A 1 1A A0", {"10A", "1", "A0"}},
      {"the last kept entry", many + "xx", {"xx"}},
      {"past the kept entries", many + "1A xx", {}},
  };
  for (const Case& c : cases) {
    const std::string line = "1,0," + std::string(words::kDraw) + ",1A," + c.hand + ",,,,,";
    const text::Fields record = text::splitAll(line, ',');
    std::vector<std::string> expected;
    for (const std::string& entry : c.entries) expected.push_back("hand holds \"" + entry + "\", which is no tile code");
    Player p;
    p.setHand(record[4]);
    EXPECT_EQ(p.recordCodeProblems(record, false), expected) << c.what;
    EXPECT_EQ(Player::codeProblems(record, false), expected) << c.what;
  }
}

TEST_F(PlayerTest, ClaimsTakeTheLatestDiscardAtTheTable) {
  Player a, b;
  a.setState(words::kDiscard, "3A", latest);
  a.setState(words::kDiscard, "4A", latest);
  b.setState(words::kPong, "4A", latest);
  EXPECT_EQ(b.action, Action::kPong);
  EXPECT_FALSE(a.discards[0].taken);
  EXPECT_TRUE(a.discards[1].taken);

  struct Case {
    std::string_view word;
    Action action;
    const char* picture;
    bool takes;
  };
  const Case cases[] = {
      {words::kChow, Action::kChow, "chow", true},
      {words::kKong, Action::kKong, "gon", true},
      {words::kAddedKong, Action::kKong, "gon", false},
      {words::kConcealedKong, Action::kKong, "gon", false},
      {words::kWin, Action::kWin, "hu", false},
      {words::kSelfDrawnWin, Action::kSelfDrawnWin, "zimo", false},
  };
  for (const Case& c : cases) {
    Player owner, claimer;
    Player::DiscardRef table;
    owner.setState(words::kDiscard, "1C", table);
    claimer.setState(c.word, "1C", table);
    EXPECT_EQ(claimer.action, c.action) << c.picture;
    EXPECT_EQ(actionPictureName(claimer.action), c.picture);
    EXPECT_EQ(owner.discards[0].taken, c.takes) << c.picture;
  }
  // A word that only begins with a keyword, and an unknown word, change nothing.
  Player p;
  p.setState(std::string(words::kPong) + "x", "1C", latest);
  p.setState("??", "1C", latest);
  EXPECT_EQ(p.action, Action::kNone);
  EXPECT_TRUE(p.discards.empty());
}

TEST_F(PlayerTest, AClaimWithNoLatestDiscardTakesNothing) {
  Player a, b;
  a.setState(words::kDiscard, "5A", latest);
  Player::DiscardRef none;
  b.setState(words::kChow, "5A", none);
  EXPECT_FALSE(a.discards[0].taken);
  EXPECT_EQ(b.action, Action::kChow);
}

// The table forgets the latest discard when a seat is set up for a hand, so that a claim
// before the hand's first discard takes nothing from the hand before.
TEST_F(PlayerTest, ASeatSetUpForgetsTheLatestDiscard) {
  const std::string seats = ",0,,,0A,,,,,\n,1,,,0A,,,,,\n,2,,,0A,,,,,\n,3,,,0A,,,,,\n";
  const std::string header = std::string(",") + std::string(words::kWind) + ",0,0,0\n";
  const std::string log = header + seats + "1,0," + std::string(words::kDiscard) + ",0A,,,,,,\nscore,0,0,0,0\n" +
                          header + seats + "1,1," + std::string(words::kPong) + ",0A,0A,,0,,,\nscore,0,0,0,0\n";
  Subject s("t.csv", log, [](const std::string&) {});
  ASSERT_TRUE(s.run());  // the set-up and seat 0's discard
  EXPECT_EQ(s.latestDiscard().owner, s.players[0].get());
  ASSERT_TRUE(s.run());  // the score record
  ASSERT_TRUE(s.run());  // the next hand's set-up and its pong
  EXPECT_EQ(s.latestDiscard().owner, nullptr);
  EXPECT_EQ(s.players[1]->action, Action::kPong);
  EXPECT_TRUE(s.players[0]->discards.empty());
}

TEST_F(PlayerTest, MeldsAreAddedOnlyWhenNew) {
  Player p;
  EXPECT_TRUE(p.setDoor("", "4", "", "").empty());
  EXPECT_EQ(door(p), ids({"4A", "4A", "4A", "|"}));
  // The same lists again add nothing; a chow then comes in front of the pong's row end.
  EXPECT_TRUE(p.setDoor("0", "4", "", "").empty());
  EXPECT_EQ(door(p), ids({"4A", "4A", "4A", "|", "0A", "1A", "2A", "|"}));

  Player k;
  k.setDoor("", "", "31", "27");
  EXPECT_EQ(door(k), ids({"1E", "1E", "1E", "1E", "|", "back", "0D", "0D", "back", "|"}));

  // Chow codes: suit n / 21, lowest rank (n % 21) / 3, order n % 3.
  struct Case {
    const char* code;
    std::initializer_list<std::string_view> tiles;
  };
  const Case chows[] = {{"0", {"0A", "1A", "2A"}}, {"1", {"0A", "2A", "1A"}}, {"2", {"1A", "0A", "2A"}},
                        {"53", {"4C", "3C", "5C"}}, {"20", {"7A", "6A", "8A"}}, {"125", {"7F", "6F", "0"}}};  // 8F is no tile
  for (const Case& c : chows) {
    Player q;
    q.setDoor(c.code, "", "", "");
    std::vector<std::string> want = names(c.tiles);
    want.push_back("|");
    EXPECT_EQ(door(q), want) << c.code;
  }
}

TEST_F(PlayerTest, MeldEntriesThatNameNoMeldAreReportedAndAddNothing) {
  Player p;
  const auto problems = p.setDoor("126 -1 x", "42 -3", "abc", "99999999999");
  EXPECT_EQ(problems.size(), 7u);
  EXPECT_TRUE(door(p).empty());
  // Good entries next to bad ones still count.
  Player q;
  EXPECT_EQ(q.setDoor("", "5 42", "", "").size(), 1u);
  EXPECT_EQ(door(q), ids({"5A", "5A", "5A", "|"}));
}

TEST_F(PlayerTest, AddedKongMergesIntoItsPong) {
  Player owner, p;
  p.setDoor("", "9", "", "");  // pong of 0B
  p.setDoor("1", "9", "", "");  // then a chow
  owner.setState(words::kDiscard, "0B", latest);
  p.setDoor("1", "", "9", "");
  p.setState(words::kAddedKong, "0B", latest);
  EXPECT_EQ(door(p), ids({"0B", "0B", "0B", "0B", "|", "0A", "2A", "1A", "|"}));
  EXPECT_EQ(p.action, Action::kKong);
  EXPECT_FALSE(owner.discards[0].taken);
}

// A list of n entries, each `entry`.
std::string repeated(std::string_view entry, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += entry;
    out += ' ';
  }
  return out;
}

bool mentions(const std::vector<std::string>& problems, std::string_view words) {
  for (const std::string& p : problems) {
    if (p.find(words) != std::string::npos) return true;
  }
  return false;
}

// Each list a record hands the seat is kept up to the bound, with one message when cut.
struct CutCase {
  const char* name;
  const char* entry;
  // Hands the seat a list; returns the messages and how many entries the seat kept.
  std::function<std::pair<Player::Problems, std::size_t>(Player&, const std::string&)> apply;
};
// A failing case prints its name, not its bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class ListsAreCutAtTheBound : public ::testing::TestWithParam<CutCase> {};

TEST_P(ListsAreCutAtTheBound, KeepsTheFirstEntriesAndSaysHowManyThereWere) {
  const CutCase& c = GetParam();
  constexpr std::size_t bound = Player::kMaxEntries;
  {
    Player p;
    auto [problems, kept] = c.apply(p, repeated(c.entry, bound));
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(kept, bound);
  }
  Player p;
  // The same list at the seat's next record is said to be cut again.
  for (int record = 0; record < 2; ++record) {
    auto [problems, kept] = c.apply(p, repeated(c.entry, bound + 7));
    EXPECT_EQ(kept, bound);
    ASSERT_EQ(problems.size(), 1u) << "record " << record;
    EXPECT_TRUE(mentions(problems, "holds " + std::to_string(bound + 7))) << problems[0];
    EXPECT_TRUE(mentions(problems, "only the first " + std::to_string(bound))) << problems[0];
  }
}

std::size_t groups(const Player& p) { return p.melds.size(); }

INSTANTIATE_TEST_SUITE_P(
    Seat, ListsAreCutAtTheBound,
    ::testing::Values(
        CutCase{"Hand", "3C", [](Player& p, const std::string& t) { auto m = p.setHand(t); return std::pair{m, p.hand.size()}; }},
        CutCase{"HandAtSetUp", "3C",
                [](Player& p, const std::string& t) { auto m = p.init(t, "1"); return std::pair{m, p.hand.size()}; }},
        CutCase{"Bonus", "4", [](Player& p, const std::string& t) { auto m = p.setBonus(t); return std::pair{m, p.bonus.size()}; }},
        CutCase{"Chows", "7",
                [](Player& p, const std::string& t) {
                  auto m = p.setDoor(t, "", "", "");
                  EXPECT_EQ(p.seenChows.size(), groups(p));
                  return std::pair{m, groups(p)};
                }},
        CutCase{"Pongs", "12",
                [](Player& p, const std::string& t) {
                  auto m = p.setDoor("", t, "", "");
                  EXPECT_EQ(p.seenPongs.size(), groups(p));
                  return std::pair{m, groups(p)};
                }},
        CutCase{"Kongs", "12", [](Player& p, const std::string& t) { auto m = p.setDoor("", "", t, ""); return std::pair{m, groups(p)}; }},
        CutCase{"ConcealedKongs", "12",
                [](Player& p, const std::string& t) { auto m = p.setDoor("", "", "", t); return std::pair{m, groups(p)}; }}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, ACutListReadsNothingBeyondTheBoundOnLaterRecords) {
  Player p;
  const std::string full = repeated("7", Player::kMaxEntries);
  EXPECT_TRUE(p.setDoor(full, "", "", "").empty());
  // The same list with more behind it: what is read is unchanged, so nothing is added.
  const auto problems = p.setDoor(full + "8 9", "", "", "");
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_EQ(groups(p), Player::kMaxEntries);
  EXPECT_EQ(p.seenChows.size(), Player::kMaxEntries);
}

TEST_F(PlayerTest, TheMeldRowHoldsAtMostTheBound) {
  Player p;
  EXPECT_TRUE(p.setDoor(repeated("7", Player::kMaxEntries), "", "", "").empty());
  // Every later record brings new melds; none of them fit.
  const auto problems = p.setDoor(repeated("7", Player::kMaxEntries), "5 6", "", "");
  EXPECT_EQ(groups(p), Player::kMaxEntries);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(mentions(problems, "2 new melds are not shown")) << problems[0];
  EXPECT_EQ(door(p).size(), Player::kMaxEntries * 4);
  EXPECT_EQ(p.melds.size(), Player::kMaxEntries);
}

TEST_F(PlayerTest, TheDiscardPileHoldsAtMostTheBoundAndAClaimThenTakesNothing) {
  Player owner, claimer;
  for (std::size_t i = 0; i < Player::kMaxEntries; ++i) EXPECT_TRUE(owner.setState(words::kDiscard, "2D", latest).empty());
  const auto problems = owner.setState(words::kDiscard, "3D", latest);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(mentions(problems, "not kept")) << problems[0];
  EXPECT_EQ(owner.discards.size(), Player::kMaxEntries);
  EXPECT_EQ(latest.owner, nullptr);
  EXPECT_TRUE(claimer.setState(words::kPong, "3D", latest).empty());
  EXPECT_FALSE(owner.discards.back().taken);
  // Said once a hand, not at every later discard.
  EXPECT_TRUE(owner.setState(words::kDiscard, "4D", latest).empty());
  owner.clear();
  for (std::size_t i = 0; i < Player::kMaxEntries; ++i) owner.discardTile("2D", latest);
  EXPECT_EQ(owner.discardTile("2D", latest).size(), 1u);
}

// An added kong merges only the kong its own record appended, and only into a pong of
// that tile; otherwise the row stays as it was and the record is reported.
struct AddedKongCase {
  const char* name;
  // Meld lists (chows, pongs, kongs, concealed kongs) of the records before the added kong.
  std::vector<std::array<const char*, 4>> before;
  std::array<const char*, 4> record;
  std::vector<std::string_view> door;  // before and after; "|" is a separator
  std::vector<std::string_view> merged;
  const char* problem;  // words of the message, or nullptr for none
};
// A failing case prints its name, not its bytes.
void PrintTo(const AddedKongCase& c, std::ostream* out) { *out << c.name; }

class AddedKong : public ::testing::TestWithParam<AddedKongCase> {
 protected:
  static std::vector<std::string> ids(const std::vector<std::string_view>& list) {
    return std::vector<std::string>(list.begin(), list.end());
  }
  Player::DiscardRef latest;
};

TEST_P(AddedKong, MergesIntoItsPongOrKeepsTheMelds) {
  const AddedKongCase& c = GetParam();
  Player p;
  for (const auto& lists : c.before) p.setDoor(lists[0], lists[1], lists[2], lists[3]);
  p.setDoor(c.record[0], c.record[1], c.record[2], c.record[3]);
  EXPECT_EQ(door(p), ids(c.door));
  const auto problems = p.setState(words::kAddedKong, "0B", latest);
  EXPECT_EQ(door(p), ids(c.merged));
  if (c.problem) {
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(mentions(problems, c.problem)) << problems[0];
  } else {
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  // The merge belongs to its record: a second added kong with no new kong changes nothing.
  const auto row = door(p);
  EXPECT_EQ(p.setState(words::kAddedKong, "0B", latest).size(), 1u);
  EXPECT_EQ(door(p), row);
}

INSTANTIATE_TEST_SUITE_P(
    Melds, AddedKong,
    ::testing::Values(
        AddedKongCase{"PongGrowsInPlace",
                      {{"", "9", "", ""}, {"1", "9", "", ""}},
                      {"1", "", "9", ""},
                      {"0B", "0B", "0B", "|", "0A", "2A", "1A", "|", "0B", "0B", "0B", "0B", "|"},
                      {"0B", "0B", "0B", "0B", "|", "0A", "2A", "1A", "|"},
                      nullptr},
        AddedKongCase{"KongListUnchanged",
                      {{"", "9", "9", ""}, {"1", "9", "9", ""}},
                      {"1", "9", "9", ""},
                      {"0B", "0B", "0B", "|", "0B", "0B", "0B", "0B", "|", "0A", "2A", "1A", "|"},
                      {"0B", "0B", "0B", "|", "0B", "0B", "0B", "0B", "|", "0A", "2A", "1A", "|"},
                      "adds no new kong"},
        AddedKongCase{"EmptyKongListAfterAChow",
                      {{"", "9", "", ""}},
                      {"1", "9", "", ""},
                      {"0B", "0B", "0B", "|", "0A", "2A", "1A", "|"},
                      {"0B", "0B", "0B", "|", "0A", "2A", "1A", "|"},
                      "adds no new kong"},
        AddedKongCase{"KongEntryThatNamesNoTile",
                      {{"", "9", "", ""}},
                      {"", "9", "42", ""},
                      {"0B", "0B", "0B", "|"},
                      {"0B", "0B", "0B", "|"},
                      "adds no new kong"},
        AddedKongCase{"ConcealedKongAppendedAfterIt",
                      {{"", "9", "", ""}},
                      {"", "9", "9", "27"},
                      {"0B", "0B", "0B", "|", "0B", "0B", "0B", "0B", "|", "back", "0D", "0D", "back", "|"},
                      {"0B", "0B", "0B", "0B", "|", "back", "0D", "0D", "back", "|"},
                      nullptr},
        AddedKongCase{"ChowHoldingTheTileComesFirst",
                      {{"21", "", "", ""}, {"21", "9", "", ""}},
                      {"21", "9", "9", ""},
                      {"0B", "1B", "2B", "|", "0B", "0B", "0B", "|", "0B", "0B", "0B", "0B", "|"},
                      {"0B", "1B", "2B", "|", "0B", "0B", "0B", "0B", "|"},
                      nullptr},
        AddedKongCase{"NoPongOfTheTile",
                      {{"", "10", "", ""}},
                      {"", "10", "9", ""},
                      {"1B", "1B", "1B", "|", "0B", "0B", "0B", "0B", "|"},
                      {"1B", "1B", "1B", "|", "0B", "0B", "0B", "0B", "|"},
                      "no pong"}),
    [](const ::testing::TestParamInfo<AddedKongCase>& info) { return std::string(info.param.name); });

// The replay reports what the seat could not apply, at the record's line.
TEST_F(PlayerTest, TheReplayReportsWhatTheSeatCutOrKept) {
  const std::string seats = ",0,,,0A,,,,,\n,1,,,0A,,,,,\n,2,,,0A,,,,,\n,3,,,0A,,,,,\n";
  const std::string log = std::string(",") + std::string(words::kWind) + ",0,0,0\n" + seats +
                          "1,0," + std::string(words::kPong) + ",0B,0A,,9,,,\n" +
                          "1,0," + std::string(words::kAddedKong) + ",0B,0A,,9,,,\n" +
                          "2,0," + std::string(words::kDiscard) + ",0A," + repeated("1A", Player::kMaxEntries + 1) +
                          ",,9,,,\nscore,0,0,0,0\n";
  std::vector<std::string> messages;
  Subject s("t.csv", log, [&](const std::string& m) { messages.push_back(m); });
  while (s.run()) {
  }
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("t.csv:7: added kong adds no new kong", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1].rfind("t.csv:8: hand holds 1025 tiles; only the first 1024 are kept", 0), 0u) << messages[1];
  EXPECT_EQ(door(*s.players[0]), ids({"0B", "0B", "0B", "|"}));
}

// Which way the top of a drawn picture points on the screen.
enum class Facing { kUp, kDown, kLeft, kRight };

Facing facing(const RecordingCanvas::Quad& q) {
  double dx = 0, dy = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const double sign = q.texCoords[i].y > 0.5 ? 1 : -1;
    dx += sign * q.view[i].x;
    dy += sign * q.view[i].y;
  }
  if (std::abs(dx) > std::abs(dy)) return dx > 0 ? Facing::kRight : Facing::kLeft;
  return dy > 0 ? Facing::kUp : Facing::kDown;
}

// Each seat's tiles and action picture face the player sitting there, except the top
// seat's: those are turned to read upright for the viewer, like the bottom seat's.
TEST_F(PlayerTest, TheTopSeatsPicturesReadUprightAndTheSideSeatsFaceTheirPlayers) {
  struct Case {
    std::int32_t position;
    Facing hand;
  };
  for (const Case& c : std::vector<Case>{{0, Facing::kUp}, {1, Facing::kLeft}, {2, Facing::kUp},
                                         {3, Facing::kRight}, {7, Facing::kUp}}) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    Player p;
    p.position = c.position;
    p.init("1A 2A", "");
    p.action = Action::kPong;
    RecordingCanvas canvas;
    {
      ScopedCanvas scope(canvas);
      drawSeat(p, standIns());
    }
    // The wind marker, the two hand tiles, the action picture.
    ASSERT_EQ(canvas.quads.size(), 4u);
    EXPECT_EQ(facing(canvas.quads[1]), c.hand);
    EXPECT_EQ(facing(canvas.quads[2]), c.hand);
    EXPECT_EQ(canvas.quads[3].texId, standIns().find("pon"));
    EXPECT_EQ(facing(canvas.quads[3]), c.hand);
  }
}

}  // namespace
