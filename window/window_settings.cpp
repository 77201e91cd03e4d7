#include "window/window_settings.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {

// Whether a geometry the toolkit saved gives the window a size: its rectangles (the
// frame and the normal geometry, and from version 3 on the geometry) are read back; a
// negative or zero size, or bytes that are no saved geometry, give none.
bool givesASize(const QByteArray& saved) {
  QDataStream stream(saved);
  stream.setVersion(QDataStream::Qt_4_0);
  quint32 magic = 0;
  quint16 major = 0;
  quint16 minor = 0;
  QRect frame;
  QRect normal;
  stream >> magic >> major >> minor >> frame >> normal;
  if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || frame.isEmpty() || normal.isEmpty()) return false;
  if (major < 3) return true;
  qint32 screen = 0;
  quint8 maximized = 0;
  quint8 fullScreen = 0;
  qint32 screenWidth = 0;
  QRect geometry;
  stream >> screen >> maximized >> fullScreen >> screenWidth >> geometry;
  return stream.status() == QDataStream::Ok && !geometry.isEmpty();
}

// How much of `rect` shows on `screen`, in pixels.
qint64 shownArea(const QRect& rect, const QScreen& screen) {
  const QRect shown = screen.availableGeometry().intersected(rect);
  return shown.isEmpty() ? 0 : qint64{shown.width()} * shown.height();
}

// Brings a restored geometry onto a screen, at most the screen's size.
void keepOnAScreen(QWidget& window) {
  // A maximized or full-screen window is laid out by the toolkit on its screen.
  if (window.isMaximized() || window.isFullScreen()) return;
  QRect at = window.geometry();
  QScreen* best = nullptr;
  for (QScreen* screen : QGuiApplication::screens()) {
    if (best == nullptr || shownArea(at, *screen) > shownArea(at, *best)) best = screen;
  }
  // Enough of it must show to be taken by its title bar and moved.
  const QRect shown = best != nullptr ? best->availableGeometry().intersected(at) : QRect();
  const bool reachable = !shown.isEmpty() && shown.width() >= std::min(at.width(), 100) &&
                         shown.height() >= std::min(at.height(), 50);
  QScreen* screen = reachable ? best : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size = at.size().boundedTo(area.size()).expandedTo(window.minimumSize());
  if (reachable && size == at.size()) return;
  at.setSize(size);
  if (reachable) {
    // Where it was, moved in as far as its new size needs.
    at.moveLeft(std::clamp(at.left(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    at.moveTop(std::clamp(at.top(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
  } else {
    at.moveCenter(area.center());
  }
  window.setGeometry(at);
}

}  // namespace

WindowSettings readWindowSettings(const QSettings& settings) {
  WindowSettings values;
  values.geometry = settings.value("window/geometry").toByteArray();
  values.docks = settings.value("window/docks").toByteArray();
  bool ok = false;
  const double interval = settings.value("play/interval").toDouble(&ok);
  if (ok) values.interval = interval;
  values.recent = settings.value("files/recent").toStringList();
  values.lastFolder = settings.value("files/lastFolder").toString();
  values.keepProportions = settings.value("view/keepProportions", true).toBool();
  values.showAllResults = settings.value("view/showAllResults", false).toBool();
  values.showWaits = settings.value("view/showWaits", false).toBool();
  return values;
}

void writeWindowSettings(QSettings& settings, const WindowSettings& values) {
  settings.setValue("window/geometry", values.geometry);
  settings.setValue("play/interval", values.interval.value_or(1.0));
  settings.setValue("files/recent", values.recent);
  settings.setValue("files/lastFolder", values.lastFolder);
  settings.setValue("view/keepProportions", values.keepProportions);
  settings.setValue("window/docks", values.docks);
  settings.setValue("view/showAllResults", values.showAllResults);
  settings.setValue("view/showWaits", values.showWaits);
}

bool restoreOnAScreen(QWidget& window, const QByteArray& saved) {
  if (saved.isEmpty() || !givesASize(saved) || !window.restoreGeometry(saved)) return false;
  keepOnAScreen(window);
  return true;
}
