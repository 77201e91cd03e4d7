#include "window/waits_view.h"

#include <QFont>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/table_reading.h"
#include "draw/table_view.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "tiles/tiles.h"

namespace {

// A picture `name` from the folders the table takes it from; null when none holds it.
QImage readPicture(const std::string& tileFolder, std::string_view name) {
  std::vector<std::string> paths;
  if (!tileFolder.empty()) {
    paths.push_back(tileFolder + std::string(name) + ".png");
    for (const std::string& extension : TextureApp::tileFolderExtensions()) {
      paths.push_back(tileFolder + std::string(name) + extension);
    }
  }
  paths.push_back(TextureApp::pictureFolder().path + std::string(name) + ".png");
  for (const std::string& path : paths) {
    QImage image(QString::fromStdString(path));
    if (image.isNull()) continue;
    // Shown a few dozen pixels tall at most: keep them small.
    if (image.height() > 64) image = image.scaledToHeight(64, Qt::SmoothTransformation);
    return image;
  }
  return {};
}

}  // namespace

TilePictures& TilePictures::shared() {
  static TilePictures pictures;
  return pictures;
}

void TilePictures::readIfChanged() {
  const std::string& folder = TextureApp::tileFolder();
  if (read_ && folder == folder_) return;
  read_ = true;
  folder_ = folder;
  ++generation_;
  for (std::size_t kind = 0; kind < pictures_.size(); ++kind) pictures_[kind] = readPicture(folder_, tiles::kCodes[kind]);
}

const QImage& TilePictures::picture(std::size_t kind) {
  readIfChanged();
  return pictures_.at(kind);
}

int TilePictures::generation() {
  readIfChanged();
  return generation_;
}

bool TilePictures::complete() {
  readIfChanged();
  return std::none_of(pictures_.begin(), pictures_.end(), [](const QImage& image) { return image.isNull(); });
}

void drawSmallTile(QPainter& painter, const QRect& box, std::size_t kind) {
  const QImage& image = TilePictures::shared().picture(kind);
  if (!image.isNull()) {
    // Fitted into the box, its proportions kept, white beside it.
    painter.fillRect(box, Qt::white);
    const QSize size = image.size().scaled(box.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(box.center() - QPoint(size.width() / 2, size.height() / 2), size), image);
    return;
  }
  painter.setPen(Qt::black);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.drawText(box, Qt::AlignCenter, QString::fromLatin1(tiles::kCodes[kind].data(), 2));
}

QPixmap smallTilePixmap(std::size_t kind, int width, int height, int fontPixels) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font = painter.font();
  font.setPixelSize(fontPixels);
  painter.setFont(font);
  drawSmallTile(painter, pixmap.rect(), kind);
  return pixmap;
}

namespace {

// A seat's box in its own frame of the table's 100 x 100 view (the frame the drawing
// turns for each edge): after the drawn tile's place, from the hand row down to the
// seat's edge.
constexpr double kBoxLeft = 74.5, kBoxRight = 92, kBoxLow = -7, kBoxHigh = 7.5;

// A point of a seat's frame in the view (y up), for the edge the seat is drawn at.
QPointF toView(int edge, double x, double y) {
  switch (edge) {
    case 1:
      return {92 - y, x + 8};
    case 2:
      return {92 - x, 92 - y};
    case 3:
      return {y + 8, 92 - x};
    default:
      return {x + 8, y + 8};
  }
}

// The corner of a seat's room that touches both its hand's end and its hand row: top
// left for the bottom seat, bottom left for the right seat, bottom right for the top
// seat and top right for the left seat.
QPoint anchorCorner(int edge, const QRect& room) {
  switch (edge) {
    case 1:
      return room.bottomLeft();
    case 2:
      return room.bottomRight();
    case 3:
      return room.topRight();
    default:
      return room.topLeft();
  }
}

}  // namespace

WaitsView::WaitsView(QWidget* parent) : QWidget(parent) {
  setObjectName("waitsView");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void WaitsView::placeIn(const QRect& table) {
  table_ = table;
  setGeometry(table);
  layOut();
}

void WaitsView::setBottomSeat(int seat) {
  bottomSeat_ = seat;
  findEdges();
  layOut();
}

void WaitsView::setOthersHidden(bool hidden) {
  othersHidden_ = hidden;
  layOut();
}

void WaitsView::refresh(const Subject& subject) {
  waits_ = analysis::currentWaits(subject);
  for (std::size_t s = 0; s < positions_.size(); ++s) {
    positions_[s] = subject.players[s] ? subject.players[s]->position : static_cast<int>(s);
  }
  findEdges();
  layOut();
}

void WaitsView::findEdges() {
  const int bottom = bottomSeat_ >= 0 && bottomSeat_ <= 3 ? positions_[static_cast<std::size_t>(bottomSeat_)] : 0;
  for (std::size_t s = 0; s < edges_.size(); ++s) edges_[s] = shownEdge(positions_[s], bottom);
}

const std::vector<std::size_t>& WaitsView::waits(int seat) const { return waits_.at(static_cast<std::size_t>(seat)); }

QString WaitsView::waitsText(int seat) const {
  QStringList codes;
  for (const std::size_t kind : waits(seat)) codes << QString::fromLatin1(tiles::kCodes[kind].data(), 2);
  return codes.isEmpty() ? QStringLiteral("-") : codes.join(' ');
}

QRect WaitsView::box(int seat) const { return boxes_.at(static_cast<std::size_t>(seat)); }

void WaitsView::layOut() {
  const double w = table_.width() / 100.0;
  const double h = table_.height() / 100.0;
  for (std::size_t s = 0; s < boxes_.size(); ++s) {
    boxes_[s] = QRect();
    const std::size_t n = waits_[s].size();
    if (n == 0 || table_.isEmpty() || (othersHidden_ && edges_[s] != 0)) continue;
    const QPointF a = toView(edges_[s], kBoxLeft, kBoxLow);
    const QPointF b = toView(edges_[s], kBoxRight, kBoxHigh);
    const QRectF room(QPointF(std::min(a.x(), b.x()) * w, (100 - std::max(a.y(), b.y())) * h),
                      QPointF(std::max(a.x(), b.x()) * w, (100 - std::min(a.y(), b.y())) * h));
    // Tiles a little narrower than the hand's, twice as tall as wide, in as few rows
    // as the room takes; smaller when they would not fit.
    int tile = std::max(1, static_cast<int>(3 * w));
    int columns = 1;
    int rows = 1;
    for (; tile > 1; --tile) {
      columns = std::max(1, std::min(static_cast<int>(n), static_cast<int>(room.width()) / tile));
      rows = (static_cast<int>(n) + columns - 1) / columns;
      if (rows * 2 * tile <= static_cast<int>(room.height())) break;
    }
    const QSize used(columns * tile, rows * 2 * tile);
    // Against the hand's end and its row: the room's corner nearest to both.
    const QPoint corner = anchorCorner(edges_[s], room.toAlignedRect());
    const bool right = edges_[s] == 2 || edges_[s] == 3;
    const bool bottom = edges_[s] == 1 || edges_[s] == 2;
    boxes_[s] = QRect(QPoint(right ? corner.x() - used.width() + 1 : corner.x(),
                             bottom ? corner.y() - used.height() + 1 : corner.y()),
                      used);
    const int bestColumns = columns;
    columns_[s] = bestColumns;
    tiles_[s] = tile;
  }
  update();
}

void WaitsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font = painter.font();
  for (std::size_t s = 0; s < boxes_.size(); ++s) {
    const QRect& area = boxes_[s];
    if (area.isEmpty()) continue;
    painter.fillRect(area.adjusted(-2, -2, 2, 2), QColor(255, 255, 230, 220));
    painter.setPen(QColor(200, 120, 0));
    painter.drawRect(area.adjusted(-2, -2, 1, 1));
    const int tile = tiles_[s];
    font.setPixelSize(std::max(6, tile * 2 / 3));
    painter.setFont(font);
    for (std::size_t i = 0; i < waits_[s].size(); ++i) {
      const int column = static_cast<int>(i) % columns_[s];
      const int row = static_cast<int>(i) / columns_[s];
      drawSmallTile(painter, QRect(area.left() + column * tile, area.top() + row * 2 * tile, tile, 2 * tile),
                    waits_[s][i]);
    }
  }
}
