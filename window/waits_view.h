#pragma once
// View > Show Waits: beside each seat's hand, at the table's corner after the hand's
// right end, the small pictures of the tiles that would complete it. A seat that waits
// on nothing shows nothing. The widget covers the table but takes only its boxes: the
// mouse and drops reach the table everywhere else.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tiles/tiles.h"

class QPainter;
class QPixmap;
class Subject;

// The 34 playing tiles' pictures, small, from the folders the table's pictures come
// from: the tile folder in use (View > Tiles...) first, then the default pictures. Read
// again when the tile folder changes. A picture that cannot be read is a null image;
// the views then write the tile's code instead.
class TilePictures {
 public:
  static TilePictures& shared();
  const QImage& picture(std::size_t kind);
  // Counts the times the pictures were read, so that a view can tell when to redraw.
  int generation();
  // Whether every picture could be read.
  bool complete();

 private:
  TilePictures() = default;
  void readIfChanged();

  bool read_ = false;
  std::string folder_;
  int generation_ = 0;
  std::array<QImage, tiles::kPlayingKinds> pictures_;
};

// Draws one tile in `box`: its picture, or its code in a frame without one.
void drawSmallTile(QPainter& painter, const QRect& box, std::size_t kind);
// One tile drawn so on white in a picture `width` x `height`; the code of a tile without
// a picture is written `fontPixels` high.
QPixmap smallTilePixmap(std::size_t kind, int width, int height, int fontPixels);

class WaitsView : public QWidget {
  Q_OBJECT

 public:
  // Give it the table's panel as parent; it stays hidden until shown.
  explicit WaitsView(QWidget* parent = nullptr);

  // The table's rectangle in the parent's coordinates; call it again when it moves.
  void placeIn(const QRect& table);
  // The seat drawn at the bottom (a seat number); outside 0 to 3 every seat sits where
  // the log places it. Moves the boxes at once.
  void setBottomSeat(int seat);
  // Only the bottom seat's waits, while the other seats' hands are drawn face down.
  void setOthersHidden(bool hidden);
  // Reads every seat's waits and where it sits from the engine's current table.
  void refresh(const Subject& subject);

  // By seat number: the waits found (catalogue indices), their codes as text ("-" for
  // none), and the box they are drawn in (empty when none is drawn), in this widget's
  // coordinates.
  const std::vector<std::size_t>& waits(int seat) const;
  QString waitsText(int seat) const;
  QRect box(int seat) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void layOut();
  // Where each seat is drawn, from the table positions of the last refresh.
  void findEdges();

  QRect table_;
  int bottomSeat_ = -1;
  bool othersHidden_ = false;
  std::array<std::vector<std::size_t>, 4> waits_;
  std::array<int, 4> positions_{0, 1, 2, 3};  // by seat number, at the last refresh
  std::array<int, 4> edges_{0, 1, 2, 3};  // by seat number: 0 bottom, 1 right, 2 top, 3 left
  std::array<QRect, 4> boxes_;
  std::array<int, 4> columns_{1, 1, 1, 1};  // tiles to a row in each box
  std::array<int, 4> tiles_{1, 1, 1, 1};    // a tile's width; twice that tall
};
