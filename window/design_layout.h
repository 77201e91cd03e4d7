#pragma once
// The layout of the window's controls in design pixels: the form was designed on a
// 144-dpi screen at a client size of 876 x 844 design pixels, and each control keeps
// the place the design gives it as the window is resized: held to the edges it is
// anchored to, moved by half the change of size along a free axis. The status labels
// on the table keep to the table's rectangle instead, their fonts scaled with it, and
// the four seat labels keep to the strip between their hand and the table's edge.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <array>
#include <vector>

class QLabel;
class QWidget;

// Controls are placed in design pixels of a 144-dpi layout; one design pixel is two
// thirds of a logical pixel.
int fromDesign(int designPixels);
// The client size the layout was designed for, in design pixels.
inline constexpr int kDesignWidth = 876;
inline constexpr int kDesignHeight = 844;
// A rectangle of the design, in logical pixels: its edges are rounded, not its size.
QRect designRect(int x, int y, int width, int height);
// Latin text in the designed faces (or their metric twins), Chinese in a CJK face.
const QStringList& calibriFaces();
const QStringList& cambriaFaces();
QFont designFont(const QStringList& families, double points, bool bold = false);

class DesignLayout {
 public:
  // Which edges of the window a control keeps its distance to; along a free axis it
  // moves by half of the window's change of size.
  enum Anchor : unsigned { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };
  struct Placement {
    QWidget* control;
    QRect design;     // logical pixels, at the design client size
    unsigned anchor;  // Anchor bits
    bool autoSize;    // sizes itself to its contents; grows away from its anchored edges
    bool dockTop;     // spans the window's width at the top
    bool onTable;     // kept to the table's rectangle, its font scaled with the table
    QFont font;       // the font at the design size
  };

  void add(const Placement& placement) { placements_.push_back(placement); }
  // The placement of `control`; nullptr when it has none.
  Placement* find(const QWidget* control);
  // The seat labels, bottom, right, top and left: placed in their strips.
  void setSeatLabels(const std::array<QLabel*, 4>& labels) { seatLabels_ = labels; }
  // Widens each of `boxes` to at least `width`; each of `boxes` and `after` moves right
  // by what the boxes placed before it grew.
  void widen(const std::vector<QWidget*>& boxes, const std::vector<QWidget*>& after, int width);

  // Places every control: the top row in `area` (below the menu bar and the banner,
  // between the docks), the status labels in `table`.
  void placeAll(const QRect& area, const QRect& table) const;
  // The font scale of a table drawn in `table`: the smaller of its width and height
  // ratios to the design size.
  static double scaleOf(const QRect& table);

 private:
  void place(const Placement& placement, const QRect& area, const QRect& table) const;
  // The edge a control is the label of (0 bottom to 3 left), else -1.
  int seatLabelEdge(const QWidget* control) const;
  // A seat label's font at most `points`, smaller when its text does not fit the strip
  // between its seat's hand and the edge of `table`, and the size it then takes; and
  // `placed` moved into that strip.
  static QSize fitSeatLabel(QLabel* label, int edge, double points, const QRect& table);
  static QRect seatStrip(const QRect& table, int edge, const QRect& placed);

  std::vector<Placement> placements_;
  std::array<QLabel*, 4> seatLabels_{};
};
