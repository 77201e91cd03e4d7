// The viewer's start-up: find a display, ask for the log (unless one was named), load
// it, and run the window until it is closed.

#include <xcb/xcb.h>

#include <QApplication>
#include <QOpenGLWidget>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/gl_panel.h"
#include "app/my_form.h"
#include "app/window.h"
#include "replay/subject.h"

namespace {

constexpr const char* kHeadlessHint =
    "; without a window, try --summary LOG (the hand results), --script LOG (a replay driven "
    "by commands) or --render OUT.png LOG (a picture of the table)";

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt's X11 platform aborts the process when it cannot reach the display, so look
// before creating the application. Returns an empty text when a window can be opened.
std::string displayProblem() {
  const bool wayland = isSet("WAYLAND_DISPLAY");
  if (!isSet("DISPLAY")) {
    if (wayland) return {};
    return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reachable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (reachable || wayland) return {};
  return std::string("cannot open the display \"") + std::getenv("DISPLAY") + "\"";
}

}  // namespace

int runWindow(int argc, char** argv, const std::optional<std::string>& log) {
  if (const std::string problem = displayProblem(); !problem.empty()) {
    std::cerr << "mahjong-replay: " << problem << kHeadlessHint << "\n";
    return 1;
  }

  const std::string fileName = log ? *log : askFileName(std::cin, std::cout);
  Subject& subject = Subject::getInstance(fileName);
  morvane::morvane = &subject;

  // The pictures are uploaded once, into the panel's context, which lives as long as the
  // one window (the panel is never moved to another window). No shared context is asked
  // for: making one costs a second context at start-up, about a sixth of it here.
  QApplication application(argc, argv);
  MyForm form(subject);
  // For the start-up benchmark: quit as soon as the first frame is on screen.
  if (isSet("MAHJONG_EXIT_AFTER_FIRST_FRAME")) {
    QObject::connect(form.lumooglPanelControl1, &QOpenGLWidget::frameSwapped, &application,
                     [] { QTimer::singleShot(0, qApp, &QApplication::quit); });
  }
  form.show();
  return application.exec();
}
