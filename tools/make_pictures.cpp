// Makes the viewer's 52 pictures: the 42 tile faces from the KDE mahjongg tileset, the tile
// back, the five action badges and the four wind markers, as RGB PNG files.
//
//   make_pictures [--tileset FILE] OUTDIR          write <name>.png for every picture
//   make_pictures --tileset FILE --out OUTDIR      the same, from any KDE mahjongg tileset
//   make_pictures --sheet INDIR SHEET.png [--zoom N]  check the 52 pictures of INDIR and
//                                                    put them on one sheet
//
// The viewer draws them opaque on a white table without mipmaps, so every picture is RGB
// (no alpha channel) and has a power-of-two size near the size it is shown at.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/pictures.h"
#include "tiles/tiles.h"

namespace {

constexpr int kTileW = 64, kTileH = 128;  // tiles are shown as quads 1 wide and 2 high
constexpr int kBadge = 128;               // action pictures: 2 x 2 tile widths
constexpr int kMarker = 64;               // wind markers: 1 x 1

const char* const kDefaultTileset = "/usr/share/kmahjongglib/tilesets/default.svgz";
// The element of a KDE tileset that holds its tile body, on which the faces are drawn.
const char* const kTilesetBody = "TILE_1";
const char* const kFontFamily = "WenQuanYi Micro Hei";

const QColor kFace(0xFB, 0xF7, 0xEA);      // ivory tile face
const QColor kEdge(0x8A, 0x84, 0x74);      // outline of the face
const QColor kBackBody(0x1F, 0x6E, 0x4A);  // the green back layer of a tile
const QColor kBackLight(0x2F, 0x8C, 0x60);

struct TileFace {
  const char* code;     // tile code of the log
  const char* element;  // element id in the tileset
};

// Tile code to tileset element. The tileset numbers its winds 北 南 東 西 and its dragons
// white, 發, 中, so those two suits are not in element order.
const TileFace kFaces[] = {
    {"0A", "CHARACTER_1"}, {"1A", "CHARACTER_2"}, {"2A", "CHARACTER_3"}, {"3A", "CHARACTER_4"},
    {"4A", "CHARACTER_5"}, {"5A", "CHARACTER_6"}, {"6A", "CHARACTER_7"}, {"7A", "CHARACTER_8"},
    {"8A", "CHARACTER_9"}, {"0B", "ROD_1"},       {"1B", "ROD_2"},       {"2B", "ROD_3"},
    {"3B", "ROD_4"},       {"4B", "ROD_5"},       {"5B", "ROD_6"},       {"6B", "ROD_7"},
    {"7B", "ROD_8"},       {"8B", "ROD_9"},       {"0C", "BAMBOO_1"},    {"1C", "BAMBOO_2"},
    {"2C", "BAMBOO_3"},    {"3C", "BAMBOO_4"},    {"4C", "BAMBOO_5"},    {"5C", "BAMBOO_6"},
    {"6C", "BAMBOO_7"},    {"7C", "BAMBOO_8"},    {"8C", "BAMBOO_9"},    {"0D", "DRAGON_3"},
    {"1D", "DRAGON_2"},    {"2D", "DRAGON_1"},    {"0E", "WIND_3"},      {"1E", "WIND_2"},
    {"2E", "WIND_4"},      {"3E", "WIND_1"},      {"0F", "SEASON_1"},    {"1F", "SEASON_2"},
    {"2F", "SEASON_3"},    {"3F", "SEASON_4"},    {"4F", "FLOWER_1"},    {"5F", "FLOWER_2"},
    {"6F", "FLOWER_3"},    {"7F", "FLOWER_4"},
};

static_assert(std::size(kFaces) == tiles::kTileCount);

struct Badge {
  const char* name;
  const char* text;  // UTF-8
  QColor color;
};

const Badge kBadges[] = {
    {"chow", "吃", QColor(0x1E, 0x7A, 0x3C)}, {"pon", "碰", QColor(0x1C, 0x5C, 0xB0)},
    {"gon", "槓", QColor(0x7A, 0x3C, 0xA8)},  {"hu", "胡", QColor(0xC8, 0x1E, 0x1E)},
    {"zimo", "自摸", QColor(0xD0, 0x6A, 0x00)},
};

struct Marker {
  const char* name;
  const char* text;
};

const Marker kMarkers[] = {{"east", "東"}, {"south", "南"}, {"west", "西"}, {"north", "北"}};

[[noreturn]] void fail(const QString& message) {
  std::fprintf(stderr, "make_pictures: %s\n", message.toLocal8Bit().constData());
  std::exit(1);
}

QImage blank(int w, int h, const QColor& fill) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// RGB888 makes the PNG writer emit 8-bit RGB with no alpha channel, which the viewer's
// loader uploads as GL_RGB.
void save(const QImage& image, const QString& dir, const QString& name) {
  const QString path = dir + "/" + name + ".png";
  if (!image.convertToFormat(QImage::Format_RGB888).save(path, "PNG"))
    fail("cannot write " + path);
}

QFont cjkFont(int pixelSize, bool bold) {
  QFont font(kFontFamily);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// Draws a tile body: the ivory face with a thin outline, resting on a green back layer along
// the bottom edge. The corners keep the face colour, so nothing of the table shows through.
void paintTileBody(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF back(1.5, 8.5, kTileW - 3, kTileH - 10);
  p.setPen(QPen(kEdge, 1.5));
  p.setBrush(kBackBody);
  p.drawRoundedRect(back, 7, 7);
  const QRectF face(1.5, 1.5, kTileW - 3, kTileH - 15);
  p.setBrush(kFace);
  p.drawRoundedRect(face, 7, 7);
}

// The face rectangle inside the tile body. The tileset's faces are about 3:4; they are
// stretched a little towards the 1:2 quad so that they fill the tile without looking squashed.
QRectF faceRect() { return QRectF(4, 6, kTileW - 8, kTileH - 26); }

// The tileset's white dragon is an empty face, which the viewer could not tell from a
// picture that failed to load (drawn as a plain white quad); it gets the blue frame that
// many real sets print on it.
void paintWhiteDragonFrame(QPainter& p) {
  const QRectF face = faceRect();
  const QColor blue(0x2A, 0x5D, 0xA8);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(blue, 4));
  p.drawRoundedRect(face.adjusted(8, 12, -8, -12), 3, 3);
  p.setPen(QPen(blue, 1.5));
  p.drawRoundedRect(face.adjusted(14, 18, -14, -18), 2, 2);
}

// The tileset's own tile body, for the tilesets whose faces are drawn for it (a white
// face on jade, say): its TILE_1 stretched over the picture, white where it is clear.
// The face goes where the tileset puts it, at the body's top right (the body's edge and
// shadow are at its left and bottom), scaled as the body is.
QImage tilePictureOnTilesetBody(QSvgRenderer& svg, const char* element) {
  QImage image = blank(kTileW, kTileH, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = svg.boundsOnElement(kTilesetBody);
  const QRectF face = svg.boundsOnElement(element);
  const double sx = kTileW / body.width();
  const double sy = kTileH / body.height();
  svg.render(&p, kTilesetBody, QRectF(0, 0, kTileW, kTileH));
  svg.render(&p, element, QRectF(kTileW - face.width() * sx, 0, face.width() * sx, face.height() * sy));
  return image;
}

QImage tilePicture(QSvgRenderer& svg, const char* element, bool tilesetBody) {
  if (tilesetBody) return tilePictureOnTilesetBody(svg, element);
  QImage image = blank(kTileW, kTileH, kFace);
  QPainter p(&image);
  paintTileBody(p);
  // The tileset draws a faint frame round each face; the clip trims it off so that only our
  // own outline shows.
  const QRectF target = faceRect();
  const QRectF bounds = svg.boundsOnElement(element);
  const double inset = 2.0;  // in tileset units
  const double sx = target.width() / (bounds.width() - 2 * inset);
  const double sy = target.height() / (bounds.height() - 2 * inset);
  p.setClipRect(target);
  svg.render(&p, element,
             QRectF(target.x() - inset * sx, target.y() - inset * sy, bounds.width() * sx,
                    bounds.height() * sy));
  if (std::string_view(element) == "DRAGON_1") paintWhiteDragonFrame(p);
  return image;
}

QImage backPicture() {
  QImage image = blank(kTileW, kTileH, kBackBody);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kEdge, 1.5));
  p.setBrush(kBackBody);
  p.drawRoundedRect(QRectF(1.5, 1.5, kTileW - 3, kTileH - 3), 7, 7);
  p.setPen(QPen(kBackLight.lighter(130), 2));
  p.setBrush(kBackLight);
  p.drawRoundedRect(QRectF(7, 7, kTileW - 14, kTileH - 14), 5, 5);
  // A small lattice so that a face-down tile does not read as an empty green block.
  p.setPen(QPen(kBackBody, 1.5));
  for (int y = 18; y < kTileH - 12; y += 12) p.drawLine(QPointF(12, y), QPointF(kTileW - 12, y));
  return image;
}

// Draws text centred in a rectangle, scaled down if it would not fit.
void drawCentredText(QPainter& p, const QRectF& box, const QString& text, QFont font) {
  QFontMetricsF metrics(font);
  const QRectF ink = metrics.tightBoundingRect(text);
  const double scale = std::min({1.0, box.width() / ink.width(), box.height() / ink.height()});
  if (scale < 1.0) {
    font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    metrics = QFontMetricsF(font);
  }
  const QRectF fitted = metrics.tightBoundingRect(text);
  p.setFont(font);
  // Centre the ink, not the line box, so CJK glyphs sit in the middle of the badge.
  const QPointF origin(box.center().x() - fitted.center().x(), box.center().y() - fitted.center().y());
  p.drawText(origin, text);
}

QImage badgePicture(const Badge& badge) {
  QImage image = blank(kBadge, kBadge, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(QPen(badge.color.darker(140), 4));
  p.setBrush(badge.color);
  p.drawEllipse(QRectF(4, 4, kBadge - 8, kBadge - 8));
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(12, 12, kBadge - 24, kBadge - 24));
  const QString text = QString::fromUtf8(badge.text);
  const double side = text.size() > 1 ? 76 : 70;
  p.setPen(Qt::white);
  drawCentredText(p, QRectF((kBadge - side) / 2, (kBadge - side) / 2, side, side), text,
                  cjkFont(text.size() > 1 ? 44 : 72, true));
  return image;
}

QImage markerPicture(const Marker& marker) {
  QImage image = blank(kMarker, kMarker, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor ring(0x24, 0x3A, 0x66);
  p.setPen(QPen(ring, 3));
  p.setBrush(QColor(0xF4, 0xEE, 0xDC));
  p.drawEllipse(QRectF(2.5, 2.5, kMarker - 5, kMarker - 5));
  p.setPen(ring);
  drawCentredText(p, QRectF(14, 14, kMarker - 28, kMarker - 28), QString::fromUtf8(marker.text),
                  cjkFont(36, true));
  return image;
}

void checkFont() {
  if (!QFontDatabase::families().contains(kFontFamily))
    fail(QString("font \"%1\" not found (Debian package fonts-wqy-microhei)").arg(kFontFamily));
}

// All 52 picture names in the viewer's loading order.
QStringList pictureNames() {
  QStringList names;
  for (std::string_view code : tiles::kCodes) names << QString::fromLatin1(code.data(), code.size());
  for (std::string_view word : pictures::kWords) names << QString::fromLatin1(word.data(), word.size());
  return names;
}

// The tables above must name exactly the viewer's pictures: a picture made under another
// name would be one the viewer never finds.
void checkNames() {
  QStringList made;
  for (const TileFace& face : kFaces) made << face.code;
  for (const Badge& badge : kBadges) made << badge.name;
  made << "back";
  for (const Marker& marker : kMarkers) made << marker.name;
  QStringList wanted = pictureNames();
  std::sort(made.begin(), made.end());
  std::sort(wanted.begin(), wanted.end());
  if (made != wanted) fail("the picture tables do not match the viewer's picture names");
}

int makePictures(const QString& tileset, const QString& outDir) {
  checkNames();
  if (!QFileInfo::exists(tileset))
    fail("tileset " + tileset + " not found (Debian package kdegames-mahjongg-data-kf5)");
  if (!QFileInfo(tileset).isFile()) fail("tileset " + tileset + " is not a file");
  QSvgRenderer svg(tileset);
  if (!svg.isValid()) fail("cannot read the tileset " + tileset + ": it is no SVG picture");
  // The viewer's own pictures keep their own tile body; every other tileset's faces are
  // drawn on that tileset's body, which they are made for.
  const bool tilesetBody = QFileInfo(tileset).fileName() != QFileInfo(kDefaultTileset).fileName();
  // A tileset of another layout (other element ids) is refused, naming what it lacks.
  QStringList lacking;
  for (const TileFace& face : kFaces)
    if (!svg.elementExists(face.element)) lacking << face.element;
  if (tilesetBody && !svg.elementExists(kTilesetBody)) lacking << kTilesetBody;
  if (!lacking.isEmpty()) {
    const int needed = int(std::size(kFaces)) + (tilesetBody ? 1 : 0);
    fail(QString("%1 is not a KDE mahjongg tileset of the usual layout: it lacks %2 of the %3 elements "
                 "needed (%4)")
             .arg(tileset)
             .arg(lacking.size())
             .arg(needed)
             .arg(lacking.size() > 5 ? (lacking.mid(0, 5).join(", ") + ", ...") : lacking.join(", ")));
  }
  checkFont();
  if (!QDir().mkpath(outDir)) fail("cannot create " + outDir);

  for (const TileFace& face : kFaces) save(tilePicture(svg, face.element, tilesetBody), outDir, face.code);
  for (const Badge& badge : kBadges) save(badgePicture(badge), outDir, badge.name);
  save(backPicture(), outDir, "back");
  for (const Marker& marker : kMarkers) save(markerPicture(marker), outDir, marker.name);
  return 0;
}

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// What the viewer needs of a picture: no alpha channel, power-of-two sides, and the shape
// of the quad it fills (tiles 1 wide and 2 high, everything else square).
void checkPicture(const QImage& picture, const QString& path, bool tileShaped) {
  if (picture.hasAlphaChannel()) fail(path + " has an alpha channel");
  if (!isPowerOfTwo(picture.width()) || !isPowerOfTwo(picture.height()))
    fail(path + " does not have power-of-two sides");
  if (picture.height() != picture.width() * (tileShaped ? 2 : 1))
    fail(path + (tileShaped ? " is not twice as high as wide" : " is not square"));
}

// One row per suit for the tiles (nine to a row), then the back, badges and markers, each
// labelled with its file name, on a grey ground so that white corners stay visible.
int makeSheet(const QString& inDir, const QString& sheetPath, int zoom) {
  const QStringList names = pictureNames();
  const int cell = 132 * zoom + 8, label = 18, cols = 9;
  const int rows = (int(names.size()) + cols - 1) / cols;
  QImage sheet = blank(cols * cell, rows * (cell + label), QColor(0x90, 0x98, 0x90));
  QPainter p(&sheet);
  p.setFont(QFont("sans", 11));
  for (int i = 0; i < names.size(); ++i) {
    const QString path = inDir + "/" + names[i] + ".png";
    QImage picture(path);
    if (picture.isNull()) fail("cannot read " + path);
    checkPicture(picture, path, i < int(tiles::kTileCount) || names[i] == "back");
    const int x = (i % cols) * cell, y = (i / cols) * (cell + label);
    // Pixels are enlarged as blocks, so that the sheet shows what the viewer samples.
    const QImage shown = picture.scaled(picture.size() * zoom);
    p.drawImage(x + (cell - shown.width()) / 2, y + 4, shown);
    p.setPen(Qt::black);
    p.drawText(QRect(x, y + cell - 4, cell, label + 4), Qt::AlignCenter,
               QString("%1 %2x%3").arg(names[i]).arg(picture.width()).arg(picture.height()));
  }
  p.end();
  if (!sheet.save(sheetPath, "PNG")) fail("cannot write " + sheetPath);
  return 0;
}

void usage() {
  std::fprintf(stderr,
               "usage: make_pictures [--tileset FILE] OUTDIR\n"
               "       make_pictures [--tileset FILE] --out OUTDIR\n"
               "       make_pictures --sheet INDIR SHEET.png [--zoom N]\n");
  std::exit(2);
}

}  // namespace

// Qt's notes about the runtime folder that a build machine rarely has are noise in the
// build's output; everything else goes through as usual.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("QStandardPaths:")) return;
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

int main(int argc, char** argv) {
  // Headless: the build runs this tool, and no display is needed for QPainter and fonts.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quietMessages);
  QGuiApplication app(argc, argv);

  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--sheet") {
    int zoom = 1;
    if (args.size() == 5 && args[3] == "--zoom") {
      zoom = std::atoi(args[4].c_str());
      if (zoom < 1 || zoom > 8) fail("the zoom must be 1 to 8");
    } else if (args.size() != 3) {
      usage();
    }
    return makeSheet(QString::fromStdString(args[1]), QString::fromStdString(args[2]), zoom);
  }

  QString tileset = kDefaultTileset;
  QString outDir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--tileset" && i + 1 < args.size())
      tileset = QString::fromStdString(args[++i]);
    else if (args[i] == "--out" && i + 1 < args.size() && outDir.isEmpty())
      outDir = QString::fromStdString(args[++i]);
    else if (!args[i].empty() && args[i][0] != '-' && outDir.isEmpty())
      outDir = QString::fromStdString(args[i]);
    else
      usage();
  }
  if (outDir.isEmpty()) usage();
  return makePictures(tileset, outDir);
}
