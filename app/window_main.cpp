// The window module's entry: find a display, ask for the log (unless one was named),
// load it, and run the window until it is closed.

#include <xcb/xcb.h>

#include <QApplication>
#include <QOpenGLWidget>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/display_choice.h"
#include "app/gl_panel.h"
#include "app/my_form.h"
#include "app/window.h"
#include "render/texture_app.h"
#include "replay/subject.h"

namespace {

constexpr const char* kHeadlessHint =
    "; without a window, try --summary LOG (the hand results), --script LOG (a replay driven "
    "by commands) or --render OUT.png LOG (a picture of the table)";

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt aborts the process when the platform it tries cannot reach its display, so look
// before creating the application, and name the platform that can. The look's X
// connection stays open until the application has its own: an X server with no client
// left resets itself, and a connection made during the reset waits for it (tens of ms
// under Xvfb).
class DisplayCheck {
 public:
  DisplayCheck() {
    const DisplayProbes probes{
        [this] {
          connection_ = xcb_connect(nullptr, nullptr);
          return xcb_connection_has_error(connection_) == 0;
        },
        unixSocketAnswers, qtWaylandPluginInstalled};
    const DisplayChoice choice = chooseDisplay(DisplayEnvironment::current(), probes);
    problem_ = choice.problem;
    if (!choice.platform.empty()) setenv("QT_QPA_PLATFORM", choice.platform.c_str(), 1);
    // Only the X platform profits from the open connection.
    if (choice.platform == "wayland" || !problem_.empty()) release();
  }
  ~DisplayCheck() { release(); }
  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  // Empty when a window can be opened.
  const std::string& problem() const { return problem_; }

  void release() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  std::string problem_;
};

int runWindow(int argc, char** argv, const std::optional<std::string>& log) {
  DisplayCheck display;
  if (!display.problem().empty()) {
    std::cerr << "mahjong-replay: " << display.problem() << kHeadlessHint << "\n";
    return 1;
  }

  // The pictures are decoded while the log loads and the window is made.
  TextureApp::preloadPictures();
  const std::optional<std::string> fileName = log ? *log : askFileName(std::cin, std::cout);
  if (!fileName) {
    std::cerr << "mahjong-replay: the file name typed is longer than " << kMaxTypedFileName << " bytes\n";
    return 1;
  }
  Subject& subject = Subject::getInstance(*fileName);
  morvane::morvane = &subject;

  // The pictures are uploaded once, into the panel's context, which lives as long as the
  // one window (the panel is never moved to another window). No shared context is asked
  // for: making one costs a second context at start-up, about a sixth of it here.
  QApplication application(argc, argv);
  display.release();
  MyForm form(subject);
  // For the start-up benchmark: quit as soon as the first frame is on screen.
  if (isSet("MAHJONG_EXIT_AFTER_FIRST_FRAME")) {
    QObject::connect(form.lumooglPanelControl1, &QOpenGLWidget::frameSwapped, &application,
                     [] { QTimer::singleShot(0, qApp, &QApplication::quit); });
  }
  form.show();
  const int status = application.exec();
  // The log or the pictures could not be used: the window said so, and so does the status.
  return status != 0 ? status : form.reportedProblem() ? 1 : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int mahjongRunWindow(int argc, char** argv, const char* log) {
  return runWindow(argc, argv, log ? std::optional<std::string>(log) : std::nullopt);
}
