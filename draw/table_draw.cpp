// How the table is drawn: for each seat the seat frame, the wind marker, the hand and
// the tile just drawn, bonus tiles and melds, the action picture and the discards. A
// view of the replay: it reads the seats and changes nothing. Every call goes to the
// current canvas, so the same code paints the window, an offscreen picture, a test's
// recorder, or nothing at all.

#include <array>
#include <cstdint>

#include "player/player.h"
#include "draw/canvas.h"
#include "draw/pictures.h"
#include "draw/table_view.h"
#include "replay/subject.h"

namespace {

// The hand row is laid out for 16 tiles; a longer hand is squeezed into the same room.
constexpr std::size_t kHandRoom = 16;

// The view in a seat's frame: the frame's origin lies 8 units in from the seat's edge and
// from the view's side, so x runs from -8 to 92 along the edge and the seat's own edge is
// at y -8. Rows that run past these are not drawn, so a hostile pile costs what fits.
constexpr double kViewFarX = 92;
constexpr double kViewNearY = -8;

// Discards go 9 to a row from (24, 24), each row 6 lower: row r covers y 24 - 6r to 30 - 6r.
constexpr std::size_t kDiscardsPerRow = 9;
constexpr std::size_t kDiscardRowsShown = 7;
static_assert(30 - 6.0 * (kDiscardRowsShown - 1) > kViewNearY && 30 - 6.0 * kDiscardRowsShown <= kViewNearY,
              "the last row shown is the last one that reaches into the view");

using Quad = std::array<Canvas::Vertex, 4>;

constexpr Quad kTileQuad{{{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 2, 1, 1}, {0, 2, 0, 1}}};
constexpr Quad kTileQuadReversed{{{1, 2, 0, 0}, {0, 2, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}}};
constexpr Quad kWindQuad{{{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}}};
constexpr Quad kActionQuad{{{0, 0, 0, 0}, {2, 0, 1, 0}, {2, 2, 1, 1}, {0, 2, 0, 1}}};
constexpr Quad kActionQuadReversed{{{2, 2, 0, 0}, {0, 2, 1, 0}, {0, 0, 1, 1}, {2, 0, 0, 1}}};

// How one seat is drawn: where it sits on screen and what is drawn over it. The plain
// look of a seat is its own table position with no cues.
struct SeatLook {
  int edge = 0;  // 0 bottom, 1 right, 2 top, 3 left
  bool hideHand = false;
  bool toAct = false;
  bool ready = false;
  bool fadeClaims = false;
  std::size_t highlight = SIZE_MAX;  // the index in the pile of the discard to tint
  tiles::Tile winning;  // the tile won on, tinted in the hand; none for no win
};

// The cues' colours: red, green, blue, alpha.
struct Colour {
  double r, g, b, a;
};
constexpr Colour kToActColour{0.13, 0.55, 0.13, 1};
constexpr Colour kReadyColour{0.85, 0.33, 0.10, 1};
constexpr Colour kHighlightColour{1.0, 0.78, 0.0, 0.45};
constexpr Colour kFadedColour{1, 1, 1, 0.35};
constexpr Colour kWinningColour{0.86, 0.08, 0.24, 0.45};

// The strip of a ready seat: this far left of its hand's first tile and this wide, in
// hand-tile units, as tall as the hand.
constexpr double kReadyGap = 0.2;
constexpr double kReadyWidth = 0.35;

// One untextured quad in the seat frame, from (x0, y0) to (x1, y1).
void fill(Canvas& canvas, Colour colour, double x0, double y0, double x1, double y1) {
  canvas.setTexturing(false);
  canvas.setColour(colour.r, colour.g, colour.b, colour.a);
  canvas.quad(Quad{{{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}}});
  canvas.setColour(1, 1, 1, 1);
  canvas.setTexturing(true);
}

// The ids of the pictures a drawing uses, read from the pictures table once a drawing.
// A tile that is no kind (unknown) is drawn with id 0: blank.
struct Pictures {
  explicit Pictures(const pictures::Catalogue& table) {
    for (std::size_t k = 0; k < tiles::kTileCount; ++k) faces[k] = table.find(tiles::kCodes[k]);
    back = table.find("back");
    for (std::size_t a = 1; a < actions.size(); ++a) {
      actions[a] = table.find(actionPictureName(static_cast<Player::Action>(a)));
    }
    for (std::size_t w = 0; w < winds.size(); ++w) winds[w] = table.find(pictures::windName(static_cast<std::int32_t>(w)));
  }
  pictures::Id of(tiles::Tile t) const { return t.isKind() ? faces[t.kind()] : 0; }

  std::array<pictures::Id, tiles::kTileCount> faces{};
  pictures::Id back = 0;
  std::array<pictures::Id, 6> actions{};
  std::array<pictures::Id, 4> winds{};
};

void tile(Canvas& canvas, pictures::Id id, bool reversed) {
  canvas.pushMatrix();
  canvas.bindTexture(id);
  canvas.quad(reversed ? kTileQuadReversed : kTileQuad);
  canvas.popMatrix();
}

// `marked`: the index of a tile to tint as the one won on; SIZE_MAX for none.
void drawHandTiles(Canvas& canvas, const Player& p, bool reversed, const Pictures& pictures, bool hide,
                   std::size_t marked = SIZE_MAX) {
  for (std::size_t i = 0; i < p.hand.size(); ++i) {
    tile(canvas, hide ? pictures.back : pictures.of(p.hand[i]), reversed);
    if (i == marked) fill(canvas, kWinningColour, 0, 0, 1, 2);
    canvas.translate(1, 0);
  }
}

// The last tile of the hand that is `winning`: the tile won on; SIZE_MAX when none is.
std::size_t winningIndex(const Player& p, tiles::Tile winning) {
  if (winning.isNone()) return SIZE_MAX;
  for (std::size_t i = p.hand.size(); i > 0; --i) {
    if (p.hand[i - 1] == winning) return i - 1;
  }
  return SIZE_MAX;
}

void drawDoor(Canvas& canvas, const Player& p, bool reversed, const Pictures& pictures) {
  canvas.pushMatrix();
  canvas.translate(10, 10);
  canvas.scale(2);
  // Seat-frame x of the next tile's left end: a tile that starts past the view is not drawn.
  double x = 10;
  for (const tiles::Tile t : p.bonus) {
    if (x >= kViewFarX) break;
    tile(canvas, pictures.of(t), reversed);
    canvas.translate(1, 0);
    x += 2;
  }
  canvas.translate(1, 0);
  x += 2;
  canvas.scale(1.2);
  for (const Player::Meld& meld : p.melds) {
    const std::size_t size = meld.size();
    for (std::size_t i = 0; i < size; ++i) {
      if (x >= kViewFarX) break;
      pictures::Id id = pictures.of(meld.face());
      if (meld.kind == Player::MeldKind::kChow) id = pictures.of(meld.tiles[i]);
      if (meld.kind == Player::MeldKind::kConcealedKong && (i == 0 || i + 1 == size)) id = pictures.back;
      tile(canvas, id, reversed);
      canvas.translate(1, 0);
      x += 2.4;
    }
    if (x >= kViewFarX) break;
    // The gap after each meld.
    canvas.translate(0.3, 0);
    x += 0.72;
  }
  canvas.popMatrix();
}

void drawAction(Canvas& canvas, const Player& p, bool reversed, const Pictures& pictures) {
  canvas.pushMatrix();
  canvas.translate(22, -8);
  canvas.scale(3.5);
  if (p.action != Player::Action::kNone) {
    canvas.bindTexture(pictures.actions[static_cast<std::size_t>(p.action)]);
    canvas.quad(reversed ? kActionQuadReversed : kActionQuad);
  }
  canvas.popMatrix();
}

void drawDiscards(Canvas& canvas, const Player& p, bool reversed, const SeatLook& look, const Pictures& pictures) {
  canvas.pushMatrix();
  canvas.translate(24, 24);
  canvas.scale(3);
  std::size_t count = 0;
  for (std::size_t i = 0; i < p.discards.size(); ++i) {
    const Player::Discard& discard = p.discards[i];
    if (count == kDiscardsPerRow * kDiscardRowsShown) break;
    if (discard.taken && !look.fadeClaims) continue;
    if (discard.taken) {
      canvas.setColour(kFadedColour.r, kFadedColour.g, kFadedColour.b, kFadedColour.a);
      tile(canvas, pictures.of(discard.tile), reversed);
      canvas.setColour(1, 1, 1, 1);
    } else {
      tile(canvas, pictures.of(discard.tile), reversed);
    }
    if (i == look.highlight && !discard.taken) fill(canvas, kHighlightColour, 0, 0, 1, 2);
    ++count;
    if (count % kDiscardsPerRow == 0) {
      canvas.translate(-8, -2);
    } else {
      canvas.translate(1, 0);
    }
  }
  canvas.popMatrix();
}

void drawSeat(const Player& p, const SeatLook& look, const Pictures& pictures) {
  Canvas& canvas = currentCanvas();
  if (canvas.drawsNothing()) return;
  const bool reversed = look.edge == 2;

  canvas.setTexturing(true);
  canvas.pushMatrix();
  canvas.translate(8, 8);
  switch (look.edge) {
    case 1:
      canvas.translate(0, -8);
      canvas.rotate(90);
      canvas.translate(8, -84);
      break;
    case 2:
      canvas.rotate(180);
      canvas.translate(-84, -84);
      break;
    case 3:
      canvas.translate(0, -8);
      canvas.rotate(-90);
      canvas.translate(-92, 0);
      break;
    default:
      break;
  }

  // The seat to act: a square the wind marker sits in.
  if (look.toAct) fill(canvas, kToActColour, 39.5, 31, 44.5, 36);

  // The seat's wind marker; never turned, so the top seat's reads upside down.
  canvas.pushMatrix();
  canvas.translate(40.5, 32);
  canvas.bindTexture(pictures.winds[static_cast<std::uint32_t>(p.wind) & 3u]);
  canvas.scale(3);
  canvas.quad(kWindQuad);
  canvas.popMatrix();

  // The hand, its right end fixed at x 66.5, and the tile just drawn after it.
  const std::size_t marked = winningIndex(p, look.winning);
  canvas.pushMatrix();
  canvas.scale(3.5);
  canvas.translate(3, 0);
  if (p.hand.size() <= kHandRoom) {
    canvas.translate(static_cast<double>(kHandRoom - p.hand.size()), 0);
    // Declared ready: a strip just left of the hand's first tile, a mark on the seat.
    if (look.ready) fill(canvas, kReadyColour, -kReadyGap - kReadyWidth, 0, -kReadyGap, 2);
    drawHandTiles(canvas, p, reversed, pictures, look.hideHand, marked);
  } else {
    if (look.ready) fill(canvas, kReadyColour, -kReadyGap - kReadyWidth, 0, -kReadyGap, 2);
    // Start at the left end and shrink the row so that it ends where a full hand ends.
    canvas.pushMatrix();
    canvas.scale(static_cast<double>(kHandRoom) / static_cast<double>(p.hand.size()));
    drawHandTiles(canvas, p, reversed, pictures, look.hideHand, marked);
    canvas.popMatrix();
    canvas.translate(static_cast<double>(kHandRoom), 0);
  }
  canvas.translate(1, 0);
  if (!p.drawn.isNone()) {
    tile(canvas, look.hideHand ? pictures.back : pictures.of(p.drawn), reversed);
    if (marked == SIZE_MAX && p.drawn == look.winning) fill(canvas, kWinningColour, 0, 0, 1, 2);
  }
  canvas.popMatrix();

  drawDoor(canvas, p, reversed, pictures);
  drawAction(canvas, p, reversed, pictures);
  drawDiscards(canvas, p, reversed, look, pictures);

  canvas.popMatrix();
  canvas.setTexturing(false);
}

}  // namespace

std::string_view actionPictureName(Player::Action action) {
  static constexpr std::array<std::string_view, 6> names = {"-", "chow", "pon", "gon", "hu", "zimo"};
  const auto index = static_cast<std::size_t>(action);
  return index < names.size() ? names[index] : names[0];
}

void drawSeat(const Player& player, const pictures::Catalogue& pictures) {
  SeatLook look;
  look.edge = shownEdge(player.position, 0);
  if (currentCanvas().drawsNothing()) return;
  drawSeat(player, look, Pictures(pictures));
}

int bottomPosition(const Subject& subject, const TableView& view) {
  if (view.bottomSeat < 0 || view.bottomSeat > 3) return 0;
  const std::int32_t position = subject.players[static_cast<std::size_t>(view.bottomSeat)]->position;
  return position >= 0 && position <= 3 ? position : 0;
}

void drawTable(const Subject& subject, const TableView& view, const CueFacts& facts,
               const pictures::Catalogue& table) {
  if (currentCanvas().drawsNothing()) return;
  const Pictures pictures(table);
  const int bottom = bottomPosition(subject, view);
  // Seat by seat, so that what overlaps overlaps the same way in every view.
  for (int seat = 0; seat < 4; ++seat) {
    const Player& p = *subject.players[static_cast<std::size_t>(seat)];
    SeatLook look;
    look.edge = shownEdge(p.position, bottom);
    // Once the hand is over, every hand is shown, as at a real table.
    look.hideHand = view.hideOtherHands && look.edge != 0 && !facts.handOver;
    if (view.winningTile && facts.handOver) look.winning = facts.winningTile[static_cast<std::size_t>(seat)];
    look.toAct = view.seatToAct && facts.seatToAct == seat;
    look.ready = view.readySeats && facts.ready[static_cast<std::size_t>(seat)];
    look.fadeClaims = view.fadedClaims;
    if (view.lastDiscard && facts.lastDiscardSeat == seat && !facts.lastDiscardTaken) {
      look.highlight = facts.lastDiscardIndex;
    }
    drawSeat(p, look, pictures);
  }
}
