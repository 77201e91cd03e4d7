// The table's cues and the point of view: the facts the cues show, read from the engine
// step by step, and where each cue and each turned seat lands in the picture.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "player/player.h"
#include "draw/canvas.h"
#include "draw/cue_facts.h"
#include "draw/pictures.h"
#include "draw/recording_canvas.h"
#include "draw/table_view.h"
#include "replay/subject.h"
#include "seat_names.h"
#include "tests/fixture_logs.h"

namespace {

using Quad = RecordingCanvas::Quad;

std::string logText() { return cuesLog("\n"); }

class Cues : public ::testing::Test {
 protected:
  static pictures::Id id(std::string_view name) { return seat_names::standIns().find(name); }

  // A replay of the fixture, its summary lines kept out of the test's output.
  struct Replay {
    std::ostringstream summary;
    Subject subject{"cues.csv", logText(), [](const std::string&) {}};
    explicit Replay(int steps) {
      subject.setSummaryStream(summary);
      for (int i = 0; i < steps; ++i) subject.run();
    }
  };

  static std::vector<Quad> drawWith(Subject& s, const TableView& view, const CueFacts& facts) {
    RecordingCanvas canvas;
    {
      ScopedCanvas scope(canvas);
      drawTable(s, view, facts, seat_names::standIns());
    }
    EXPECT_EQ(canvas.depth(), 0u);
    EXPECT_EQ(canvas.underflows, 0);
    return canvas.quads;
  }
  static std::vector<Quad> untextured(const std::vector<Quad>& quads) {
    std::vector<Quad> out;
    for (const Quad& q : quads) {
      if (!q.textured) out.push_back(q);
    }
    return out;
  }
  static void expectBox(const Quad& q, double x0, double x1, double y0, double y1, const std::string& what) {
    EXPECT_NEAR(q.minX(), x0, 1e-9) << what;
    EXPECT_NEAR(q.maxX(), x1, 1e-9) << what;
    EXPECT_NEAR(q.minY(), y0, 1e-9) << what;
    EXPECT_NEAR(q.maxY(), y1, 1e-9) << what;
  }
  static bool sameQuads(const std::vector<Quad>& a, const std::vector<Quad>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].texId != b[i].texId || a[i].textured != b[i].textured || a[i].colour != b[i].colour) return false;
      for (std::size_t v = 0; v < 4; ++v) {
        if (a[i].view[v].x != b[i].view[v].x || a[i].view[v].y != b[i].view[v].y) return false;
        if (a[i].texCoords[v].x != b[i].texCoords[v].x || a[i].texCoords[v].y != b[i].texCoords[v].y) return false;
      }
    }
    return true;
  }
};

// ---- The facts, step by step ------------------------------------------------------

TEST_F(Cues, FactsFollowTheReplayStepByStep) {
  struct Case {
    const char* after;
    std::uint64_t line;  // the line the step read last
    int discardSeat;
    bool taken;
    int toAct;
    std::array<bool, 4> ready;
    bool over = false;  // the hand is over: a win read, or its last step
    int winner = -1;    // the seat whose winning tile is known, on seat 3's 4A
  };
  const Case cases[] = {
      {"seat 0 draws", 6, -1, false, 0, {}},
      {"seat 0 discards: the next seat is to act", 7, 0, false, 1, {}},
      {"seat 0 declares ready", 8, 0, false, 1, {true, false, false, false}},
      {"seat 1 draws", 9, 0, false, 1, {true, false, false, false}},
      {"seat 1 discards", 10, 1, false, 2, {true, false, false, false}},
      {"seat 3 pongs out of turn", 11, 1, true, 3, {true, false, false, false}},
      {"seat 3 discards: play goes on from seat 3", 12, 3, false, 0, {true, false, false, false}},
      {"seat 0 wins: nobody is to act", 13, 3, false, -1, {true, false, false, false}, true, 0},
      {"the hand is scored", 15, 3, false, -1, {true, false, false, false}, true, 0},
      {"the next hand starts afresh", 21, -1, false, 2, {}},
      {"seat 2 at the bottom discards: the seat at the right is to act", 22, 2, false, 3, {}},
      {"the last hand is scored", 23, 2, false, -1, {}, true},
  };
  Replay replay(0);
  Subject& s = replay.subject;
  CueTracker tracker;  // read step by step, as the window reads it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    ASSERT_TRUE(s.run());
    const CueFacts facts = tracker.facts(s);
    EXPECT_EQ(facts.lastDiscardSeat, c.discardSeat);
    if (c.discardSeat >= 0) {
      EXPECT_EQ(facts.lastDiscardTaken, c.taken);
    }
    EXPECT_EQ(facts.seatToAct, c.toAct);
    EXPECT_EQ(facts.ready, c.ready);
    EXPECT_EQ(facts.handOver, c.over);
    for (int seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(facts.winningTile[static_cast<std::size_t>(seat)],
                seat == c.winner ? tiles::Tile::fromCode("4A") : tiles::Tile::none())
          << "seat " << seat;
    }
    // Read afresh, the same facts.
    const CueFacts fresh = cueFacts(s);
    EXPECT_EQ(fresh.ready, c.ready);
    EXPECT_EQ(fresh.seatToAct, c.toAct);
    EXPECT_EQ(fresh.handOver, c.over);
    EXPECT_EQ(fresh.winningTile, facts.winningTile);
    const ReadLine read = lastReadLine(s);
    EXPECT_EQ(read.number, c.line);
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.text, kCuesLines[c.line - 1]);
  }
  // Used up: the final table, nobody to act.
  EXPECT_FALSE(s.run());
  EXPECT_EQ(tracker.facts(s).seatToAct, -1);
}

// A step back, a jump or another hand undoes ready declarations read before.
TEST_F(Cues, ReadyDeclarationsGoWithTheStepsThatReadThem) {
  Replay replay(4);  // seat 0 declared ready at step 3
  Subject& s = replay.subject;
  CueTracker tracker;
  EXPECT_TRUE(tracker.facts(s).ready[0]);
  s.stepBack();
  s.stepBack();  // back to seat 0's discard, before the declaration
  EXPECT_FALSE(tracker.facts(s).ready[0]);
  s.run();
  EXPECT_TRUE(tracker.facts(s).ready[0]);
  s.setRound(1);
  EXPECT_FALSE(tracker.facts(s).ready[0]);
  s.setRound(0);
  s.goToHandEnd();
  EXPECT_TRUE(tracker.facts(s).ready[0]);
}

TEST_F(Cues, BeforeAnyStepThereIsNothingToShow) {
  Replay replay(0);
  const CueFacts facts = cueFacts(replay.subject);
  EXPECT_EQ(facts.lastDiscardSeat, -1);
  EXPECT_EQ(facts.seatToAct, -1);
  EXPECT_EQ(facts.ready, (std::array<bool, 4>{}));
  EXPECT_EQ(lastReadLine(replay.subject).number, 0u);
  Subject empty("empty.csv", "");
  EXPECT_EQ(cueFacts(empty).seatToAct, -1);
  EXPECT_FALSE(lastReadLine(empty).found);
}

// ---- The pictures -------------------------------------------------------------------

// The default view draws exactly what each seat alone draws, whatever the facts.
TEST_F(Cues, TheDefaultViewDrawsTheTableAsBefore) {
  for (int steps : {1, 2, 6, 10}) {
    SCOPED_TRACE(steps);
    Replay plain(steps);
    Replay viewed(steps);
    RecordingCanvas canvas;
    {
      ScopedCanvas scope(canvas);
      for (const auto& player : plain.subject.players) drawSeat(*player, seat_names::standIns());
    }
    EXPECT_TRUE(sameQuads(drawWith(viewed.subject, TableView{}, cueFacts(viewed.subject)), canvas.quads));
  }
}

TEST_F(Cues, EachCueDrawsOneMarkWhereItBelongs) {
  struct Case {
    const char* name;
    int steps;
    TableView view;
    double x0, x1, y0, y1;  // the cue's quad in view coordinates
    double alpha;           // of the cue's colour
  };
  TableView last;
  last.lastDiscard = true;
  TableView toAct;
  toAct.seatToAct = true;
  TableView ready;
  ready.readySeats = true;
  const Case cases[] = {
      // Seat 0's discard at the bottom: the first place of its pile.
      {"last discard", 2, last, 32, 35, 32, 38, 0.45},
      // Seat 1, at the right, is to act: a square the right seat's wind marker sits in.
      {"seat to act", 2, toAct, 56, 61, 47.5, 52.5, 1},
      // Seat 0 declared ready: a strip as tall as its hand just left of its first tile
      // (three tiles from x 64), where it reads as a mark on that seat.
      {"ready seat", 3, ready, 64 - 0.55 * 3.5, 64 - 0.2 * 3.5, 8, 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replay replay(c.steps);
    const auto quads = drawWith(replay.subject, c.view, cueFacts(replay.subject));
    const auto marks = untextured(quads);
    ASSERT_EQ(marks.size(), 1u);
    expectBox(marks[0], c.x0, c.x1, c.y0, c.y1, c.name);
    EXPECT_DOUBLE_EQ(marks[0].colour[3], c.alpha);
    // Everything else is drawn as plain pictures.
    for (const Quad& q : quads) {
      if (q.textured) {
        EXPECT_EQ(q.colour, (std::array<double, 4>{1, 1, 1, 1}));
      }
    }
  }
}

// Hide Other Hands while the hand is played; once it is over every hand face up, and the
// winning tile's mark over the winner's tile (seat 0's last, 4A, from x 71 to 74.5).
TEST_F(Cues, AHandOverShowsEveryHandAndMarksTheTileWonOn) {
  TableView view;
  view.hideOtherHands = true;
  view.winningTile = true;
  const pictures::Id back = id("back");
  for (const auto& [steps, over] : {std::pair{7, false}, std::pair{8, true}, std::pair{9, true}}) {
    SCOPED_TRACE(steps);
    Replay replay(steps);
    const auto quads = drawWith(replay.subject, view, cueFacts(replay.subject));
    int backs = 0;
    for (const Quad& q : quads) backs += q.textured && q.texId == back ? 1 : 0;
    EXPECT_EQ(backs > 0, !over);
    const auto marks = untextured(quads);
    // Seat 3's discard is tinted as the last one before the win; the win's mark after.
    std::vector<Quad> winning;
    for (const Quad& q : marks) {
      if (q.colour[0] > 0.8 && q.colour[1] < 0.1) winning.push_back(q);
    }
    ASSERT_EQ(winning.size(), over ? 1u : 0u);
    if (over) {
      expectBox(winning[0], 71, 74.5, 8, 15, "winning tile");
      EXPECT_DOUBLE_EQ(winning[0].colour[3], 0.45);
    }
  }
}

TEST_F(Cues, AClaimedDiscardIsNotTintedAndShowsFadedInItsPlaceOnlyWhenAsked) {
  Replay replay(6);  // seat 3 has ponged seat 1's discard
  const CueFacts facts = cueFacts(replay.subject);
  TableView view;
  view.lastDiscard = true;
  EXPECT_TRUE(untextured(drawWith(replay.subject, view, facts)).empty());

  // Faded: seat 1's pile (at the right) keeps the claimed tile in its first place, pale.
  view.fadedClaims = true;
  const auto quads = drawWith(replay.subject, view, facts);
  std::vector<Quad> faded;
  for (const Quad& q : quads) {
    if (q.textured && q.colour[3] < 1) faded.push_back(q);
  }
  ASSERT_EQ(faded.size(), 1u);
  EXPECT_EQ(faded[0].texId, id("8A"));
  expectBox(faded[0], 62, 68, 32, 35, "claimed discard");
  EXPECT_DOUBLE_EQ(faded[0].colour[3], 0.35);
}

TEST_F(Cues, AFadedClaimTakesItsRoomAndMovesTheNextDiscard) {
  Subject s("t.csv", "");
  Player::DiscardRef latest;
  s.players[0]->discardTile("1A", latest);
  s.players[0]->discardTile("2A", latest);
  s.players[0]->discards[0].taken = true;
  struct Case {
    bool faded;
    double secondLeft;  // view x of 2A
  };
  for (const Case c : {Case{false, 32}, Case{true, 35}}) {
    TableView view;
    view.fadedClaims = c.faded;
    const auto quads = drawWith(s, view, CueFacts{});
    bool seen = false;
    for (const Quad& q : quads) {
      if (q.texId != id("2A")) continue;
      seen = true;
      EXPECT_NEAR(q.minX(), c.secondLeft, 1e-9) << c.faded;
    }
    EXPECT_TRUE(seen);
  }
}

// ---- Point of view ------------------------------------------------------------------

// Whichever seat is asked for is drawn at the bottom, the others turned with it: in the
// first hand seat s sits at table position s, in the second the seats are turned.
TEST_F(Cues, TheBottomSeatTurnsTheTable) {
  struct Case {
    const char* name;
    int steps;
    int bottomSeat;
    const char* bottomTile;  // the first tile of the hand drawn at the bottom
    const char* topTile;     // and of the one at the top, which reads upright
  };
  const Case cases[] = {
      {"as logged", 1, -1, "1A", "1C"},    {"seat 0", 1, 0, "1A", "1C"}, {"seat 1", 1, 1, "1B", "4A"},
      {"seat 2", 1, 2, "1C", "1A"},        {"seat 3", 1, 3, "4A", "1B"}, {"second hand, as logged", 10, -1, "1A", "1C"},
      {"second hand, seat 0", 10, 0, "1C", "1A"}, {"second hand, seat 2", 10, 2, "1A", "1C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replay replay(c.steps);
    TableView view;
    view.bottomSeat = c.bottomSeat;
    const auto quads = drawWith(replay.subject, view, CueFacts{});
    bool bottom = false;
    bool top = false;
    for (const Quad& q : quads) {
      // Hand tiles are 3.5 x 7 and lie 8 units in from their edge.
      const bool handTile = std::abs((q.maxX() - q.minX()) - 3.5) < 1e-9 && std::abs((q.maxY() - q.minY()) - 7) < 1e-9;
      if (handTile && std::abs(q.minY() - 8) < 1e-9 && q.texId == id(c.bottomTile)) bottom = true;
      if (handTile && std::abs(q.maxY() - 92) < 1e-9 && q.texId == id(c.topTile)) {
        top = true;
        // Upright: the picture's top (t = 1) at the quad's top edge.
        std::size_t highest = 0;
        for (std::size_t i = 1; i < 4; ++i) {
          if (q.view[i].y > q.view[highest].y) highest = i;
        }
        EXPECT_DOUBLE_EQ(q.texCoords[highest].y, 1);
      }
    }
    EXPECT_TRUE(bottom);
    EXPECT_TRUE(top);
    // A view only: the seats keep their table positions.
    EXPECT_EQ(replay.subject.getSeat(), (c.steps == 1 ? std::array<std::int32_t, 4>{0, 1, 2, 3}
                                                      : std::array<std::int32_t, 4>{2, 3, 0, 1}));
  }
}

TEST_F(Cues, HiddenHandsShowOnlyTheBottomSeatsTiles) {
  struct Case {
    const char* name;
    int bottomSeat;
    int shownSeat;
    std::size_t backs;  // the tiles drawn face down
  };
  // Seat 0 holds four tiles and the tile it drew, the others three; seat 1 a drawn tile.
  const Case cases[] = {{"as logged", -1, 0, 3 + 1 + 3 + 3}, {"seat 2 at the bottom", 2, 2, 4 + 1 + 3 + 1 + 3}};
  const char* const firstTiles[] = {"1A", "1B", "1C", "4A"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replay replay(1);
    replay.subject.players[1]->drawTile("8B");  // a drawn tile at another seat
    TableView view;
    view.bottomSeat = c.bottomSeat;
    view.hideOtherHands = true;
    const auto quads = drawWith(replay.subject, view, CueFacts{});
    std::size_t backs = 0;
    for (const Quad& q : quads) {
      if (q.texId == id("back")) ++backs;
      for (int seat = 0; seat < 4; ++seat) {
        if (q.texId == id(firstTiles[seat])) {
          EXPECT_EQ(seat, c.shownSeat) << firstTiles[seat];
        }
      }
      EXPECT_NE(q.texId, id("8B"));
    }
    EXPECT_EQ(backs, c.backs);
  }
}

TEST_F(Cues, DrawingAViewLeavesTheReplayAsItWas) {
  Replay replay(1);
  Player& seat0 = *replay.subject.players[0];
  ASSERT_FALSE(seat0.drawn.isNone());
  const std::string before = replay.subject.replayState();
  TableView view = TableView::defaultCues();
  view.bottomSeat = 2;
  view.hideOtherHands = true;
  // Without a canvas, and on one that records.
  drawTable(replay.subject, view, cueFacts(replay.subject), seat_names::standIns());
  RecordingCanvas canvas;
  {
    ScopedCanvas scope(canvas);
    drawTable(replay.subject, view, cueFacts(replay.subject), seat_names::standIns());
  }
  EXPECT_EQ(replay.subject.replayState(), before);
  EXPECT_FALSE(seat0.drawn.isNone());
}

}  // namespace
