// How one seat draws itself: the seat frame, the wind marker, the hand and the tile
// just drawn, bonus tiles and melds, the action picture and the discards. Every call
// goes to the current canvas, so the same code paints the window, an offscreen
// picture, a test's recorder, or nothing at all.

#include <array>

#include "player/player.h"
#include "render/canvas.h"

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

}  // namespace

void Player::update() {
  Canvas& canvas = currentCanvas();
  if (canvas.drawsNothing()) {
    // Nothing to see, but the one-shot pictures are consumed as by any drawing.
    drawTileTexId = kNone;
    actionTexId = kNone;
    return;
  }

  canvas.setTexturing(true);
  canvas.pushMatrix();
  canvas.translate(8, 8);
  switch (position) {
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

  // The seat's wind marker; never turned, so the top seat's reads upside down.
  canvas.pushMatrix();
  canvas.translate(40.5, 32);
  canvas.bindTexture(tileTexId.lookup(tiles::windPictureName(wind)));
  canvas.scale(3);
  canvas.quad(kWindQuad);
  canvas.popMatrix();

  // The hand, its right end fixed at x 66.5, and the tile just drawn after it.
  canvas.pushMatrix();
  canvas.scale(3.5);
  canvas.translate(3, 0);
  if (hand.size() <= kHandRoom) {
    canvas.translate(static_cast<double>(kHandRoom - hand.size()), 0);
    renderHand();
  } else {
    // Start at the left end and shrink the row so that it ends where a full hand ends.
    canvas.pushMatrix();
    canvas.scale(static_cast<double>(kHandRoom) / static_cast<double>(hand.size()));
    renderHand();
    canvas.popMatrix();
    canvas.translate(static_cast<double>(kHandRoom), 0);
  }
  canvas.translate(1, 0);
  if (drawTileTexId != kNone) {
    renderTile(drawTileTexId);
    drawTileTexId = kNone;
  }
  canvas.popMatrix();

  renderDoor();
  renderAction();
  renderDiscardTiles();

  canvas.popMatrix();
  canvas.setTexturing(false);
}

void Player::renderHand() {
  Canvas& canvas = currentCanvas();
  for (const PictureId& id : hand) {
    renderTile(id);
    canvas.translate(1, 0);
  }
}

void Player::renderTile(const PictureId& id) {
  Canvas& canvas = currentCanvas();
  canvas.pushMatrix();
  canvas.bindTexture(id);
  canvas.quad(isReversed() ? kTileQuadReversed : kTileQuad);
  canvas.popMatrix();
}

void Player::renderDoor() {
  Canvas& canvas = currentCanvas();
  canvas.pushMatrix();
  canvas.translate(10, 10);
  canvas.scale(2);
  // Seat-frame x of the next tile's left end: a tile that starts past the view is not drawn.
  double x = 10;
  for (const PictureId& id : bonus) {
    if (x >= kViewFarX) break;
    renderTile(id);
    canvas.translate(1, 0);
    x += 2;
  }
  canvas.translate(1, 0);
  x += 2;
  canvas.scale(1.2);
  for (const PictureId& id : door) {
    if (id == kNone) {
      canvas.translate(0.3, 0);
      x += 0.72;
    } else {
      if (x >= kViewFarX) break;
      renderTile(id);
      canvas.translate(1, 0);
      x += 2.4;
    }
  }
  canvas.popMatrix();
}

void Player::renderAction() {
  Canvas& canvas = currentCanvas();
  canvas.pushMatrix();
  canvas.translate(22, -8);
  canvas.scale(3.5);
  if (actionTexId != kNone) {
    canvas.bindTexture(actionTexId);
    canvas.quad(isReversed() ? kActionQuadReversed : kActionQuad);
    actionTexId = kNone;
  }
  canvas.popMatrix();
}

void Player::renderDiscardTiles() {
  Canvas& canvas = currentCanvas();
  canvas.pushMatrix();
  canvas.translate(24, 24);
  canvas.scale(3);
  std::size_t count = 0;
  for (const Discard& discard : discardTiles) {
    if (count == kDiscardsPerRow * kDiscardRowsShown) break;
    if (discard.taken) continue;
    renderTile(discard.texId);
    ++count;
    if (count % kDiscardsPerRow == 0) {
      canvas.translate(-8, -2);
    } else {
      canvas.translate(1, 0);
    }
  }
  canvas.popMatrix();
}
