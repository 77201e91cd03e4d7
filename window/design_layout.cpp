#include "window/design_layout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMargins>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The seat labels keep to the strip between their seat's hand and the table's edge: the
// hands lie from 8 to 15 units in from each edge of the 100-unit view, so the strip is
// this many units deep. A label is moved into it, and its font made smaller when its
// text does not fit.
constexpr double kSeatStripUnits = 8.0;
// The room kept between a label and the tiles or the table's edge, in logical pixels.
constexpr int kSeatStripMargin = 1;

// The room of a seat label at `edge` (0 bottom, 1 right, 2 top, 3 left) of `table`,
// between the seat's hand and the edge.
QRect seatStripOf(const QRect& table, int edge) {
  const int deepX = static_cast<int>(std::floor(table.width() * kSeatStripUnits / 100.0)) - 2 * kSeatStripMargin;
  const int deepY = static_cast<int>(std::floor(table.height() * kSeatStripUnits / 100.0)) - 2 * kSeatStripMargin;
  const QRect inner = table.adjusted(kSeatStripMargin, kSeatStripMargin, -kSeatStripMargin, -kSeatStripMargin);
  switch (edge) {
    case 0: return QRect(inner.left(), inner.bottom() - deepY + 1, inner.width(), deepY);
    case 1: return QRect(inner.right() - deepX + 1, inner.top(), deepX, inner.height());
    case 2: return QRect(inner.left(), inner.top(), inner.width(), deepY);
    default: return QRect(inner.left(), inner.top(), deepX, inner.height());
  }
}

// What a plain-text label with no frame takes for its text in `font`, as its size hint.
QSize labelTextSize(const QLabel* label, const QFont& font) {
  const QRect text = QFontMetrics(font).boundingRect(QRect(0, 0, 8000, 8000), static_cast<int>(label->alignment()),
                                                     label->text());
  const QMargins margins = label->contentsMargins();
  return text.size() + QSize(margins.left() + margins.right() + 2 * label->margin(),
                             margins.top() + margins.bottom() + 2 * label->margin());
}

}  // namespace

int fromDesign(int designPixels) { return static_cast<int>(std::lround(designPixels * 2.0 / 3.0)); }

QRect designRect(int x, int y, int width, int height) {
  const int left = fromDesign(x);
  const int top = fromDesign(y);
  return QRect(left, top, fromDesign(x + width) - left, fromDesign(y + height) - top);
}

const QStringList& calibriFaces() {
  static const QStringList faces = {"Calibri", "Carlito", "WenQuanYi Micro Hei", "Noto Sans CJK TC"};
  return faces;
}

const QStringList& cambriaFaces() {
  static const QStringList faces = {"Cambria", "Caladea", "WenQuanYi Micro Hei", "Noto Sans CJK TC"};
  return faces;
}

QFont designFont(const QStringList& families, double points, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

DesignLayout::Placement* DesignLayout::find(const QWidget* control) {
  for (Placement& placement : placements_) {
    if (placement.control == control) return &placement;
  }
  return nullptr;
}

void DesignLayout::widen(const std::vector<QWidget*>& boxes, const std::vector<QWidget*>& after, int width) {
  int shift = 0;
  for (Placement& placement : placements_) {
    if (std::find(boxes.begin(), boxes.end(), placement.control) != boxes.end()) {
      placement.design.translate(shift, 0);
      const int extra = std::max(0, width - placement.design.width());
      placement.design.setWidth(placement.design.width() + extra);
      shift += extra;
    } else if (std::find(after.begin(), after.end(), placement.control) != after.end()) {
      placement.design.translate(shift, 0);
    }
  }
}

void DesignLayout::placeAll(const QRect& area, const QRect& table) const {
  for (const Placement& placement : placements_) place(placement, area, table);
}

double DesignLayout::scaleOf(const QRect& table) {
  const double scale = std::min(static_cast<double>(table.width()) / fromDesign(kDesignWidth),
                                static_cast<double>(table.height()) / fromDesign(kDesignHeight));
  // The design size itself keeps the design fonts exactly.
  return std::abs(scale - 1.0) < 0.002 ? 1.0 : std::max(scale, 0.1);
}

void DesignLayout::place(const Placement& placement, const QRect& tableArea, const QRect& tableRect) const {
  QWidget* control = placement.control;
  QRect design = placement.design;
  // The status labels keep to the table; the top row to the window below the banner.
  const QRect area = placement.onTable ? tableRect : tableArea;
  const double scale = placement.onTable ? scaleOf(tableRect) : 1.0;
  if (placement.onTable) {
    QFont font = placement.font;
    font.setPointSizeF(placement.font.pointSizeF() * scale);
    // A seat label's font is set once its text is known to fit (fitSeatLabel).
    if (control->font() != font && seatLabelEdge(control) < 0) control->setFont(font);
    design = QRect(static_cast<int>(std::lround(design.x() * scale)), static_cast<int>(std::lround(design.y() * scale)),
                   static_cast<int>(std::lround(design.width() * scale)),
                   static_cast<int>(std::lround(design.height() * scale)));
  }
  const int designWidth = static_cast<int>(std::lround(fromDesign(kDesignWidth) * scale));
  const int designHeight = static_cast<int>(std::lround(fromDesign(kDesignHeight) * scale));
  const int dx = area.width() - designWidth;
  const int dy = area.height() - designHeight;

  QSize size = design.size();
  if (placement.autoSize) {
    const QSize hint = control->sizeHint();
    // Labels fit their text; the button only grows.
    size = qobject_cast<QLabel*>(control) ? hint : size.expandedTo(hint);
  }
  const int edge = seatLabelEdge(control);
  if (edge >= 0) size = fitSeatLabel(static_cast<QLabel*>(control), edge, placement.font.pointSizeF() * scale, area);
  if (placement.dockTop) {
    control->setGeometry(area.left(), area.top(), area.width(), size.height());
    return;
  }

  // Along each axis: held by both edges, stretch; by one, keep the distance to it and
  // grow away from it; by none, move by half of the change of size.
  int left = design.left();
  const bool toLeft = placement.anchor & kLeft;
  const bool toRight = placement.anchor & kRight;
  if (toLeft && toRight) {
    size.setWidth(design.width() + dx);
  } else if (toRight) {
    left = design.left() + design.width() + dx - size.width();
  } else if (!toLeft) {
    left += dx / 2;
  }
  int top = design.top();
  const bool toTop = placement.anchor & kTop;
  const bool toBottom = placement.anchor & kBottom;
  if (toTop && toBottom) {
    size.setHeight(design.height() + dy);
  } else if (toBottom) {
    top = design.top() + design.height() + dy - size.height();
  } else if (!toTop) {
    top += dy / 2;
  }
  QRect placed(QPoint(area.left() + left, area.top() + top), size);
  if (edge >= 0) placed = seatStrip(area, edge, placed);
  control->setGeometry(placed);
}

int DesignLayout::seatLabelEdge(const QWidget* control) const {
  for (std::size_t edge = 0; edge < seatLabels_.size(); ++edge) {
    if (control == seatLabels_[edge]) return static_cast<int>(edge);
  }
  return -1;
}

QSize DesignLayout::fitSeatLabel(QLabel* label, int edge, double points, const QRect& table) {
  const QSize room = seatStripOf(table, edge).size();
  QFont font = label->font();
  // From the table's font size down, until the text fits its strip.
  double size = points;
  for (int tries = 0; tries < 12; ++tries) {
    font.setPointSizeF(size);
    const QSize text = labelTextSize(label, font);
    if ((text.width() <= room.width() && text.height() <= room.height()) || size <= 4) break;
    const double ratio = std::min(static_cast<double>(room.width()) / text.width(),
                                  static_cast<double>(room.height()) / text.height());
    size = std::max(4.0, size * std::min(0.95, ratio));
  }
  if (label->font() != font) label->setFont(font);
  return label->sizeHint();
}

QRect DesignLayout::seatStrip(const QRect& table, int edge, const QRect& placed) {
  const QRect strip = seatStripOf(table, edge);
  // Along its edge where the design puts it; across, held to the strip's outer side, so
  // that it still grows away from its edge and never into the hand.
  int left = std::clamp(placed.left(), strip.left(), std::max(strip.left(), strip.right() + 1 - placed.width()));
  int top = std::clamp(placed.top(), strip.top(), std::max(strip.top(), strip.bottom() + 1 - placed.height()));
  switch (edge) {
    case 0: top = strip.bottom() + 1 - placed.height(); break;
    case 1: left = strip.right() + 1 - placed.width(); break;
    case 2: top = strip.top(); break;
    default: left = strip.left(); break;
  }
  return QRect(QPoint(left, top), placed.size());
}

