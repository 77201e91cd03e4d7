// The window module's entry: find a display, ask for the log (unless one was named),
// load it, and run the window until it is closed.

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDockWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QOpenGLWidget>
#include <QSettings>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "window/display_choice.h"
#include "window/gl_panel.h"
#include "window/language.h"
#include "window/console_prompt.h"
#include "window/my_form.h"
#include "cli/window_module.h"
#include "gl/texture_app.h"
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

// Checks the position the command line asks for against the loaded log: an empty string,
// or what is wrong. A line is looked up by going there; the window goes there again
// once its pictures are loaded.
std::string checkStartPosition(Subject& subject, const WindowOptions& options) {
  const std::string& log = subject.fileName();
  if (options.line != 0) {
    if (!subject.goToLine(options.line)) {
      return "--line " + std::to_string(options.line) + ": line " + std::to_string(options.line) + " of " + log +
             " is in no hand";
    }
    return {};
  }
  if (options.hand == 0) return {};
  subject.ensureHand(options.hand - 1);
  if (options.hand > subject.roundCount) {
    return "--hand " + std::to_string(options.hand) + ": " + log + " has " + std::to_string(subject.roundCount) +
           " hands";
  }
  if (options.turn != 0) {
    // The turn box offers turns 1 to the hand's turn groups - 1.
    const std::uint32_t groups = subject.logs.turnGroupCount(options.hand - 1);
    if (options.turn >= groups) {
      const std::string range = groups > 1 ? "turns 1 to " + std::to_string(groups - 1) : "no turns";
      return "--turn " + std::to_string(options.turn) + ": hand " + std::to_string(options.hand) + " of " + log +
             " has " + range;
    }
  }
  return {};
}

int runWindow(int argc, char** argv, const WindowOptions& options) {
  DisplayCheck display;
  if (!display.problem().empty()) {
    std::cerr << "mahjong-replay: " << display.problem() << kHeadlessHint << "\n";
    return 1;
  }

  // The pictures are decoded while the log loads and the window is made.
  TextureApp::preloadPictures();
  const std::optional<std::string> fileName =
      options.log ? std::optional<std::string>(options.log) : askFileName(std::cin, std::cout);
  if (!fileName) {
    std::cerr << "mahjong-replay: the file name typed is longer than " << kMaxTypedFileName << " bytes\n";
    return 1;
  }
  // Started from a desktop launcher (no terminal, or nothing typed), on a sample game
  // that is not there: the user picks a log instead.
  const bool pickInstead = !options.log && *fileName == "test2.csv" && (isatty(STDIN_FILENO) == 0 || std::cin.eof());
  // Only the first hand of a log file is indexed before the window opens; the rest as it
  // is needed. A pipe not followed is read whole, as before: nothing else reads it then.
  struct stat info {};
  const bool regular = ::stat(fileName->c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const Subject::Indexing indexing = options.follow ? Subject::Indexing::kFollow
                                     : regular      ? Subject::Indexing::kOnDemand
                                                    : Subject::Indexing::kWhole;
  // The sample game missing is why the dialog opens: its "Open file error!" would only
  // puzzle a user who started the viewer from a launcher.
  const bool quietMissing = pickInstead && ::stat(fileName->c_str(), &info) != 0 && errno == ENOENT;
  std::streambuf* const errors = quietMissing ? std::cerr.rdbuf(nullptr) : nullptr;
  // The window's one replay, which the form is given and which outlives it.
  Subject subject(*fileName, Subject::MessageSink{}, GameLog::FindingSink{}, indexing);
  if (quietMissing) {
    std::cerr.rdbuf(errors);
    std::cerr.clear();
  }
  if (subject.loadProblem().empty()) {
    if (const std::string problem = checkStartPosition(subject, options); !problem.empty()) {
      std::cerr << "mahjong-replay: " << problem << "\n";
      return 2;
    }
  }

  // The pictures are uploaded once, into the panel's context, which lives as long as the
  // one window (the panel is never moved to another window). No shared context is asked
  // for: making one costs a second context at start-up, about a sixth of it here.
  QApplication application(argc, argv);
  display.release();
  QApplication::setOrganizationName("mahjong-replay");
  QApplication::setApplicationName("mahjong-replay");
  FormOptions formOptions;
  formOptions.useSettings = !options.noSettings;
  formOptions.hand = options.hand;
  formOptions.turn = options.turn;
  formOptions.line = options.line;
  formOptions.follow = options.follow;
  if (options.tiles != nullptr) formOptions.tiles = options.tiles;
  // The desktop's language, or the one View > Language chose, from the first dialog on.
  startLanguage(formOptions.useSettings);

  if (pickInstead && !subject.loadProblem().empty()) {
    QString folder;
    if (formOptions.useSettings) folder = QSettings().value("files/lastFolder").toString();
    // A first start of an installed viewer: show the sample games it brings.
    const QString samples = QCoreApplication::applicationDirPath() + "/../share/mahjong-replay/logs";
    if (folder.isEmpty() && QFileInfo(samples).isDir()) folder = QDir(samples).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QCoreApplication::translate("MyForm", "Open a game log"), folder,
                                                        QCoreApplication::translate("MyForm", "Game logs (*.csv);;All files (*)"), nullptr,
                                                        QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) subject.open(QFile::encodeName(chosen).toStdString());
    // Cancelled: the sample game's name belonged to the prompt only; the window opens empty.
    formOptions.noLog = chosen.isEmpty();
  }

  MyForm form(subject, formOptions);
  // For the start-up benchmark: quit as soon as the first frame is on screen.
  if (isSet("MAHJONG_EXIT_AFTER_FIRST_FRAME")) {
    QObject::connect(form.lumooglPanelControl1, &QOpenGLWidget::frameSwapped, &application,
                     [] { QTimer::singleShot(0, qApp, &QApplication::quit); });
    // And with every dock shown or every dock hidden, whatever the settings hold.
    const char* docks = std::getenv("MAHJONG_FIRST_FRAME_DOCKS");
    const std::string choice = docks ? docks : "";
    if (choice == "shown" || choice == "hidden") {
      for (QDockWidget* dock : form.findChildren<QDockWidget*>()) dock->setVisible(choice == "shown");
    }
  }
  form.show();
  const int status = application.exec();
  // The log or the pictures could not be used: the window said so, and so does the status.
  return status != 0 ? status : form.reportedProblem() ? 1 : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int mahjongRunWindow(int argc, char** argv,
                                                                       const WindowOptions* options) {
  return runWindow(argc, argv, options ? *options : WindowOptions{});
}
