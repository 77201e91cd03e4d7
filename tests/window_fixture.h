#pragma once
// What the window tests share: the display check, stand-in pictures of one flat colour
// per kind (so that the table's pieces can be found in the panel's frame), the test
// program's start with its settings kept in a folder of the run, a window shown and
// waited for, and the panel's frame read back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string_view>

#include "window/gl_panel.h"
#include "window/my_form.h"
#include "draw/pictures.h"
#include "tiles/tiles.h"

namespace window_fixture {

inline bool haveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// One colour for each kind of picture. Tiles are 16 x 32; the others 16 x `otherHeight`.
struct StandIns {
  QColor tile;
  QColor wind;   // east, south, west, north
  QColor back;   // a hidden tile
  QColor other;  // the actions and the rest
  int otherHeight = 32;
};

inline bool isTilePicture(std::string_view name) { return name.size() == 2 && name[0] >= '0' && name[0] <= '9'; }

// Writes the 52 pictures into `folder`, made when missing.
inline void writePictures(const QString& folder, const StandIns& colours) {
  QDir().mkpath(folder);
  for (std::string_view name : pictures::names()) {
    const bool tile = isTilePicture(name);
    const bool wind = name == "east" || name == "south" || name == "west" || name == "north";
    QImage picture(16, tile ? 32 : colours.otherHeight, QImage::Format_RGB888);
    picture.fill(tile ? colours.tile : wind ? colours.wind : name == "back" ? colours.back : colours.other);
    picture.save(folder + "/" + QString::fromUtf8(name.data(), static_cast<int>(name.size())) + ".png");
  }
}

// The main of a window test program. Without a display the window cannot be shown
// (Qt's X11 platform would abort): the tests skip. With one: the application, never
// destroyed (tearing Qt down unloads its X11 and OpenGL plugins before the leak check at
// exit can name what they still hold); the settings, named `name`, in a folder of this
// run, for a program the tests start too; and, when `prepare` is given, a folder ROOT
// of this run with ROOT/bin the current folder, where the window finds the pictures
// that `prepare(ROOT)` writes into ROOT/assets/texture.
inline int runWindowTests(int argc, char** argv, const char* name,
                          const std::function<void(const QString& root)>& prepare = {}) {
  testing::InitGoogleTest(&argc, argv);
  [[maybe_unused]] static QApplication* application = nullptr;
  QTemporaryDir root;
  if (haveDisplay()) {
    application = new QApplication(argc, argv);
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    QApplication::setOrganizationName("mahjong-replay-tests");
    QApplication::setApplicationName(name);
    if (prepare) {
      QDir(root.path()).mkpath("bin");
      QDir::setCurrent(root.path() + "/bin");
      prepare(root.path());
    }
  }
  return RUN_ALL_TESTS();
}

// Shows `form` with a timer that never fires by itself (the test makes every step) and
// waits until it is on screen; false when it never comes.
inline bool showWindow(MyForm& form) {
  form.timer1->setInterval(24 * 3600 * 1000);
  form.show();
  return QTest::qWaitForWindowExposed(&form);
}

// The table panel's frame, painted now, as RGB.
inline QImage panelFrame(MyForm& form) {
  return form.lumooglPanelControl1->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
}

}  // namespace window_fixture
