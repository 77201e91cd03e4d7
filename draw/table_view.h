#pragma once
// How the table is looked at: which seat sits at the bottom, whether the other seats'
// hands are hidden, and which cues are drawn over the table. A view changes only the
// picture: the seats' table positions and everything the engine reports stay as the
// log gives them.

#include <array>
#include <cstddef>
#include <cstdint>

#include <string_view>

#include "player/player.h"
#include "draw/pictures.h"
#include "tiles/tiles.h"

class Subject;

struct TableView {
  // The seat number drawn at the bottom edge, the table turned with it; -1 (or any
  // number outside 0 to 3) draws every seat at the table position the log gives it.
  int bottomSeat = -1;
  // The concealed hands and drawn tiles of all but the bottom seat drawn face down.
  bool hideOtherHands = false;
  // The latest discard at the table tinted while nobody has claimed it.
  bool lastDiscard = false;
  // A square behind the wind marker of the seat whose move comes next.
  bool seatToAct = false;
  // A claimed discard drawn pale in its place instead of being left out of the pile.
  bool fadedClaims = false;
  // A strip beside the hand of each seat that declared ready in this hand.
  bool readySeats = false;
  // Once the hand is over, the tile each winner won on tinted in its hand.
  bool winningTile = false;

  // The cues the window shows until told otherwise, and that --render --cues draws.
  static TableView defaultCues() {
    TableView view;
    view.lastDiscard = true;
    view.seatToAct = true;
    view.winningTile = true;
    return view;
  }
};

// What the cues show, read from the engine (draw/cue_facts.h finds them). Seats are
// seat numbers; -1 is none.
struct CueFacts {
  int lastDiscardSeat = -1;
  std::size_t lastDiscardIndex = 0;  // in that seat's discard pile
  bool lastDiscardTaken = false;
  int seatToAct = -1;
  std::array<bool, 4> ready{};
  // From the step that reads a win record (or a drawn hand's last step) until the next
  // hand starts: every hand is shown face up, whatever the view hides.
  bool handOver = false;
  // Per seat, the tile it won on (the win record's tile: the discard taken, or the tile
  // drawn); none for a seat that did not win.
  std::array<tiles::Tile, 4> winningTile{};
};

// The table position drawn at the bottom: that of the view's bottom seat, else 0.
int bottomPosition(const Subject& subject, const TableView& view);
// The edge (0 bottom, 1 right, 2 top, 3 left) at which table position `position` is
// drawn when table position `bottom` is at the bottom.
inline int shownEdge(int position, int bottom) {
  const int p = position >= 0 && position <= 3 ? position : 0;
  const int b = bottom >= 0 && bottom <= 3 ? bottom : 0;
  return (p - b + 4) % 4;
}

// Draws the four seats on the current canvas as `view` looks at them, with the cues it
// turns on, each picture by its id in `pictures`. A view of the replay: nothing it does
// is seen by the engine, so a position looks the same however often it is drawn.
void drawTable(const Subject& subject, const TableView& view, const CueFacts& facts,
               const pictures::Catalogue& pictures);
// The picture an action shows: "chow", "pon", "gon", "hu" or "zimo"; "-" for none.
std::string_view actionPictureName(Player::Action action);
// One seat alone, at its own table position and without cues.
void drawSeat(const Player& player, const pictures::Catalogue& pictures);
