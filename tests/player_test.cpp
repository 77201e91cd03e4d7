#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>

#include <functional>
#include <string>
#include <vector>

#include "player/player.h"
#include "render/canvas.h"
#include "render/recording_canvas.h"
#include "render/table_view.h"
#include "replay/subject.h"
#include "tiles/words.h"

namespace {

// Stand-in ids: picture i of the loading order has id i + 1.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tiles::fillWithStandIns(Player::tileTexId);
  }
  static tiles::PictureId id(std::string_view name) { return Player::tileTexId.find(name); }
  static std::vector<tiles::PictureId> ids(std::initializer_list<std::string_view> names) {
    std::vector<tiles::PictureId> out;
    for (auto n : names) out.push_back(n == "|" ? tiles::kNone : id(n));
    return out;
  }
};

TEST_F(PlayerTest, HandDrawAndDiscard) {
  Player p;
  p.init("0A 1A  2A", "0 3");
  EXPECT_EQ(p.hand, ids({"0A", "1A", "2A"}));
  EXPECT_EQ(p.bonus, ids({"0F", "3F"}));
  EXPECT_EQ(p.getBonusCnt(), 2);
  p.drawTile("5B");
  EXPECT_EQ(p.drawTileTexId, id("5B"));
  p.setState(words::kDiscard, "1A");
  ASSERT_EQ(p.discardTiles.size(), 1u);
  EXPECT_EQ(p.discardTiles[0].texId, id("1A"));
  EXPECT_FALSE(p.discardTiles[0].taken);
  // An unknown code is a picture id 0, never a failure; so is a picture's name that is
  // no tile code, in the hand, as the drawn tile and as a discard.
  p.setHand("0A ZZ");
  EXPECT_EQ(p.hand, (std::vector<tiles::PictureId>{id("0A"), 0}));
  for (const char* name : {"east", "hu", "back", "pon", "9A", "3D", "8F"}) {
    Player q;
    q.setHand(std::string(name) + " 1A " + name);
    EXPECT_EQ(q.hand, (std::vector<tiles::PictureId>{0, id("1A"), 0})) << name;
    q.drawTile(name);
    EXPECT_EQ(q.drawTileTexId, 0u) << name;
    q.setState(words::kDiscard, name);
    ASSERT_EQ(q.discardTiles.size(), 1u);
    EXPECT_EQ(q.discardTiles[0].texId, 0u) << name;
  }
}

TEST_F(PlayerTest, ClaimsTakeTheLatestDiscardAtTheTable) {
  Player a, b;
  a.setState(words::kDiscard, "3A");
  a.setState(words::kDiscard, "4A");
  b.setState(words::kPong, "4A");
  EXPECT_EQ(b.actionTexId, id("pon"));
  EXPECT_FALSE(a.discardTiles[0].taken);
  EXPECT_TRUE(a.discardTiles[1].taken);

  struct Case {
    std::string_view word;
    const char* picture;
    bool takes;
  };
  const Case cases[] = {
      {words::kChow, "chow", true},          {words::kKong, "gon", true},  {words::kAddedKong, "gon", false},
      {words::kConcealedKong, "gon", false}, {words::kWin, "hu", false},  {words::kSelfDrawnWin, "zimo", false},
  };
  for (const Case& c : cases) {
    Player owner, claimer;
    owner.setState(words::kDiscard, "1C");
    claimer.setState(c.word, "1C");
    EXPECT_EQ(claimer.actionTexId, id(c.picture)) << c.picture;
    EXPECT_EQ(owner.discardTiles[0].taken, c.takes) << c.picture;
  }
  // A word that only begins with a keyword, and an unknown word, change nothing.
  Player p;
  p.setState(std::string(words::kPong) + "x", "1C");
  p.setState("??", "1C");
  EXPECT_EQ(p.actionTexId, tiles::kNone);
  EXPECT_TRUE(p.discardTiles.empty());
}

TEST_F(PlayerTest, ClearForgetsTheLatestDiscardSoALaterClaimTakesNothing) {
  Player a, b;
  a.setState(words::kDiscard, "3A");
  a.clear();
  a.setState(words::kDiscard, "5A");
  b.clear();  // a new hand at another seat also forgets it
  b.setState(words::kChow, "5A");
  EXPECT_FALSE(a.discardTiles[0].taken);
}

TEST_F(PlayerTest, MeldsAreAddedOnlyWhenNew) {
  Player p;
  EXPECT_TRUE(p.setDoor("", "4", "", "").empty());
  EXPECT_EQ(p.door, ids({"4A", "4A", "4A", "|"}));
  // The same lists again add nothing; a chow then comes in front of the pong's row end.
  EXPECT_TRUE(p.setDoor("0", "4", "", "").empty());
  EXPECT_EQ(p.door, ids({"4A", "4A", "4A", "|", "0A", "1A", "2A", "|"}));

  Player k;
  k.setDoor("", "", "31", "27");
  EXPECT_EQ(k.door, ids({"1E", "1E", "1E", "1E", "|", "back", "0D", "0D", "back", "|"}));

  // Chow codes: suit n / 21, lowest rank (n % 21) / 3, order n % 3.
  struct Case {
    const char* code;
    std::initializer_list<std::string_view> tiles;
  };
  const Case chows[] = {{"0", {"0A", "1A", "2A"}}, {"1", {"0A", "2A", "1A"}}, {"2", {"1A", "0A", "2A"}},
                        {"53", {"4C", "3C", "5C"}}, {"20", {"7A", "6A", "8A"}}, {"125", {"7F", "6F", "8F"}}};
  for (const Case& c : chows) {
    Player q;
    q.setDoor(c.code, "", "", "");
    std::vector<tiles::PictureId> want;
    for (auto t : c.tiles) want.push_back(Player::tileTexId.lookup(t));
    want.push_back(tiles::kNone);
    EXPECT_EQ(q.door, want) << c.code;
  }
}

TEST_F(PlayerTest, MeldEntriesThatNameNoMeldAreReportedAndAddNothing) {
  Player p;
  const auto problems = p.setDoor("126 -1 x", "42 -3", "abc", "99999999999");
  EXPECT_EQ(problems.size(), 7u);
  EXPECT_TRUE(p.door.empty());
  // Good entries next to bad ones still count.
  Player q;
  EXPECT_EQ(q.setDoor("", "5 42", "", "").size(), 1u);
  EXPECT_EQ(q.door, ids({"5A", "5A", "5A", "|"}));
}

TEST_F(PlayerTest, AddedKongMergesIntoItsPong) {
  Player owner, p;
  p.setDoor("", "9", "", "");  // pong of 0B
  p.setDoor("1", "9", "", "");  // then a chow
  owner.setState(words::kDiscard, "0B");
  p.setDoor("1", "", "9", "");
  p.setState(words::kAddedKong, "0B");
  EXPECT_EQ(p.door, ids({"0B", "0B", "0B", "0B", "|", "0A", "2A", "1A", "|"}));
  EXPECT_EQ(p.actionTexId, id("gon"));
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

class ListsAreCutAtTheBound : public ::testing::TestWithParam<CutCase> {
 protected:
  void SetUp() override { tiles::fillWithStandIns(Player::tileTexId); }
};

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
  auto [problems, kept] = c.apply(p, repeated(c.entry, bound + 7));
  EXPECT_EQ(kept, bound);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(mentions(problems, "holds " + std::to_string(bound + 7))) << problems[0];
  EXPECT_TRUE(mentions(problems, "only the first " + std::to_string(bound))) << problems[0];
}

std::size_t groups(const Player& p) { return static_cast<std::size_t>(std::count(p.door.begin(), p.door.end(), tiles::kNone)); }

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
  EXPECT_EQ(p.door.size(), Player::kMaxEntries * 4);
}

TEST_F(PlayerTest, TheDiscardPileHoldsAtMostTheBoundAndAClaimThenTakesNothing) {
  Player owner, claimer;
  for (std::size_t i = 0; i < Player::kMaxEntries; ++i) EXPECT_TRUE(owner.setState(words::kDiscard, "2D").empty());
  const auto problems = owner.setState(words::kDiscard, "3D");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(mentions(problems, "not kept")) << problems[0];
  EXPECT_EQ(owner.discardTiles.size(), Player::kMaxEntries);
  EXPECT_TRUE(claimer.setState(words::kPong, "3D").empty());
  EXPECT_FALSE(owner.discardTiles.back().taken);
  // Said once a hand, not at every later discard.
  EXPECT_TRUE(owner.setState(words::kDiscard, "4D").empty());
  owner.clear();
  for (std::size_t i = 0; i < Player::kMaxEntries; ++i) owner.discardTile("2D");
  EXPECT_EQ(owner.discardTile("2D").size(), 1u);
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

class AddedKong : public ::testing::TestWithParam<AddedKongCase> {
 protected:
  void SetUp() override { tiles::fillWithStandIns(Player::tileTexId); }
  static std::vector<tiles::PictureId> ids(const std::vector<std::string_view>& names) {
    std::vector<tiles::PictureId> out;
    for (auto n : names) out.push_back(n == "|" ? tiles::kNone : Player::tileTexId.find(n));
    return out;
  }
};

TEST_P(AddedKong, MergesIntoItsPongOrKeepsTheMelds) {
  const AddedKongCase& c = GetParam();
  Player p;
  for (const auto& lists : c.before) p.setDoor(lists[0], lists[1], lists[2], lists[3]);
  p.setDoor(c.record[0], c.record[1], c.record[2], c.record[3]);
  EXPECT_EQ(p.door, ids(c.door));
  const auto problems = p.setState(words::kAddedKong, "0B");
  EXPECT_EQ(p.door, ids(c.merged));
  if (c.problem) {
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(mentions(problems, c.problem)) << problems[0];
  } else {
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  // The merge belongs to its record: a second added kong with no new kong changes nothing.
  const auto door = p.door;
  EXPECT_EQ(p.setState(words::kAddedKong, "0B").size(), 1u);
  EXPECT_EQ(p.door, door);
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
  EXPECT_EQ(s.players[0]->door, ids({"0B", "0B", "0B", "|"}));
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
    p.actionTexId = Player::tileTexId.lookup("pon");
    RecordingCanvas canvas;
    {
      ScopedCanvas scope(canvas);
      drawSeat(p, Player::tileTexId);
    }
    // The wind marker, the two hand tiles, the action picture.
    ASSERT_EQ(canvas.quads.size(), 4u);
    EXPECT_EQ(facing(canvas.quads[1]), c.hand);
    EXPECT_EQ(facing(canvas.quads[2]), c.hand);
    EXPECT_EQ(canvas.quads[3].texId, Player::tileTexId.lookup("pon"));
    EXPECT_EQ(facing(canvas.quads[3]), c.hand);
  }
}

}  // namespace
