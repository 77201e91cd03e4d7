#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "draw/canvas.h"
#include "draw/pictures.h"
#include "draw/recording_canvas.h"
#include "draw/table_view.h"
#include "replay/subject.h"
#include "seat_names.h"

namespace {

using Quad = RecordingCanvas::Quad;

class TableDraw : public ::testing::Test {
 protected:
  static pictures::Id id(std::string_view name) { return seat_names::standIns().find(name); }

  // Draws one seat and returns its quads.
  static std::vector<Quad> draw(Player& p) {
    RecordingCanvas canvas;
    {
      ScopedCanvas scope(canvas);
      drawSeat(p, seat_names::standIns());
    }
    EXPECT_EQ(canvas.depth(), 0u);
    EXPECT_EQ(canvas.underflows, 0);
    return canvas.quads;
  }
  static void expectBox(const Quad& q, double x0, double x1, double y0, double y1, const std::string& what) {
    EXPECT_NEAR(q.minX(), x0, 1e-9) << what;
    EXPECT_NEAR(q.maxX(), x1, 1e-9) << what;
    EXPECT_NEAR(q.minY(), y0, 1e-9) << what;
    EXPECT_NEAR(q.maxY(), y1, 1e-9) << what;
  }
  static void fill(Player& p) {
    p.init("0A 1A 2A 3A 4A 5A 6A 7A 8A 0B 1B 2B 3B 4B 5B 6B", "0");
    p.drawTile("7B");
    p.action = Player::Action::kPong;
    p.setDoor("", "9", "", "");
    Player::DiscardRef pile;
    for (int i = 0; i < 19; ++i) p.discardTile("1C", pile);
  }
  // Where the latest discard at the table lies, as the table keeps it.
  Player::DiscardRef latest;
};

TEST_F(TableDraw, BottomSeatLandsWhereTheTableIsLaidOut) {
  Player p;
  fill(p);
  const auto quads = draw(p);
  // wind, 16 hand tiles, drawn tile, 1 bonus, 3 meld tiles, action, 19 discards
  ASSERT_EQ(quads.size(), 1u + 16 + 1 + 1 + 3 + 1 + 19);
  expectBox(quads[0], 48.5, 51.5, 40, 43, "wind");
  EXPECT_EQ(quads[0].texId, id("east"));
  expectBox(quads[1], 18.5, 22, 8, 15, "first hand tile");
  expectBox(quads[16], 71, 74.5, 8, 15, "last hand tile");
  expectBox(quads[17], 78, 81.5, 8, 15, "drawn tile");
  EXPECT_EQ(quads[17].texId, id("7B"));
  expectBox(quads[18], 18, 20, 18, 22, "bonus tile");
  expectBox(quads[19], 22, 24.4, 18, 22.8, "first meld tile");
  expectBox(quads[22], 30, 37, 0, 7, "action");
  EXPECT_EQ(quads[22].texId, id("pon"));
  expectBox(quads[23], 32, 35, 32, 38, "first discard");
  expectBox(quads[31], 56, 59, 32, 38, "ninth discard");
  expectBox(quads[32], 32, 35, 26, 32, "tenth discard");
  expectBox(quads[41], 32, 35, 20, 26, "19th discard: third row");
  for (const Quad& q : quads) EXPECT_TRUE(q.textured);
  // Tile texture coordinates run with the quad for a seat that is not reversed.
  EXPECT_DOUBLE_EQ(quads[1].texCoords[2].x, 1);
  EXPECT_DOUBLE_EQ(quads[1].texCoords[2].y, 1);
  EXPECT_DOUBLE_EQ(quads[1].view[2].y, 15);
}

TEST_F(TableDraw, OneShotPicturesShowInEveryFrameUntilTheyAreCleared) {
  Player p;
  fill(p);
  const auto first = draw(p);
  EXPECT_EQ(p.drawn, tiles::Tile::fromCode("7B"));
  EXPECT_EQ(p.action, Player::Action::kPong);
  const auto second = draw(p);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].texId, first[i].texId) << i;
  // What the next step starts with: the drawn tile and the action picture are gone.
  p.clearOneShots();
  EXPECT_EQ(draw(p).size(), first.size() - 2);
}

TEST_F(TableDraw, SeatsAreTurnedAboutTheMiddle) {
  // The first hand tile at each position: the bottom one turned p quarter turns.
  struct Case {
    int position;
    double x0, x1, y0, y1;
  };
  const Case cases[] = {{0, 18.5, 22, 8, 15}, {1, 85, 92, 18.5, 22}, {2, 78, 81.5, 85, 92}, {3, 8, 15, 78, 81.5},
                        {9, 18.5, 22, 8, 15}};
  for (const Case& c : cases) {
    Player p;
    p.position = c.position;
    p.setHand("0A 1A 2A 3A 4A 5A 6A 7A 8A 0B 1B 2B 3B 4B 5B 6B");
    const auto quads = draw(p);
    ASSERT_EQ(quads.size(), 17u);
    expectBox(quads[1], c.x0, c.x1, c.y0, c.y1, "position " + std::to_string(c.position));
  }
}

TEST_F(TableDraw, TheTopSeatsTilesStandUprightButItsWindDoesNot) {
  Player p;
  p.position = 2;
  p.setHand("0A");
  p.action = Player::Action::kWin;
  const auto quads = draw(p);
  ASSERT_EQ(quads.size(), 3u);
  // Upright on screen: texture t = 1 (the picture's top) at the quad's top edge.
  auto topT = [](const Quad& q) {
    std::size_t top = 0;
    for (std::size_t i = 1; i < 4; ++i)
      if (q.view[i].y > q.view[top].y) top = i;
    return q.texCoords[top].y;
  };
  EXPECT_DOUBLE_EQ(topT(quads[1]), 1);  // hand tile
  EXPECT_DOUBLE_EQ(topT(quads[2]), 1);  // action picture
  EXPECT_DOUBLE_EQ(topT(quads[0]), 0);  // wind marker, upside down
}

TEST_F(TableDraw, HandKeepsItsRightEndAndALongHandStaysOnTheTable) {
  struct Case {
    int tiles;
    double firstLeft;
  };
  const Case cases[] = {{1, 71}, {13, 29}, {16, 18.5}};
  for (const Case& c : cases) {
    Player p;
    std::string hand;
    for (int i = 0; i < c.tiles; ++i) hand += "0A ";
    p.setHand(hand);
    const auto quads = draw(p);
    EXPECT_NEAR(quads[1].minX(), c.firstLeft, 1e-9) << c.tiles;
    EXPECT_NEAR(quads[c.tiles].maxX(), 74.5, 1e-9) << c.tiles;
  }
  // An empty hand with a drawn tile shows just that tile, at seat-frame x 70.
  Player e;
  e.drawTile("1A");
  const auto only = draw(e);
  ASSERT_EQ(only.size(), 2u);
  expectBox(only[1], 78, 81.5, 8, 15, "drawn tile of an empty hand");

  // 30 tiles: from the left end of a full hand to its right end, smaller, drawn tile in place.
  Player big;
  std::string hand;
  for (int i = 0; i < 30; ++i) hand += "0A ";
  big.setHand(hand);
  big.drawTile("1A");
  const auto quads = draw(big);
  ASSERT_EQ(quads.size(), 32u);
  EXPECT_NEAR(quads[1].minX(), 18.5, 1e-9);
  EXPECT_NEAR(quads[30].maxX(), 74.5, 1e-9);
  EXPECT_LT(quads[1].maxY(), 15);
  expectBox(quads[31], 78, 81.5, 8, 15, "drawn tile of a long hand");
}

TEST_F(TableDraw, TakenDiscardsLeaveNoGapAndMeldsAreSeparated) {
  Player p;
  p.discardTile("1A", latest);
  p.discardTile("2A", latest);
  p.discards[0].taken = true;
  p.discardTile("3A", latest);
  p.setDoor("", "0 1", "", "");
  const auto quads = draw(p);
  ASSERT_EQ(quads.size(), 1u + 6 + 2);
  // Melds: three tiles, a gap of 0.72, three tiles.
  expectBox(quads[1], 20, 22.4, 18, 22.8, "meld 1 tile 1");
  EXPECT_NEAR(quads[4].minX(), 20 + 3 * 2.4 + 0.72, 1e-9);
  EXPECT_EQ(quads[7].texId, id("2A"));
  expectBox(quads[7], 32, 35, 32, 38, "first visible discard");
  EXPECT_EQ(quads[8].texId, id("3A"));
}

// Whatever a seat holds, only what reaches into the view is drawn.
TEST_F(TableDraw, APileDrawsOnlyTheRowsThatReachTheView) {
  for (int position : {0, 1, 2, 3}) {
    Player p;
    p.position = position;
    for (int i = 0; i < 200; ++i) p.discardTile("1C", latest);
    p.discards[5].taken = true;  // a taken discard takes no room and is not counted
    const auto quads = draw(p);
    // The wind, then 7 rows of 9; the 7th row lies partly over the seat's edge.
    ASSERT_EQ(quads.size(), 1u + 7 * 9) << position;
    for (const Quad& q : quads) {
      EXPECT_TRUE(q.maxX() > 0 && q.minX() < 100 && q.maxY() > 0 && q.minY() < 100) << position;
    }
  }
  Player p;
  for (int i = 0; i < 200; ++i) p.discardTile("1C", latest);
  const auto quads = draw(p);
  expectBox(quads.back(), 56, 59, -4, 2, "last discard drawn: the 7th row's end");
}

TEST_F(TableDraw, BonusTilesAndMeldsPastTheFarSideAreNotDrawn) {
  struct Case {
    const char* name;
    int bonusTiles;
    const char* pongs;
    std::size_t bonusDrawn, meldTilesDrawn;
    double lastLeft;  // view x of the last tile drawn
  };
  const Case cases[] = {
      {"bonus row past the side", 60, "0 1", 41, 0, 98},
      {"meld row past the side", 30, "0 1 2 3", 30, 8, 80 + 7 * 2.4 + 2 * 0.72},
  };
  for (const Case& c : cases) {
    Player p;
    std::string bonus;
    for (int i = 0; i < c.bonusTiles; ++i) bonus += "3 ";
    p.setBonus(bonus);
    p.setDoor("", c.pongs, "", "");
    const auto quads = draw(p);
    ASSERT_EQ(quads.size(), 1 + c.bonusDrawn + c.meldTilesDrawn) << c.name;
    EXPECT_NEAR(quads.back().minX(), c.lastLeft, 1e-9) << c.name;
    for (const Quad& q : quads) EXPECT_LT(q.minX(), 100) << c.name;
  }
}

TEST_F(TableDraw, ANewSeatDrawsOnlyItsWind) {
  Subject s("t.csv", "");
  RecordingCanvas canvas;
  ScopedCanvas scope(canvas);
  drawTable(s, TableView{}, CueFacts{}, seat_names::standIns());
  ASSERT_EQ(canvas.quads.size(), 4u);
  for (const Quad& q : canvas.quads) {
    EXPECT_EQ(q.texId, id("east"));
    expectBox(q, 48.5, 51.5, 40, 43, "wind of a new seat");
  }
}

// A frame lays the table out afresh: what the frame before left on the canvas (a
// transform, unbalanced pushes) moves nothing of the next one.
TEST_F(TableDraw, EachFrameLaysTheTableOutAfreshWhateverTheLastOneLeft) {
  Player p;
  fill(p);
  RecordingCanvas canvas;
  ScopedCanvas scope(canvas);
  beginFrame(canvas);
  drawSeat(p, seat_names::standIns());
  const auto first = canvas.quads;
  ASSERT_FALSE(first.empty());

  canvas.pushMatrix();
  canvas.translate(30, -12);
  canvas.rotate(90);
  canvas.scale(2);
  canvas.quads.clear();
  fill(p);
  beginFrame(canvas);
  drawSeat(p, seat_names::standIns());
  ASSERT_EQ(canvas.quads.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    expectBox(canvas.quads[i], first[i].minX(), first[i].maxX(), first[i].minY(), first[i].maxY(),
              "quad " + std::to_string(i));
  }
}

TEST_F(TableDraw, WithoutACanvasNothingIsDrawnAndTheSeatStaysAsItWas) {
  Player p;
  p.drawTile("1A");
  p.action = Player::Action::kPong;
  std::string before;
  p.appendReplayState(before);
  drawSeat(p, seat_names::standIns());
  std::string after;
  p.appendReplayState(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(p.drawn, tiles::Tile::fromCode("1A"));
  EXPECT_EQ(p.action, Player::Action::kPong);
}

}  // namespace
