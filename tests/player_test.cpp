#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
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
  // An unknown code is a picture id 0, never a failure.
  p.setHand("0A ZZ");
  EXPECT_EQ(p.hand, (std::vector<tiles::PictureId>{id("0A"), 0}));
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
      {words::kChow, "chow", true},          {words::kKong, "gon", true},  {words::kAddedKong, "gon", true},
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

TEST_F(PlayerTest, ReversedOnlyAtTheTop) {
  Player p;
  for (int position : {0, 1, 3, 7, -1}) {
    p.position = position;
    EXPECT_FALSE(p.isReversed()) << position;
  }
  p.position = 2;
  EXPECT_TRUE(p.isReversed());
}

}  // namespace
