#pragma once
// What the window keeps in the user's settings between runs (QSettings), and bringing a
// saved size and place back onto a screen of this machine.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QSettings;
class QWidget;

struct WindowSettings {
  QByteArray geometry;             // the window's size and place, as the toolkit saved it
  QByteArray docks;                // the docks' places, sizes and visibility
  std::optional<double> interval;  // the step interval in seconds, when one was kept
  QStringList recent;              // the recent files, newest first
  QString lastFolder;              // the folder a log was last opened from
  bool keepProportions = true;
  bool showAllResults = false;
  bool showWaits = false;
};

// The values kept under their keys, the defaults for those never kept.
WindowSettings readWindowSettings(const QSettings& settings);
void writeWindowSettings(QSettings& settings, const WindowSettings& values);

// Restores the geometry `saved` to `window` and brings it onto a screen: a geometry
// from another machine's screens, or edited by hand, that gives no size is not used
// (false; the window keeps its size), one larger than the screen is cut to it, one off
// every screen is centred on the primary screen.
bool restoreOnAScreen(QWidget& window, const QByteArray& saved);
