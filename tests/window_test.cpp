// The window, driven as the toolkit drives it: ticks, clicks and box changes on a real
// MyForm under an X server (the test command starts Xvfb). Each run of the engine the
// window makes is repeated on a reference engine loaded from the same log, and the
// window's labels must read exactly what the headless "labels" block reads there.

#include <gtest/gtest.h>

#include "draw/pictures.h"
#include "tests/fixture_logs.h"

#include <QApplication>
#include <QChart>
#include <QDataStream>
#include <QDockWidget>
#include <QLineSeries>
#include <QMainWindow>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QFileDialog>
#include <QAbstractAxis>
#include <QScreen>
#include <QSignalSpy>
#include <QValueAxis>
#include <QWheelEvent>
#include <QScrollBar>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "window/display_choice.h"
#include "window/gl_panel.h"
#include "window/hand_list.h"
#include "window/console_prompt.h"
#include "window/my_form.h"
#include "window/result_banner.h"
#include "window/score_chart.h"
#include "window/standings_panel.h"
#include "texts/status_panel.h"
#include "window/timeline.h"
#include "window/unseen_panel.h"
#include "replay/subject.h"
#include "tiles/tiles.h"
#include "window_fixture.h"

namespace {

// Stand-in pictures, one flat colour per kind, so the table's pieces can be found in
// the panel's frame.
const QColor kTileColour(0, 110, 0);
// The three colours and the white behind the table differ from one another, and PNG keeps them
// exactly, so a test can tell from a single pixel of the frame which kind of picture was drawn
// there. A new colour must stay distinct from these, since the pixels are compared for equality
// and not for nearness.
const QColor kWindColour(0, 0, 200);
const QColor kActionColour(200, 0, 0);

using window_fixture::haveDisplay;

// Writes the 52 pictures under root/assets/texture/; the window finds them from root/bin.
void writePictures(const QString& root) {
  // The bin folder holds no pictures but has to exist, because runProgram changes into root/bin
  // before it starts the program. For the test process itself runWindowTests has already made it,
  // and mkpath is content with a folder that is there.
  QDir(root).mkpath("bin");
  // The braces fill StandIns in its declared order: tile, wind, back, other. Hidden tiles and
  // actions share one colour, so a test cannot tell these two apart by a pixel. The height is left
  // at its default, which makes the pictures 16 x 32 like the tiles.
  window_fixture::writePictures(root + "/assets/texture", {kTileColour, kWindColour, kActionColour, kActionColour});
}

// Reads the bytes as they stand, without any change of line ends, which matters for logs whose
// text is not UTF-8. A file that cannot be opened gives an empty string, because its stream yields
// no characters.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// TEST_DATA_DIR is a string literal from the build, so the path does not depend on the current
// folder. That is needed here: runWindowTests moves the test process into ROOT/bin before the
// tests run.
const std::string kTwoHandsPath = std::string(TEST_DATA_DIR) + "/two_hands.csv";

const std::string& kDealerMarks = kDealerMarksLog;

// Two hands; the first has no turn 2.
const std::string kGapInTurns =
    ",\xAA\x46\xAD\xB7\xAA\x46,0,0,0\n"
    ",0,,,0A 1A 2A,,,,,\n"
    ",1,,,0A 1A 2A,,,,,\n"
    ",2,,,0A 1A 2A,,,,,\n"
    ",3,,,0A 1A 2A,,,,,\n"
    "1,0,\xBA\x4E,3A,0A 1A 2A 3A,,,,,\n"
    "1,0,\xA5\xE1,3A,0A 1A 2A,,,,,\n"
    "3,1,\xBA\x4E,4A,0A 1A 2A 4A,,,,,\n"
    "3,1,\xA5\xE1,4A,0A 1A 2A,,,,,\n"
    "score,0,0,0,0\n"
    ",\xAB\x6E\xAD\xB7\xAB\x6E,0,0,0\n"
    ",0,,,0A 1A 2A,,,,,\n"
    ",1,,,0A 1A 2A,,,,,\n"
    ",2,,,0A 1A 2A,,,,,\n"
    ",3,,,0A 1A 2A,,,,,\n"
    "1,0,\xBA\x4E,3A,0A 1A 2A 3A,,,,,\n"
    "1,0,\xA5\xE1,3A,0A 1A 2A,,,,,\n"
    "2,1,\xBA\x4E,5A,0A 1A 2A 5A,,,,,\n"
    "2,1,\xA5\xE1,5A,0A 1A 2A,,,,,\n"
    "score,0,0,0,0\n";

// Texts are compared as UTF-8 bytes, so that an expected text such as "東風東" can be written as a
// plain literal, and a failed comparison prints readable text.
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The window's six labels in the format of the headless block's first six lines.
std::string windowLabels(const MyForm& form) {
  // The order of this array gives the numbers in the output: the entry at index i is written as
  // label i + 1, so it has to follow the order of the headless block.
  const QLabel* labels[] = {form.label1, form.label2, form.label3, form.label4, form.label5, form.label6};
  std::string block;
  for (int i = 0; i < 6; ++i) {
    block += "label" + std::to_string(i + 1) + " ";
    for (char c : utf8(labels[i]->text())) {
      // A label's own line breaks are written as the two characters \r or \n with a backslash, so
      // that each label stays on one line of the block. The text "p1", CR, LF, "$: 0" in label5
      // becomes the single line label5 p1\r\n$: 0.
      block += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    block += "\n";
  }
  return block;
}

// Keeps the first six lines of the headless block, the part that windowLabels can be compared
// with. The lines after them are used by referencePosition, which takes the whole block.
std::string referenceLabels(const Subject& subject) {
  const std::string block = labelsBlock(subject);
  std::size_t end = 0;
  // Each round moves `end` just past the next newline, so after six rounds it is the length of six
  // whole lines, newlines included. The block must have at least six: a failed find gives npos,
  // and npos + 1 wraps to 0, which would start the search over.
  for (int line = 0; line < 6; ++line) end = block.find('\n', end) + 1;
  return block.substr(0, end);
}

// Written as hand/turn/line, with the hand counted from 0 as the engine does. The hand box counts
// from 1, so a cursor that begins with 1/ belongs to a window whose box shows 2.
std::string cursor(const Subject& s) {
  return std::to_string(s.currRound) + "/" + std::to_string(s.currTurn) + "/" + std::to_string(s.currLine);
}

class Window : public testing::Test {
 protected:
  void SetUp() override {
    // runWindowTests creates the QApplication only when a display is set, so a null qApp means
    // that no widget may be built. Skipping in SetUp also keeps the test's body from running.
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
  }

  // Opens the window on `log` and loads the same log into the reference engine.
  void open(const std::string& log) {
    form_.reset();  // before the engine it shows
    // Both engines get the same name as well as the same bytes, so that nothing in their texts can
    // differ because of the name. Tests of the window title rely on it too: they expect "MahJong -
    // log.csv".
    subject_ = std::make_unique<Subject>("log.csv", log);
    reference_ = std::make_unique<Subject>("log.csv", log);
    showForm();
  }

  // Opens the window on the log file at `path`, loaded as the program loads it; the
  // reference engine holds an empty log.
  void openFile(const std::string& path) {
    form_.reset();
    subject_ = std::make_unique<Subject>(path);
    // showForm sets a summary stream on both engines, so a reference must exist even where a test
    // compares nothing with it. A test that does compare replaces it afterwards with an engine
    // loaded from the same path, as the reload test does.
    reference_ = std::make_unique<Subject>("log.csv", std::string());
    showForm();
  }

  // Expects both engines to be set. It returns void because ASSERT_TRUE can be used only in such a
  // function.
  void showForm() {
    subject_->setSummaryStream(summary_);
    reference_->setSummaryStream(summary_);
    // The form works on the engine it is given here and not on one of its own, which is why tests
    // can read subject_ after a tick to see where the window has got to.
    form_ = std::make_unique<MyForm>(*subject_);
    // The test makes every tick itself; the timer stays running but never fires.
    ASSERT_TRUE(window_fixture::showWindow(*form_));
  }

  MyForm& form() { return *form_; }
  // The menu bar's height: the table's area starts below it.
  int menu() { return form().menuBar()->height(); }
  // The timeline's strip below the table.
  static int strip() { return Timeline::stripHeight(); }
  Subject& reference() { return *reference_; }

  void expectLabelsMatchReference() { EXPECT_EQ(windowLabels(form()), referenceLabels(reference())); }

  // The interval box has its own flag because it follows another rule than the two jump boxes.
  // While playing the expected state is timer on, "Pause", interval on, jump boxes off; paused it
  // is timer off, "Start", interval on, jump boxes on.
  void expectState(bool timer, bool button, const char* buttonText, bool interval, bool boxes) {
    EXPECT_EQ(form().timer1->isActive(), timer);
    EXPECT_EQ(form().button1->isEnabled(), button);
    EXPECT_EQ(utf8(form().button1->text()), buttonText);
    EXPECT_EQ(form().numericUpDown1->isEnabled(), interval);
    EXPECT_EQ(form().numericUpDown2->isEnabled(), boxes);
    EXPECT_EQ(form().numericUpDown3->isEnabled(), boxes);
  }

  // Sends a real mouse press and release to the button, so the test passes through the button's
  // own signal rather than calling the form's handler.
  void click() { QTest::mouseClick(form().button1, Qt::LeftButton); }

  // The right edge of the table's area: the docks lie beyond it.
  int tableRight() { return form().tableArea().right(); }
  // Closes the hand list and the chart from the View menu and gives the window the
  // table's designed size: the table then takes the whole window.
  void closeDocks() {
    for (const char* name : {"actionHandList", "actionScoreChart"}) {
      if (form().action(name)->isChecked()) form().action(name)->trigger();
    }
    QApplication::processEvents();
    form().resize(584, menu() + 563 + strip());
    QApplication::processEvents();
    ASSERT_EQ(form().tableArea(), QRect(0, menu(), form().width(), form().height() - menu() - strip()));
  }

  // The order of these four members matters, because they are destroyed from last to first: the
  // form goes before the engine it shows, and both engines go before the stream they were given.
  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<Subject> reference_;
  std::unique_ptr<MyForm> form_;
};

// Needs no window and no display: askFileName works on plain streams, so each case feeds a string
// and looks at the returned name, at the prompt and at what is left in the input.
TEST(StartUp, AsksForOneWordAndFallsBackToTheSampleGame) {
  struct Case {
    const char* label;
    std::string input;
    std::optional<std::string> name;  // nothing: the word is refused
    std::string rest;                 // what is left unread
  };
  // These two sit on either side of the cap. The first is exactly as long as allowed; the second
  // is a megabyte without a blank or a line end, which must be given up at the cap instead of
  // being read to its end.
  const std::string longest(kMaxTypedFileName, 'a');
  const std::string endless(1 << 20, 'a');
  const Case cases[] = {
      {"nothing", "", "test2.csv", ""},
      {"only blanks", "  \n\t", "test2.csv", ""},
      {"one word", "game.csv\n", "game.csv", "\n"},
      {"two words", "first second\n", "first", " second\n"},
      {"the longest word taken", longest + "\n", longest, "\n"},
      {"the longest word at the end", "  " + longest, longest, ""},
      // Refused as soon as the word passes the cap: the rest stays unread.
      {"one byte too many", longest + "b\n", std::nullopt, "b\n"},
      {"an endless line", endless, std::nullopt, endless.substr(kMaxTypedFileName)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(askFileName(in, out), c.name);
    EXPECT_EQ(out.str(), "Enter file name: ");
    in.clear();
    // Reads on from where askFileName stopped, so the text found is exactly what it did not
    // consume. For "one byte too many" the cap's worth of letters is gone and "b\n" is left: the
    // extra byte was seen but not taken. For "one word" the line end stays unread.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.rest);
  }
}

TEST(NoDisplay, SaysSoAndPointsToTheHeadlessModes) {
  struct Case {
    const char* environment;
    const char* message;
  };
  // Each case gives the words put before the program on the command line and a piece of the
  // message expected. Pieces are enough, since the end of the line, with its pointer to the
  // headless modes, is checked apart for each case.
  const Case cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY", "no display to open the window on"},
      {"env -u WAYLAND_DISPLAY DISPLAY=:4321", "cannot open the display \":4321\""},
      // A Wayland display that is gone must not make the toolkit abort.
      {"env -u DISPLAY XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=bogus",
       "no display to open the window on (DISPLAY is not set, and the Wayland display \"bogus\" does not answer "
       "at /nonexistent/bogus)"},
      {"env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=bogus",
       "the Wayland display \"bogus\" cannot be found: XDG_RUNTIME_DIR is not set"},
      {"env DISPLAY=:4321 WAYLAND_DISPLAY=/nonexistent/wayland-0",
       "cannot open the display \":4321\", and the Wayland display \"/nonexistent/wayland-0\" does not answer"},
      // A platform the user named that cannot work is refused the same way.
      {"env -u DISPLAY QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORM asks for \"xcb\", but DISPLAY is not set"},
      {"env QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=bogus",
       "QT_QPA_PLATFORM asks for \"wayland\", but the Wayland display \"bogus\" does not answer"},
      {"env DISPLAY=:4321 QT_QPA_PLATFORM='wayland;xcb' XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=bogus",
       "QT_QPA_PLATFORM asks for \"wayland;xcb\", but none of them can be used: wayland: "},
  };
  const std::string out = testing::TempDir() + "no_display.out";
  const std::string err = testing::TempDir() + "no_display.err";
  for (const Case& c : cases) {
    // QT_QPA_PLATFORM only where a case sets it.
    const std::string command = "env -u QT_QPA_PLATFORM " + std::string(c.environment) + " '" MAHJONG_REPLAY "' '" +
                                kTwoHandsPath + "' </dev/null >'" + out + "' 2>'" + err + "'";
    // The command goes through the shell, with standard input empty and both outputs sent to
    // files. std::system returns a wait status and not the exit code itself, so WIFEXITED has to
    // be checked before WEXITSTATUS is read.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 1) << command;
    EXPECT_EQ(readFile(out), "");  // not even the prompt
    const std::string message = readFile(err);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find("--summary"), std::string::npos) << message;
    // Exactly one line is allowed, so that any output of the toolkit itself, for example on its
    // way to an abort, would fail the test even when the expected message is there as well.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
}

// The result of one run of the program. `status` is the exit code when `exited` is true and -1
// otherwise, so tests assert `exited` first. `out` and `err` are copies of the two output files,
// whose folder is gone by the time the caller sees them.
struct ProgramRun {
  bool exited;  // false when a signal ended it
  int status;
  std::string out, err;
};

// Runs the program with its window module from the bin folder of a fresh picture folder,
// `environment` before it and standard input from `input`; it quits after its first
// frame, without leak checks in the child. Without `pictures` the folder has none, and
// the program and its modules are copied into it, away from the build's pictures.
ProgramRun runProgram(const std::string& environment, const std::string& arguments, bool pictures = true,
                      const std::string& input = "/dev/null") {
  // The folder and all in it are removed when this function returns. That is why the outputs are
  // read into strings in the return statement, while `root` is still alive.
  QTemporaryDir root;
  std::string program = MAHJONG_REPLAY;
  if (pictures) {
    writePictures(root.path());
  } else {
    QDir(root.path()).mkpath("bin");
    const QDir built = QFileInfo(MAHJONG_REPLAY).dir();
    // The program has to be copied together with its modules, because it cannot open a window
    // without libmahjong_window.so, as a later test shows. The pattern takes each of the modules,
    // so that a new one of the same name form needs no change here.
    for (const QString& file : built.entryList({"mahjong-replay", "libmahjong_*.so"}, QDir::Files)) {
      QFile::copy(built.filePath(file), root.path() + "/bin/" + file);
    }
    program = root.path().toStdString() + "/bin/mahjong-replay";
  }
  // Beside the program, in this run's own folder: ctest runs tests side by side.
  const std::string out = root.path().toStdString() + "/program_window.out";
  const std::string err = root.path().toStdString() + "/program_window.err";
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // The option is added behind those already set, where it overrides an earlier detect_leaks and
  // leaves the others in force. When the variable is unset the value is just ":detect_leaks=0".
  const std::string asan = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
  // The run starts in root/bin because the pictures are looked for from there, under
  // ../assets/texture. `environment` comes directly after env, so it may hold options such as -u
  // NAME as well as settings. A program that hangs is ended by timeout after 120 seconds and gives
  // status 124, which fails the test instead of blocking the whole run.
  const std::string command = "cd '" + root.path().toStdString() + "/bin' && env " + environment + " ASAN_OPTIONS='" +
                              asan + "' MAHJONG_EXIT_AFTER_FIRST_FRAME=1 timeout 120 '" + program + "' " +
                              arguments + " <'" + input + "' >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

// Keeps a path with blanks together as one word for the shell. The path itself must hold no single
// quote, as that would end the quoting early.
std::string quotedPath(const std::string& path) { return "'" + path + "'"; }

// The program itself, with its window module, to the first frame on screen. Leaks in
// the window are looked for by the tests above, in this process: at the end of a whole
// program the toolkit's GLX plugin leaves a block that a sanitizer build, unwinding
// quickly, cannot tell from ours.
TEST(Program, OpensTheWindowAndPaintsTheFirstFrame) {
  if (!haveDisplay()) GTEST_SKIP() << "no display to open the window on";
  const ProgramRun run = runProgram("", quotedPath(kTwoHandsPath));
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.err;
}

// A Wayland display that is gone (or a session that says it is Wayland) does not keep
// the window from the X server DISPLAY names.
TEST(Program, OpensOnTheXServerBesideAStaleWaylandDisplay) {
  // Asks for DISPLAY itself and not for haveDisplay(), which is also true with a Wayland display
  // alone. This test replaces the Wayland display by one that does not exist, so an X server is
  // the one way left to open the window.
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no X display";
  // QT_QPA_PLATFORM is removed so that the program makes the choice itself.
  // XDG_SESSION_TYPE=wayland stands for a desktop session that claims Wayland, and must not win
  // over an X server that answers.
  const ProgramRun run = runProgram("-u QT_QPA_PLATFORM XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=bogus "
                                    "XDG_SESSION_TYPE=wayland",
                                    quotedPath(kTwoHandsPath));
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Program, RefusesATypedFileNameOverTheCap) {
  if (!haveDisplay()) GTEST_SKIP() << "no display to open the window on";
  const std::string input = testing::TempDir() + "long_name.in";
  std::ofstream(input, std::ios::binary) << std::string(kMaxTypedFileName + 1, 'a') << "\n";
  // No log is named, so the program asks for one and reads it from `input`, which is one byte over
  // the cap. `pictures` is given just to reach the parameter behind it.
  const ProgramRun run = runProgram("", "", true, input);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Enter file name: ");
  EXPECT_EQ(run.err, "mahjong-replay: the file name typed is longer than 4096 bytes\n");
}

// A program copied away from its window module still runs its headless modes, and
// says why there is no window instead of failing on the way.
TEST(Program, WithoutItsWindowModuleSaysSoAndExitsWithStatusOne) {
  QTemporaryDir folder;
  const std::string program = folder.path().toStdString() + "/mahjong-replay";
  // Copies the executable alone; the modules stay behind in the build folder. The same copy is
  // then run twice, first for the window and then with --summary.
  ASSERT_TRUE(QFile::copy(MAHJONG_REPLAY, QString::fromStdString(program)));
  const std::string err = testing::TempDir() + "no_module.err";
  const std::string run = "'" + program + "' ";
  const std::string quiet = " </dev/null >/dev/null 2>'" + err + "'";
  int status = std::system((run + "'" + kTwoHandsPath + "'" + quiet).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Taken before the second run, because both runs write their errors to the same file.
  const std::string message = readFile(err);
  EXPECT_NE(message.find("mahjong-replay: cannot open the window: "), std::string::npos) << message;
  EXPECT_NE(message.find("libmahjong_window.so"), std::string::npos) << message;
  status = std::system((run + "--summary '" + kTwoHandsPath + "'" + quiet).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(err);
}

TEST_F(Window, ControlsFollowTheDesign) {
  open(readFile(kTwoHandsPath));
  EXPECT_EQ(utf8(form().windowTitle()), "MahJong - log.csv");
  EXPECT_GT(menu(), 0);
  EXPECT_EQ(form().menuBar()->geometry(), QRect(0, 0, form().width(), menu()));
  // The table keeps 876 x 844 design pixels; the docks are beside it.
  EXPECT_EQ(form().tableArea(), QRect(0, menu(), 584, 563));
  EXPECT_EQ(form().height(), menu() + 563 + strip());
  EXPECT_TRUE(form().windowIcon().availableSizes().contains(QSize(32, 32)));
  EXPECT_EQ(form().lumooglPanelControl1->geometry(), QRect(0, menu(), 584, 563));

  const QStringList calibri = {"Calibri", "Carlito"};
  const QStringList cambria = {"Cambria", "Caladea"};
  struct Control {
    QWidget* widget;
    const char* text;  // nullptr for the boxes
    QStringList families;
    double points;
    bool bold;
  };
  const Control controls[] = {
      {form().label1, "東風東", calibri, 14.25, false},   {form().label2, "p0 $: 0", cambria, 10, false},
      {form().label3, "$:0", calibri, 10, false},         {form().label4, "p2 $: 0", cambria, 10, false},
      {form().label5, "$:0", calibri, 10, false},         {form().label6, "餘 64", calibri, 12, true},
      {form().label7, "第", calibri, 14.25, false},       {form().label8, "局", calibri, 14.25, false},
      {form().label9, "第", calibri, 14.25, false},       {form().label10, "手", calibri, 14.25, false},
      {form().button1, "Pause", calibri, 11, true},       {form().numericUpDown1, nullptr, calibri, 9, false},
      {form().numericUpDown2, nullptr, calibri, 9.75, true}, {form().numericUpDown3, nullptr, calibri, 9.75, true},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.widget->objectName().toStdString());
    if (c.text) {
      const auto* label = qobject_cast<QLabel*>(c.widget);
      EXPECT_EQ(utf8(label ? label->text() : static_cast<QPushButton*>(c.widget)->text()), c.text);
    }
    const QFontInfo font(c.widget->font());
    EXPECT_TRUE(c.families.contains(font.family())) << font.family().toStdString();
    EXPECT_DOUBLE_EQ(c.widget->font().pointSizeF(), c.points);
    EXPECT_EQ(font.bold(), c.bold);
    if (auto* label = qobject_cast<QLabel*>(c.widget)) {
      // The status labels let the table show through; the top row's captions are white.
      const bool onTable = label != form().label7 && label != form().label8 && label != form().label9 &&
                           label != form().label10;
      EXPECT_EQ(label->autoFillBackground(), !onTable);
      if (!onTable) {
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::white));
      }
    }
  }
  EXPECT_EQ(form().label6->palette().color(QPalette::WindowText), QColor(0xB2, 0x22, 0x22));
  EXPECT_EQ(form().button1->palette().color(QPalette::ButtonText), QColor(0x80, 0x00, 0x00));
  for (QLabel* seat : {form().label2, form().label3, form().label4, form().label5}) {
    EXPECT_EQ(seat->alignment(), Qt::AlignTop | Qt::AlignHCenter);
  }

  // Fixed places, in design pixels.
  const int top = menu();
  auto design = [top](int x, int y, int w, int h) {
    return QRect(fromDesign(x), top + fromDesign(y), fromDesign(x + w) - fromDesign(x), fromDesign(y + h) - fromDesign(y));
  };
  // The interval box is wider than designed, to the left, so that its unit shows, and
  // keeps left of the button.
  EXPECT_EQ(form().numericUpDown1->size(), design(680, 2, 100, 29).size());
  EXPECT_EQ(form().numericUpDown1->y(), design(680, 2, 100, 29).y());
  EXPECT_LT(form().numericUpDown1->geometry().right(), form().button1->x());
  EXPECT_EQ(utf8(form().numericUpDown1->suffix()), " s");
  EXPECT_FALSE(form().numericUpDown1->toolTip().isEmpty());
  // The hand and turn boxes are wide enough for four digits; the captions follow them.
  const QRect hand = design(46, 0, 58, 31);
  EXPECT_EQ(form().numericUpDown2->pos(), hand.topLeft());
  EXPECT_EQ(form().numericUpDown2->height(), hand.height());
  for (QSpinBox* box : {form().numericUpDown2, form().numericUpDown3}) {
    const auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance("9999")) << box->objectName().toStdString();
  }
  const QWidget* row[] = {form().label7, form().numericUpDown2, form().label8, form().label9,
                          form().numericUpDown3, form().label10};
  for (std::size_t i = 2; i < std::size(row); ++i) {
    EXPECT_GT(row[i]->x(), row[i - 1]->geometry().right()) << row[i]->objectName().toStdString();
  }
  EXPECT_EQ(form().button1->geometry().topRight(), QPoint(tableRight(), top));
  EXPECT_EQ(form().label1->pos(), QPoint(fromDesign(3), top + fromDesign(52)));
  EXPECT_EQ(form().label6->pos(), QPoint(fromDesign(9), top + fromDesign(102)));
  EXPECT_EQ(form().label7->geometry().width(), form().tableArea().width());

  // Ranges and the playing state the window starts in.
  EXPECT_EQ(form().numericUpDown1->decimals(), 1);
  EXPECT_DOUBLE_EQ(form().numericUpDown1->singleStep(), 0.1);
  EXPECT_DOUBLE_EQ(form().numericUpDown1->minimum(), 0.1);
  EXPECT_DOUBLE_EQ(form().numericUpDown1->maximum(), 10);
  EXPECT_DOUBLE_EQ(form().numericUpDown1->value(), 1);
  EXPECT_EQ(form().numericUpDown2->minimum(), 1);
  EXPECT_EQ(form().numericUpDown2->maximum(), 2);  // the log's hands
  EXPECT_EQ(form().numericUpDown3->minimum(), 1);
  EXPECT_EQ(form().numericUpDown3->maximum(), 100);
  expectState(true, true, "Pause", true, false);
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{
           form().numericUpDown1, form().numericUpDown2, form().numericUpDown3}) {
    EXPECT_FALSE(box->keyboardTracking()) << box->objectName().toStdString();
  }

  // Back to front, and the keyboard's way through the controls.
  QList<QWidget*> stacking;
  for (QObject* child : form().children()) {
    if (auto* widget = qobject_cast<QWidget*>(child)) stacking.push_back(widget);
  }
  const QList<QWidget*> backToFront = {
      form().findChild<QMainWindow*>("dockHost", Qt::FindDirectChildrenOnly), form().lumooglPanelControl1, form().label7, form().label1, form().label2, form().label3,
      form().label4, form().label5, form().button1, form().label6, form().numericUpDown1,
      form().numericUpDown2, form().label8, form().label9, form().label10, form().numericUpDown3,
      form().resultBanner(), form().standings(), form().menuBar()};
  EXPECT_EQ(stacking, backToFront) << [&] {
    std::string names;
    for (QWidget* w : stacking) names += w->objectName().toStdString() + " ";
    return names;
  }();
  QWidget* focus = form().lumooglPanelControl1;
  for (QWidget* next : {static_cast<QWidget*>(form().button1), static_cast<QWidget*>(form().numericUpDown1),
                        static_cast<QWidget*>(form().numericUpDown2), static_cast<QWidget*>(form().numericUpDown3)}) {
    focus = focus->nextInFocusChain();
    while (focus->focusPolicy() == Qt::NoFocus || focus->parentWidget() != &form()) focus = focus->nextInFocusChain();
    EXPECT_EQ(focus, next) << focus->objectName().toStdString();
  }
}

TEST_F(Window, ControlsKeepToTheirAnchorsWhenTheWindowGrows) {
  open(readFile(kTwoHandsPath));
  closeDocks();
  // Stretched over the panel, the table is the panel: the labels keep to its edges.
  form().action("actionKeepProportions")->setChecked(false);
  const QList<QWidget*> widgets = {form().label1, form().label2, form().label3, form().label4,
                                   form().label5, form().button1, form().numericUpDown1, form().numericUpDown3};
  const QSize designSize = form().size();
  // Growing along one axis keeps the table's scale (the smaller ratio) at 1, so the
  // moves are those of the anchors alone. (widget index, move for 120 wider, move for
  // 90 higher)
  const int moves[][3] = {{0, 0, 0}, {1, 60, 90}, {2, 120, 45}, {3, 60, 0}, {4, 0, 45}, {5, 120, 0}, {6, 120, 0}, {7, 0, 0}};
  for (const bool wider : {true, false}) {
    SCOPED_TRACE(wider ? "wider" : "higher");
    form().resize(designSize);
    QApplication::processEvents();
    std::vector<QRect> before;
    for (QWidget* w : widgets) before.push_back(w->geometry());
    form().resize(designSize + (wider ? QSize(120, 0) : QSize(0, 90)));
    QApplication::processEvents();
    for (const auto& move : moves) {
      const auto index = static_cast<std::size_t>(move[0]);
      const QRect expected = before[index].translated(wider ? move[1] : 0, wider ? 0 : move[2]);
      EXPECT_EQ(widgets[move[0]]->geometry(), expected) << widgets[move[0]]->objectName().toStdString();
    }
    EXPECT_EQ(form().lumooglPanelControl1->geometry(),
              QRect(0, menu(), form().width(), form().height() - menu() - strip()));
    EXPECT_EQ(form().label7->width(), form().width());
  }
}

// The seat labels get more lines once a hand is read. Each must grow inwards: the bottom seat's
// keeps its lower edge and rises, the right seat's keeps its right edge and its top and widens to
// the left. Otherwise the longer text would run off the table.
TEST_F(Window, SeatLabelsGrowAwayFromTheirAnchoredEdges) {
  open(readFile(kTwoHandsPath));
  const QRect bottom = form().label2->geometry();
  const QRect right = form().label3->geometry();
  form().timer1_Tick();  // two- and three-line texts now
  EXPECT_GT(form().label2->height(), bottom.height());
  EXPECT_EQ(form().label2->geometry().bottom(), bottom.bottom());
  EXPECT_EQ(form().label3->geometry().right(), right.right());
  EXPECT_EQ(form().label3->y(), right.y());
}

TEST_F(Window, FirstTickConsumesTheSetUpAndRefreshesTheLabels) {
  open(readFile(kTwoHandsPath));
  form().timer1_Tick();
  // The same single call that the tick must have made. From here on the two engines can be
  // compared directly, as both have read the set-up and the first record of the hand.
  ASSERT_TRUE(reference().run());
  EXPECT_EQ(cursor(*subject_), cursor(reference()));
  expectLabelsMatchReference();
  EXPECT_EQ(utf8(form().label1->text()), "東風東");
  EXPECT_EQ(form().numericUpDown2->value(), 1);
  EXPECT_EQ(form().numericUpDown3->value(), 1);
  // The turn box now offers the turns of the current hand.
  EXPECT_EQ(form().numericUpDown3->maximum(), 4);
}

// Two clicks return to the first state. The jump boxes are open only while paused, so that the
// values the window writes into them during play cannot be mixed with a user's choice.
TEST_F(Window, PauseAndResumeSwitchTheControls) {
  open(readFile(kTwoHandsPath));
  click();
  expectState(false, true, "Start", true, true);
  click();
  expectState(true, true, "Pause", true, false);
}

TEST_F(Window, IntervalIsRoundedToTheMillisecond) {
  open(readFile(kTwoHandsPath));
  form().numericUpDown1->setValue(10);  // while playing
  EXPECT_EQ(form().timer1->interval(), 10000);
  click();  // pause
  struct Case {
    double start;
    int steps;  // arrow steps of 0.1 from `start`
    int ms;
  };
  // Sums of 0.1 are not exact in binary, so the interval must be rounded and not cut off: five
  // steps from 0.5 have to give 1000 ms and not 999, and seven down from 2.0 give 1300. In the
  // last case the box stops at its minimum, so five steps down from 0.3 end at 0.1, which is 100
  // ms.
  const Case cases[] = {{0.1, 0, 100}, {10, 0, 10000}, {0.5, 5, 1000}, {0.1, 9, 1000}, {2.0, -7, 1300}, {0.3, -5, 100}};
  for (const Case& c : cases) {
    form().numericUpDown1->setValue(c.start);
    // The first step is made here and the rest in the loop, one at a time as a user presses the
    // arrow, so each step starts from the value the last one left.
    if (c.steps != 0) form().numericUpDown1->stepBy(c.steps > 0 ? 1 : -1);
    for (int i = 1; i < std::abs(c.steps); ++i) form().numericUpDown1->stepBy(c.steps > 0 ? 1 : -1);
    EXPECT_EQ(form().timer1->interval(), c.ms) << c.start << " and " << c.steps << " steps";
  }
  // Set while paused, in force on resume.
  form().numericUpDown1->setValue(2.5);
  click();
  EXPECT_TRUE(form().timer1->isActive());
  EXPECT_EQ(form().timer1->interval(), 2500);
}

// A scenario of user actions on the window and the engine calls they must amount to.
struct Action {
  // `value` is the number of ticks for kTick, and a hand or turn counted from 1, as the boxes show
  // it, for kHand, kTurn and kTypeTurn. A click and the Up key ignore it.
  enum Kind { kTick, kClick, kHand, kTurn, kTypeTurn, kTurnUpKey } kind;
  int value = 0;
};
struct Call {
  // `value` is how often to run for kRun, a hand counted from 0 for kSetRound, and a turn counted
  // from 1 for kSetTurn. The user's hand 2 is therefore written as kSetRound with 1.
  enum Kind { kRun, kSetRound, kSetTurn } kind;
  int value = 0;
};
// One row of the table below. The actions are all carried out on the window first, then the calls
// on the reference engine, and just the final states are compared. `log` points to a string that
// must outlive the tests, which is why it is given a constant of this file.
struct Scenario {
  const char* name;
  std::vector<Action> actions;
  std::vector<Call> calls;
  int hand, turn;  // what the boxes show afterwards
  const std::string* log = nullptr;  // two_hands.csv unless given
};

// GoogleTest finds this function by its name and uses it in its messages; without it a scenario
// would be printed as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class WindowScenario : public Window, public testing::WithParamInterface<Scenario> {};

TEST_P(WindowScenario, AmountsToTheEngineCalls) {
  open(GetParam().log ? *GetParam().log : readFile(kTwoHandsPath));
  for (const Action& action : GetParam().actions) {
    switch (action.kind) {
      case Action::kTick:
        for (int i = 0; i < action.value; ++i) form().timer1_Tick();
        break;
      case Action::kClick:
        click();
        break;
      case Action::kHand:
        form().numericUpDown2->setValue(action.value);
        break;
      case Action::kTurn:
        form().numericUpDown3->setValue(action.value);
        break;
      case Action::kTypeTurn:
        form().numericUpDown3->setFocus();
        // Selecting the old number makes the typed digits replace it instead of being added to it.
        // The Return key afterwards is what reports the value, as the box does not report each
        // digit.
        form().numericUpDown3->selectAll();
        QTest::keyClicks(form().numericUpDown3, QString::number(action.value));
        QTest::keyClick(form().numericUpDown3, Qt::Key_Return);
        break;
      case Action::kTurnUpKey:
        form().numericUpDown3->setFocus();
        QTest::keyClick(form().numericUpDown3, Qt::Key_Up);
        break;
    }
  }
  for (const Call& call : GetParam().calls) {
    switch (call.kind) {
      case Call::kRun:
        for (int i = 0; i < call.value; ++i) reference().run();
        break;
      case Call::kSetRound:
        reference().setRound(static_cast<std::uint32_t>(call.value));
        break;
      case Call::kSetTurn:
        reference().setTurn(static_cast<std::uint32_t>(call.value));
        break;
    }
  }
  // The cursor shows that both engines stand on the same record, and the labels that the window
  // was refreshed after its last call. The boxes are compared with fixed numbers, because they can
  // differ from the engine, for example when they were written while playing.
  EXPECT_EQ(cursor(*subject_), cursor(reference()));
  EXPECT_EQ(subject_->turnCount, reference().turnCount);
  expectLabelsMatchReference();
  EXPECT_EQ(form().numericUpDown2->value(), GetParam().hand);
  EXPECT_EQ(form().numericUpDown3->value(), GetParam().turn);
}

using A = Action;
using C = Call;
// A hand jump is followed by the turn box going to 1, and that change is itself a turn jump unless
// the box already shows 1. After three ticks hand 2 therefore means setRound(1) and setTurn(1);
// after a single tick, with the box at 1, it means setRound(1) alone. Box changes while playing
// appear in no call at all, as the first row shows.
INSTANTIATE_TEST_SUITE_P(
    Jumps, WindowScenario,
    testing::Values(
        Scenario{"BoxWritesWhilePlayingMakeNoJump",
                 {{A::kTick, 3}, {A::kHand, 2}, {A::kTurn, 4}}, {{C::kRun, 3}}, 2, 4},
        Scenario{"HandJumpIsFollowedByTheNestedTurnJump",
                 {{A::kTick, 3}, {A::kClick}, {A::kHand, 2}},
                 {{C::kRun, 3}, {C::kSetRound, 1}, {C::kSetTurn, 1}}, 2, 1},
        Scenario{"HandJumpWithTheTurnBoxAtOneMakesNoTurnJump",
                 {{A::kTick, 1}, {A::kClick}, {A::kHand, 2}}, {{C::kRun, 1}, {C::kSetRound, 1}}, 2, 1},
        Scenario{"HandJumpBackToTheFirstHandResetsTheScores",
                 {{A::kTick, 13}, {A::kClick}, {A::kHand, 1}}, {{C::kRun, 13}, {C::kSetRound, 0}}, 1, 1},
        Scenario{"TurnJump", {{A::kTick, 1}, {A::kClick}, {A::kTurn, 3}}, {{C::kRun, 1}, {C::kSetTurn, 3}}, 1, 3},
        Scenario{"TurnJumpByTypingTheNumber",
                 {{A::kTick, 1}, {A::kClick}, {A::kTypeTurn, 4}}, {{C::kRun, 1}, {C::kSetTurn, 4}}, 1, 4},
        Scenario{"TurnJumpByTheArrowKey",
                 {{A::kTick, 1}, {A::kClick}, {A::kTurnUpKey}}, {{C::kRun, 1}, {C::kSetTurn, 2}}, 1, 2},
        // The replay has moved on to turn 4, but 3 is the turn of the last jump.
        Scenario{"SameTurnAsTheLastTurnJumpDoesNothing",
                 {{A::kTick, 1}, {A::kClick}, {A::kTurn, 3}, {A::kClick}, {A::kTick, 1}, {A::kClick}, {A::kTurn, 3}},
                 {{C::kRun, 1}, {C::kSetTurn, 3}, {C::kRun, 1}}, 1, 3},
        // Hand 2's last turn has one record: the jump reads on past the log's end, and
        // the boxes keep the last position they could show.
        Scenario{"TurnJumpPastTheEndOfTheLog",
                 {{A::kTick, 14}, {A::kClick}, {A::kTurn, 3}}, {{C::kRun, 14}, {C::kSetTurn, 3}}, 2, 3},
        // The hand has no turn 2: the jump stops at its next turn that has lines.
        Scenario{"TurnJumpToATurnTheHandSkipsStopsAtItsNextTurn",
                 {{A::kTick, 1}, {A::kClick}, {A::kTurn, 2}}, {{C::kRun, 1}, {C::kSetTurn, 2}}, 1, 3, &kGapInTurns}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST_F(Window, LastRecordLeadsToTheEndedState) {
  open(readFile(kTwoHandsPath));
  int ticks = 0;
  // The bound of 1000 ends the loop should the timer not be stopped at the log's end; the count
  // checked below would then fail the test instead of letting it hang.
  while (form().timer1->isActive() && ticks < 1000) {
    form().timer1_Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 18);  // 17 records, then the tick that finds none
  // Paused at the end, with every control still there for a step back or a jump.
  expectState(false, true, "Start", true, true);
  EXPECT_TRUE(form().atEnd());
  EXPECT_EQ(utf8(form().label1->text()), "End");
  EXPECT_EQ(utf8(form().label6->text()), "");
  // The seat labels keep what the last record left.
  for (int i = 0; i < 17; ++i) reference().run();
  // The reference has read the 17 records but has not tried for one more, so its texts are those
  // of the last step. The first of its labels belongs to label1, which now reads "End", so the
  // seats are taken from index 1 on.
  const StatusTexts last = statusTexts(reference());
  const QLabel* seats[] = {form().label2, form().label3, form().label4, form().label5};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(utf8(seats[i]->text()), last.labels[static_cast<std::size_t>(1 + i)]);
}

// A log without a hand shows nothing of a game: no "End", no seat labels, no standings,
// only the prompt to open a log; Play and the steps do nothing.
TEST_F(Window, EmptyLogOpensEmptyWithThePromptToOpenALog) {
  open("");
  EXPECT_EQ(form().numericUpDown2->maximum(), 0);
  form().timer1_Tick();
  expectState(false, true, "Start", true, true);
  EXPECT_TRUE(form().showsNoLog());
  for (QLabel* label : {form().label1, form().label2, form().label3, form().label4, form().label5, form().label6}) {
    EXPECT_EQ(utf8(label->text()), "") << label->objectName().toStdString();
  }
  ASSERT_NE(form().openPrompt(), nullptr);
  EXPECT_TRUE(form().openPrompt()->isVisible());
  EXPECT_TRUE(form().tableRect().contains(form().openPrompt()->geometry()));
  EXPECT_FALSE(form().standings()->isVisible());
  // Play and a step find nothing there.
  click();
  expectState(false, true, "Start", true, true);
  form().stepForward();
  EXPECT_EQ(utf8(form().label1->text()), "");
  EXPECT_FALSE(form().standings()->isVisible());
}

TEST_F(Window, SeatLabelsShowNegativeScoresAndDealerMarks) {
  open(kDealerMarks);
  form().timer1_Tick();
  // The mark with its count comes on a line of its own below the score. The side seats break the
  // line after the name, "p1\r\n$: 0", while the bottom and top seats write name and score on one
  // line, "p2   $: 0".
  EXPECT_EQ(utf8(form().label5->text()), "p1\r\n$: 0\r\n莊x2");
  form().timer1_Tick();
  form().timer1_Tick();  // the score record
  EXPECT_EQ(utf8(form().label2->text()), "p2   $: 0\r\n");
  EXPECT_EQ(utf8(form().label4->text()), "p0   $: 10\r\n");
  EXPECT_EQ(utf8(form().label5->text()), "p1\r\n$: -10\r\n莊x2");
  form().timer1_Tick();  // the second hand
  // In the second hand the players have moved round one seat: p0, who was at the top, is now at
  // the bottom and has the dealer's mark, without a count. The scores of the first hand go with
  // the players.
  EXPECT_EQ(utf8(form().label2->text()), "p0   $: 10\r\n莊");
  EXPECT_EQ(utf8(form().label3->text()), "p1\r\n$: -10\r\n");
  EXPECT_EQ(utf8(form().label6->text()), "餘 63");
}

TEST_F(Window, PanelDrawsTheTableOnWhite) {
  open(readFile(kTwoHandsPath));
  form().timer1_Tick();
  const QImage frame = window_fixture::panelFrame(form());
  ASSERT_FALSE(frame.isNull());
  // A point of the table's 100 x 100 view, y upwards.
  auto at = [&](double x, double y) {
    // Image rows count from the top while the table's y counts from the bottom, so y is turned
    // over. The bottom seat's wind at y = 41.5 is read at 0.585 of the height. Using the frame's
    // own size keeps this right on screens where a window pixel is several frame pixels.
    return frame.pixelColor(static_cast<int>(x / 100 * frame.width()), static_cast<int>((1 - y / 100) * frame.height()));
  };
  struct Spot {
    const char* what;
    double x, y;
    QColor colour;
  };
  // The spots mirror one another about the middle at 50. The winds lie 8.5 away from it, 41.5
  // below and 58.5 to the right, and the hands 38.5 away, 88.5 above and 11.5 to the left. A table
  // drawn turned or upside down would leave some of them white.
  const Spot spots[] = {
      {"corner", 1, 1, Qt::white},
      {"corner", 99, 99, Qt::white},
      {"middle", 50, 50, Qt::white},
      {"bottom seat's wind", 50, 41.5, kWindColour},
      {"right seat's wind", 58.5, 50, kWindColour},
      {"top seat's hand", 50, 88.5, kTileColour},
      {"left seat's hand", 11.5, 50, kTileColour},
      {"bottom seat's drawn tile", 79.5, 11.5, kTileColour},
  };
  for (const Spot& spot : spots) EXPECT_EQ(at(spot.x, spot.y), spot.colour) << spot.what;
}

// ---- Steps, jumps, keys and menus ------------------------------------------------

const std::string kSamplePath = std::string(TEST_DATA_DIR) + "/../../assets/logs/test2.csv";

// The position the window shows: the engine's cursor and line, the labels, the boxes.
std::string windowPosition(const MyForm& form, const Subject& subject) {
  // Joins what the engine says (cursor and line number) with what the window shows (labels and
  // boxes), in the layout of the headless block, where the hand and turn lines come after the
  // labels. A single comparison with referencePosition then covers both sides.
  return cursor(subject) + " line " + std::to_string(subject.lastLineNumber()) + "\n" + windowLabels(form) + "hand " +
         std::to_string(form.numericUpDown2->value()) + "\nturn " + std::to_string(form.numericUpDown3->value()) + "\n";
}

// The same for the reference engine, read as the headless labels block reads it.
std::string referencePosition(const Subject& subject) {
  return cursor(subject) + " line " + std::to_string(subject.lastLineNumber()) + "\n" + labelsBlock(subject);
}

// A step or jump of the window: its key, its menu entry, and the engine calls that it
// must amount to on the reference engine.
struct Move {
  const char* name;
  int ticksBefore;  // steps played before it (the window is paused after them unless `playing`)
  bool playing;     // the move comes while playing: it pauses first
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* action;
  // Called on the reference engine after the window has moved. It starts from the same step, since
  // prepare makes one run on the reference for each tick of the window.
  std::function<void(Subject&)> reference;
};

void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

class WindowMove : public Window, public testing::WithParamInterface<Move> {
 protected:
  void prepare() {
    open(readFile(kSamplePath));
    // Key shortcuts work only in the active window, so the key tests would do nothing before the
    // window manager has made it so. The wait comes before the ticks, so that no key can be sent
    // too early.
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    for (int i = 0; i < GetParam().ticksBefore; ++i) {
      form().timer1_Tick();
      reference().run();
    }
    // The window starts out playing, so a click is needed to pause it. When `playing` is set the
    // click is left out and the move itself has to pause.
    if (!GetParam().playing) click();
  }
  void expectReached() {
    EXPECT_FALSE(form().timer1->isActive());  // paused, also when it came while playing
    // This is the first moment the reference makes the move. A null turn or a hand edge is handled
    // by the engine's own methods, so the window has to agree with them there too.
    GetParam().reference(reference());
    EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));
  }
};

TEST_P(WindowMove, KeyReachesTheEnginesPosition) {
  prepare();
  QTest::keyClick(&form(), GetParam().key, GetParam().modifiers);
  expectReached();
}

TEST_P(WindowMove, MenuEntryReachesTheEnginesPosition) {
  prepare();
  QAction* entry = form().action(GetParam().action);
  ASSERT_NE(entry, nullptr);
  // The entry shows the key.
  EXPECT_TRUE(entry->shortcuts().contains(QKeySequence(GetParam().key | GetParam().modifiers)));
  entry->trigger();
  expectReached();
}

// Hand 2 of test2.csv starts at step 64; step 90 is inside it.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowMove,
    testing::Values(
        Move{"StepForward", 5, false, Qt::Key_Right, Qt::NoModifier, "actionStepForward", [](Subject& s) { s.run(); }},
        Move{"StepForwardWhilePlaying", 5, true, Qt::Key_Right, Qt::NoModifier, "actionStepForward",
             [](Subject& s) { s.run(); }},
        Move{"StepBack", 5, false, Qt::Key_Left, Qt::NoModifier, "actionStepBack", [](Subject& s) { s.stepBack(); }},
        Move{"StepBackWhilePlaying", 5, true, Qt::Key_Left, Qt::NoModifier, "actionStepBack",
             [](Subject& s) { s.stepBack(); }},
        Move{"StepBackIntoThePreviousHand", 64, false, Qt::Key_Left, Qt::NoModifier, "actionStepBack",
             [](Subject& s) {
               // Checks that 64 steps really end on the first step of hand 2. If the sample log
               // changed, the step back might stay inside a hand and the test would pass without
               // showing what its name says.
               ASSERT_EQ(s.currRound, 1u);  // at the first step of hand 2
               s.stepBack();
               EXPECT_EQ(s.currRound, 0u);
             }},
        Move{"TurnForward", 5, false, Qt::Key_Right, Qt::ShiftModifier, "actionTurnForward",
             [](Subject& s) { s.turnForward(); }},
        Move{"TurnBack", 9, false, Qt::Key_Left, Qt::ShiftModifier, "actionTurnBack", [](Subject& s) { s.turnBack(); }},
        Move{"NextHand", 5, false, Qt::Key_PageDown, Qt::NoModifier, "actionNextHand",
             [](Subject& s) { s.setRound(s.currRound + 1); }},
        Move{"NextHandByBracket", 5, false, Qt::Key_BracketRight, Qt::NoModifier, "actionNextHand",
             [](Subject& s) { s.setRound(s.currRound + 1); }},
        Move{"PreviousHand", 90, false, Qt::Key_PageUp, Qt::NoModifier, "actionPreviousHand",
             [](Subject& s) { s.setRound(s.currRound - 1); }},
        Move{"PreviousHandByBracket", 90, true, Qt::Key_BracketLeft, Qt::NoModifier, "actionPreviousHand",
             [](Subject& s) { s.setRound(s.currRound - 1); }},
        Move{"StartOfHand", 9, false, Qt::Key_Home, Qt::NoModifier, "actionHandStart",
             [](Subject& s) { s.goToHandStart(); }},
        Move{"EndOfHand", 9, false, Qt::Key_End, Qt::NoModifier, "actionHandEnd", [](Subject& s) { s.goToHandEnd(); }}),
    [](const testing::TestParamInfo<Move>& info) { return info.param.name; });

TEST_F(Window, EveryMenuEntryWithAKeyShowsItInItsTooltip) {
  open(readFile(kTwoHandsPath));
  int withKeys = 0;
  for (QAction* entry : form().findChildren<QAction*>()) {
    if (entry->shortcut().isEmpty()) continue;
    ++withKeys;
    // The native form of the key is looked for, as this is how the platform writes it for the
    // user. Entries without a key have nothing to show and were passed over above.
    EXPECT_TRUE(entry->toolTip().contains(entry->shortcut().toString(QKeySequence::NativeText)))
        << entry->objectName().toStdString();
  }
  EXPECT_GE(withKeys, 16);
  // Help > Keys lists them.
  form().action("actionKeys")->trigger();
  ASSERT_NE(form().keysBox(), nullptr);
  EXPECT_TRUE(form().keysBox()->isVisible());
  for (const KeyHelp& key : keyHelp()) {
    // The box holds rich text, so a key's name is looked for in its escaped form; a name with < or
    // & in it would not be found as written.
    EXPECT_TRUE(form().keysBox()->text().contains(QString::fromUtf8(key.keys).toHtmlEscaped())) << key.keys;
  }
  form().keysBox()->close();
  EXPECT_NE(form().button1->toolTip().indexOf("Space"), -1);
  EXPECT_FALSE(form().numericUpDown1->toolTip().isEmpty());
}

TEST_F(Window, SpacePlaysAndPausesWhereverTheFocusIsUnlessANumberIsBeingTyped) {
  open(readFile(kTwoHandsPath));
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  for (QWidget* focus : std::initializer_list<QWidget*>{form().lumooglPanelControl1, form().button1,
                                                       form().numericUpDown1, form().numericUpDown3}) {
    SCOPED_TRACE(focus->objectName().toStdString());
    focus->setFocus();
    // Each pass compares with the state just before it, so the four focus places may toggle play
    // and pause in turn without a reset between them.
    const bool before = form().timer1->isActive();
    // Sent to the widget that has the focus, as a real key press would be. Sent to the form
    // instead, it would miss the button and the boxes, which have their own use for Space.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_NE(form().timer1->isActive(), before);
  }
  // Typing a number: the box keeps its keys, Space and the arrows among them.
  if (form().timer1->isActive()) click();
  form().numericUpDown3->setFocus();
  QTest::keyClicks(QApplication::focusWidget(), "3");
  // Taken after the 3 has been typed, so that the comparison judges just Space and Left. The 3 is
  // not yet reported to the window, because the box waits for Enter.
  const std::string before = windowPosition(form(), *subject_);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_FALSE(form().timer1->isActive());
  EXPECT_EQ(windowPosition(form(), *subject_), before);
  // Enter ends the typing; the keys are the window's again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(form().timer1->isActive());
}

TEST_F(Window, PlusAndMinusStepTheInterval) {
  open(readFile(kTwoHandsPath));
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  struct Case {
    Qt::Key key;
    int ms;  // from 1 s
  };
  // Plus makes the replay faster, so it takes 0.1 s off the interval, and Minus adds 0.1 s. The
  // equals key counts as Plus because on many keyboards it is the same key without Shift. The
  // interval goes back to 1 s before each case.
  for (const Case& c : {Case{Qt::Key_Plus, 900}, Case{Qt::Key_Equal, 900}, Case{Qt::Key_Minus, 1100}}) {
    form().numericUpDown1->setValue(1.0);
    QTest::keyClick(&form(), c.key);
    EXPECT_EQ(form().timer1->interval(), c.ms) << c.key;
  }
}

// Answers the next modal dialog with `answer` as soon as it shows.
void answerNextDialog(std::function<void(QWidget*)> answer) {
  // To be called before the dialog is opened, because opening it blocks the caller until it is
  // closed. The timer then fires inside the dialog's own event loop. `answer` is copied into the
  // lambda, as it runs after this function has returned.
  QTimer::singleShot(0, [answer] {
    QWidget* dialog = QApplication::activeModalWidget();
    // The timer may fire before a dialog is up; it then sets itself again and looks once more in
    // the next round of the event loop. It does so until a modal dialog appears, so a call must be
    // followed by something that opens one.
    if (dialog == nullptr) {
      answerNextDialog(answer);
      return;
    }
    answer(dialog);
  });
}

TEST_F(Window, GoToLineReachesTheStepThatReadsIt) {
  open(readFile(kSamplePath));
  // Line 30 and a line in no hand (far past the end).
  answerNextDialog([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    input->setTextValue("30");
    input->accept();
  });
  // Returns once the answer above has accepted the dialog, so the jump has been made when the next
  // line runs.
  form().action("actionGoToLine")->trigger();
  EXPECT_FALSE(form().timer1->isActive());
  ASSERT_TRUE(reference().goToLine(30));
  EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));

  const std::string before = windowPosition(form(), *subject_);
  // A line that no hand holds is refused: the method returns false, a notice names the number, and
  // the position is the one from before. Called directly rather than through the dialog, so that
  // the return value can be checked.
  EXPECT_FALSE(form().goToLine(99999999));
  EXPECT_EQ(windowPosition(form(), *subject_), before);
  ASSERT_NE(form().noticeBox(), nullptr);
  EXPECT_TRUE(form().noticeBox()->text().contains("99999999"));
  form().noticeBox()->close();
}

// The prompt says which lines the log's hands hold.
TEST_F(Window, GoToLinePromptGivesTheLogsLineRange) {
  open(readFile(kSamplePath));
  ASSERT_FALSE(form().results().empty());
  const QString range = QString("%1 to %2").arg(form().results().front().firstLine).arg(form().results().back().lastLine);
  QString asked;
  answerNextDialog([&asked](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    asked = input->labelText();
    input->reject();
  });
  form().action("actionGoToLine")->trigger();
  EXPECT_TRUE(asked.contains(range)) << asked.toStdString() << " should name " << range.toStdString();
  EXPECT_EQ(subject_->lastLineNumber(), 0u) << "cancelled: no jump";
}

// The hand box of a long log shows its five-digit hands whole, and its caption follows it.
TEST_F(Window, TheHandBoxShowsFiveDigits) {
  open(readFile(kSamplePath));
  QSpinBox* box = form().numericUpDown2;
  box->setMaximum(99999);
  box->setValue(88888);  // while playing the box only shows a value
  auto* edit = box->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  QApplication::processEvents();
  const int text = QFontMetrics(edit->font()).horizontalAdvance("88888");
  EXPECT_GE(edit->width(), text) << "the field is " << edit->width() << " px, the text " << text;
  EXPECT_GE(form().label8->x(), box->geometry().right()) << "局 after the box";
  EXPECT_GE(form().label9->x(), form().label8->geometry().right());
}

TEST_F(Window, EndIsNotADeadEnd) {
  open(readFile(kTwoHandsPath));
  while (!form().atEnd()) {
    form().timer1_Tick();
    // The reference makes the last, fruitless run as well. Both engines then stand past the final
    // record, and one stepBack on each has the same starting point.
    reference().run();
  }
  EXPECT_EQ(utf8(form().label1->text()), "End");
  // Play does nothing there.
  click();
  EXPECT_FALSE(form().timer1->isActive());
  // A step back shows the last step again, as forward playback had it.
  form().stepBack();
  reference().stepBack();
  EXPECT_FALSE(form().atEnd());
  EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));
  // The step back had returned to the last record, so the first of these finds none left and is
  // the end again. The second is made at the end and must leave the window there.
  form().stepForward();
  form().stepForward();
  EXPECT_TRUE(form().atEnd());
  // A hand jump and a turn jump from the end.
  form().previousHand();
  reference().setRound(0);
  EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));
  while (!form().atEnd()) form().stepForward();
  form().numericUpDown3->setValue(2);
  // The reference was left at the start of hand 1, while the window had played on to the end in
  // hand 2. It has to be taken to that hand first, since a turn jump stays within the current
  // hand.
  reference().setRound(1);
  reference().setTurn(2);
  EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));
}

TEST_F(Window, StepBackFromEveryStepOfTheSampleGameShowsTheStepBefore) {
  open(readFile(kSamplePath));
  click();
  // Entry 0 is the window before any step, and entry k the window after k steps. The whole game is
  // recorded this way before the walk back begins.
  std::vector<std::string> forward = {windowPosition(form(), *subject_)};
  while (true) {
    form().stepForward();
    if (form().atEnd()) break;
    forward.push_back(windowPosition(form(), *subject_));
  }
  // Makes sure that the walk back has something to check; a log that failed to load would
  // otherwise pass with hardly a step.
  ASSERT_GT(forward.size(), 100u);
  // The first step back from the end shows the last step; then each one the step before.
  form().stepBack();
  ASSERT_EQ(windowPosition(form(), *subject_), forward.back());
  // A step back from step k must look exactly like entry k - 1, labels and boxes included. With
  // 100 entries, k would run from 99 down to 2 and end on entry 1. Entry 0 cannot be reached
  // again: the first step is as far back as the window goes.
  for (std::size_t k = forward.size() - 1; k >= 2; --k) {
    form().stepBack();
    ASSERT_EQ(windowPosition(form(), *subject_), forward[k - 1]) << "back from step " << k;
  }
  // Back from the first step changes nothing.
  form().stepBack();
  EXPECT_EQ(windowPosition(form(), *subject_), forward[1]);
}

// ---- Opening logs ----------------------------------------------------------------

// A log file of its own in a temporary folder.
struct LogFile {
  // The folder is declared before the path because members are set up in this order and the path
  // is built from the folder's name. The folder and the log go when the object does, so it must
  // outlive the window that loads or reloads the log.
  QTemporaryDir folder;
  std::string path;
  explicit LogFile(const std::string& bytes, const char* name = "game.csv")
      : path(folder.path().toStdString() + "/" + name) {
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before anyone opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

// Paused, a log opened by File > Open, a drop or Open Recent shows its first position at
// once, not a blank table until the next step.
TEST_F(Window, ALogOpenedWhilePausedShowsItsFirstPositionAtOnce) {
  const LogFile first(readFile(kTwoHandsPath), "first.csv");
  const LogFile second(readFile(kSamplePath), "second.csv");
  openFile(first.path);
  form().timer1_Tick();
  click();  // paused
  ASSERT_FALSE(form().timer1->isActive());
  const auto expectFirstPosition = [this](const std::string& path) {
    EXPECT_FALSE(form().timer1->isActive()) << "still paused";
    EXPECT_EQ(subject_->fileName(), path);
    Subject reference(path);
    reference.setSummaryStream(summary_);
    reference.run();
    EXPECT_NE(subject_->lastLineNumber(), 0u);
    EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference));
  };
  {
    SCOPED_TRACE("a drop");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(second.path))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &drop);
    expectFirstPosition(second.path);
  }
  {
    SCOPED_TRACE("Open Recent");
    const int index = static_cast<int>(form().recentFiles().indexOf(QFileInfo(QString::fromStdString(first.path)).absoluteFilePath()));
    ASSERT_GE(index, 0);
    form().findChild<QAction*>(QString("recent%1").arg(index))->trigger();
    expectFirstPosition(first.path);
  }
  {
    SCOPED_TRACE("File > Open...");
    answerNextDialog([&second](QWidget* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      files->selectFile(QString::fromStdString(second.path));
      QMetaObject::invokeMethod(files, "accept");
    });
    form().action("actionOpen")->trigger();
    expectFirstPosition(second.path);
  }
}

// File > Open starts in the folder of the log shown, wherever the viewer was started.
TEST_F(Window, TheOpenDialogStartsInTheFolderOfTheLogShown) {
  const LogFile log(readFile(kTwoHandsPath));
  ASSERT_NE(QDir::currentPath(), log.folder.path());
  openFile(log.path);
  QString folder;
  answerNextDialog([&folder](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    folder = files->directory().absolutePath();
    QMetaObject::invokeMethod(files, "reject");
  });
  form().action("actionOpen")->trigger();
  EXPECT_EQ(folder, QDir(log.folder.path()).absolutePath());
}

// Started from a launcher, with the first file dialog cancelled: the sample game's name
// was the prompt's only. The window is empty, with its prompt to open a log: no banner
// about a file nobody chose, no title naming it, no "End", no standings or chart of zeros.
TEST_F(Window, ACancelledFirstDialogLeavesAnEmptyWindowWithThePromptToOpenALog) {
  QTemporaryDir folder;
  const std::string missing = folder.path().toStdString() + "/test2.csv";
  form_.reset();
  testing::internal::CaptureStderr();
  subject_ = std::make_unique<Subject>(missing);
  reference_ = std::make_unique<Subject>("log.csv", std::string());
  subject_->setSummaryStream(summary_);
  FormOptions options;
  options.noLog = true;
  form_ = std::make_unique<MyForm>(*subject_, options);
  ASSERT_TRUE(window_fixture::showWindow(*form_));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(form().banner(), nullptr);
  EXPECT_FALSE(form().reportedProblem());
  EXPECT_EQ(utf8(form().windowTitle()), "MahJong");
  ASSERT_NE(form().openPrompt(), nullptr);
  EXPECT_TRUE(form().openPrompt()->isVisible());
  for (int i = 0; i < 3; ++i) form().timer1_Tick();
  form().stepForward();
  EXPECT_FALSE(form().timer1->isActive());
  EXPECT_EQ(utf8(form().label1->text()), "");
  EXPECT_FALSE(form().standings()->isVisible());
  EXPECT_EQ(form().scoreChart()->handCount(), 0);
  for (QAbstractAxis* axis : form().scoreChart()->chart()->axes()) EXPECT_FALSE(axis->isVisible());
  EXPECT_TRUE(form().results().empty());
  // The prompt opens a log, which shows at once.
  const LogFile log(readFile(kTwoHandsPath));
  answerNextDialog([&log](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    files->selectFile(QString::fromStdString(log.path));
    QMetaObject::invokeMethod(files, "accept");
  });
  QTest::mouseClick(form().openPrompt(), Qt::LeftButton);
  EXPECT_EQ(subject_->fileName(), log.path);
  EXPECT_FALSE(form().openPrompt()->isVisible());
  EXPECT_FALSE(form().showsNoLog());
  EXPECT_EQ(utf8(form().windowTitle()), "MahJong - game.csv");
  EXPECT_NE(subject_->lastLineNumber(), 0u);
  EXPECT_EQ(form().results().size(), 2u);
}

TEST_F(Window, OpenDropAndRecentLoadTheLogInPlace) {
  const LogFile first(readFile(kTwoHandsPath), "first.csv");
  const LogFile second(readFile(kSamplePath), "second.csv");
  openFile(first.path);
  // Kept to show later that opening a log loads it into the same engine object. The form and the
  // test both hold on to that object, so replacing it would leave them with the old one.
  Subject* engine = subject_.get();
  for (int i = 0; i < 3; ++i) form().timer1_Tick();
  EXPECT_EQ(utf8(form().windowTitle()), "MahJong - first.csv");

  struct Way {
    const char* name;
    std::function<void(const std::string&)> open;
  };
  const Way ways[] = {
      {"File > Open...",
       [this](const std::string& path) {
         answerNextDialog([path](QWidget* dialog) {
           auto* files = qobject_cast<QFileDialog*>(dialog);
           ASSERT_NE(files, nullptr);
           files->selectFile(QString::fromStdString(path));
           // accept is not public in QFileDialog, so it is called by name through Qt's meta-object
           // system.
           QMetaObject::invokeMethod(files, "accept");
         });
         form().action("actionOpen")->trigger();
       }},
      {"a drop",
       [this](const std::string& path) {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
         // A drop is offered first and must be accepted before the toolkit would deliver it, so
         // both events are sent in that order. They are sent to the form itself, wherever on it
         // the point may lie.
         QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&form(), &enter);
         EXPECT_TRUE(enter.isAccepted());
         QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&form(), &drop);
       }},
      {"Open Recent",
       [this](const std::string& path) {
         // The recent files are kept as absolute paths, so the path has to be brought to that form
         // before it is looked up. Its place in the list is also the number in the entry's name,
         // so the second file is recent1.
         const QString wanted = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
         const int index = static_cast<int>(form().recentFiles().indexOf(wanted));
         ASSERT_GE(index, 0);
         auto* entry = form().findChild<QAction*>(QString("recent%1").arg(index));
         ASSERT_NE(entry, nullptr);
         entry->trigger();
       }},
  };
  // The two logs take turns: second, first, second. By the third way, Open Recent, the wanted log
  // is therefore not the one shown but the one behind it in the list.
  const std::string* next = &second.path;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Opening a log has to leave play or pause as it was, so the state is taken before and
    // compared after.
    const bool playing = form().timer1->isActive();
    way.open(*next);
    EXPECT_EQ(subject_.get(), engine);  // the one engine, loaded again
    EXPECT_EQ(subject_->fileName(), *next);
    EXPECT_EQ(utf8(form().windowTitle()), "MahJong - " + QFileInfo(QString::fromStdString(*next)).fileName().toStdString());
    EXPECT_EQ(form().timer1->isActive(), playing);
    // Reset: the window of a log that has shown no step, then it plays as usual.
    EXPECT_EQ(utf8(form().label1->text()), "東風東");
    EXPECT_EQ(form().numericUpDown2->value(), 1);
    EXPECT_EQ(form().numericUpDown2->maximum(), static_cast<int>(subject_->roundCount));
    EXPECT_EQ(form().recentFiles().front(), QFileInfo(QString::fromStdString(*next)).absoluteFilePath());
    // A fresh engine on the same file stands for a log that has shown no step. One tick against
    // one run then proves that nothing of the previous log is left in the window.
    reference_ = std::make_unique<Subject>(*next);
    reference_->setSummaryStream(summary_);
    form().timer1_Tick();
    reference().run();
    EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));
    next = next == &second.path ? &first.path : &second.path;
  }
  // Two entries after four loads of two files: a log that is opened again moves to the front of
  // the list instead of being added a second time.
  EXPECT_EQ(form().recentFiles().size(), 2);
}

TEST_F(Window, UnreadableLogShowsItsErrorAndThePreviousLogStays) {
  const LogFile good(readFile(kTwoHandsPath));
  openFile(good.path);
  for (int i = 0; i < 3; ++i) form().timer1_Tick();
  const std::string before = windowPosition(form(), *subject_);
  QTemporaryDir folder;
  // The message is expected on standard error too, so it is captured around the one call that
  // writes it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(form().openLog(folder.path() + "/missing.csv"));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(form().banner(), nullptr);
  EXPECT_TRUE(form().banner()->text().contains("missing.csv"));
  EXPECT_NE(err.find("missing.csv"), std::string::npos);
  EXPECT_TRUE(form().reportedProblem());
  // A failed open must not touch the engine, the labels, the boxes or the title. The tick below
  // then shows that the old log can still be read on from the same place.
  EXPECT_EQ(windowPosition(form(), *subject_), before);
  EXPECT_EQ(utf8(form().windowTitle()), "MahJong - game.csv");
  form().timer1_Tick();  // and it plays on
  EXPECT_NE(windowPosition(form(), *subject_), before);
}

TEST_F(Window, ReloadReadsTheFileAgainAndReturnsToTheSameStep) {
  const LogFile log(readFile(kTwoHandsPath));
  openFile(log.path);
  click();
  form().nextHand();
  // Hand 2 plus two steps is the position that the reload has to find again. The reference repeats
  // it below as setRound(1) and two runs on the changed file.
  for (int i = 0; i < 2; ++i) form().stepForward();
  EXPECT_EQ(form().numericUpDown2->value(), 2);
  // The file changes: it now holds the sample game.
  std::ofstream(log.path, std::ios::binary | std::ios::trunc) << readFile(kSamplePath);
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  // The key is pressed and not the method called, so that the test also covers the shortcut; this
  // is why the window is made active first.
  QTest::keyClick(&form(), Qt::Key_F5);
  reference_ = std::make_unique<Subject>(log.path);
  reference_->setSummaryStream(summary_);
  // The same step of the same hand: its line no longer reads as before.
  reference().setRound(1);
  reference().run();
  reference().run();
  EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));
  EXPECT_FALSE(form().timer1->isActive());
}

TEST_F(Window, StartsAtTheAskedPositionOnceThePicturesAreLoaded) {
  struct Case {
    const char* name;
    FormOptions options;
    std::function<void(Subject&)> reference;
  };
  // The options count hands and turns from 1, as a user does. Hand 2 is therefore setRound(1) on
  // the reference, and hand 1 with turn 3 is setRound(0) followed by setTurn(3).
  FormOptions hand;
  hand.hand = 2;
  FormOptions handTurn;
  handTurn.hand = 1;
  handTurn.turn = 3;
  FormOptions line;
  line.line = 12;
  const Case cases[] = {
      {"hand", hand, [](Subject& s) { s.setRound(1); }},
      {"hand and turn", handTurn, [](Subject& s) {
         s.setRound(0);
         s.setTurn(3);
       }},
      {"line", line, [](Subject& s) { s.goToLine(12); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_.reset();
    subject_ = std::make_unique<Subject>("log.csv", readFile(kTwoHandsPath));
    reference_ = std::make_unique<Subject>("log.csv", readFile(kTwoHandsPath));
    subject_->setSummaryStream(summary_);
    reference_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_, c.options);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
    EXPECT_FALSE(form().timer1->isActive());
    // The jump is made some time after the window shows, so the test runs the event loop until it
    // has happened. The line number is 0 as long as no record has been read, which makes it a sign
    // that the jump is done.
    QTRY_VERIFY(subject_->lastLineNumber() != 0);
    c.reference(reference());
    EXPECT_EQ(windowPosition(form(), *subject_), referencePosition(reference()));
  }
}

// Paused on a step where a seat drew, the drawn tile stays on the table however often
// the window is painted again: resized, and back to its size.
TEST_F(Window, APausedStepsDrawnTileSurvivesRepaints) {
  const std::string fullGame = std::string(TEST_DATA_DIR) + "/../../assets/logs/full_game.csv";
  FormOptions options;
  options.line = 8;  // the top seat draws 4B
  form_.reset();
  subject_ = std::make_unique<Subject>(fullGame);
  reference_ = std::make_unique<Subject>("log.csv", std::string());
  subject_->setSummaryStream(summary_);
  form_ = std::make_unique<MyForm>(*subject_, options);
  ASSERT_TRUE(window_fixture::showWindow(*form_));
  QTRY_VERIFY(subject_->lastLineNumber() == 8);
  ASSERT_FALSE(form().timer1->isActive());
  closeDocks();
  const Player& top = *subject_->players[2];
  ASSERT_EQ(top.position, 2);
  const tiles::Tile drawn = top.drawn;
  ASSERT_EQ(drawn, tiles::Tile::fromCode("4B"));
  // The top seat's drawn tile, in the table's 100 x 100 view with y upwards: the bottom
  // seat's slot (79.5, 11.5) turned half a turn.
  auto drawnSlot = [&] {
    const QImage frame = window_fixture::panelFrame(form());
    return frame.pixelColor(static_cast<int>(20.5 / 100 * frame.width()), static_cast<int>((1 - 88.5 / 100) * frame.height()));
  };
  EXPECT_EQ(drawnSlot(), kTileColour);
  const QSize size = form().size();
  for (const QSize& other : {size + QSize(120, 0), size + QSize(0, 90), size}) {
    form().resize(other);
    QApplication::processEvents();
    form().lumooglPanelControl1->update();
    QApplication::processEvents();
  }
  ASSERT_EQ(form().size(), size);
  EXPECT_EQ(drawnSlot(), kTileColour) << "the drawn tile is still on the table";
  EXPECT_EQ(drawnSlot(), kTileColour) << "and after one more paint";
  EXPECT_EQ(top.drawn, drawn);
}

TEST_F(Window, SettingsKeepTheIntervalTheSizeAndTheRecentFiles) {
  const LogFile log(readFile(kTwoHandsPath));
  QSettings().clear();
  FormOptions remembering;
  remembering.useSettings = true;
  subject_ = std::make_unique<Subject>(log.path);
  reference_ = std::make_unique<Subject>(log.path);
  form_ = std::make_unique<MyForm>(*subject_, remembering);
  form().numericUpDown1->setValue(2.5);
  form().resize(1100, 650);
  form().action("actionScoreChart")->trigger();
  form().action("actionShowAllResults")->trigger();
  form_.reset();
  form_ = std::make_unique<MyForm>(*subject_, remembering);
  EXPECT_EQ(form().timer1->interval(), 2500);
  EXPECT_EQ(form().size(), QSize(1100, 650));
  EXPECT_TRUE(form().handList()->showAll());
  EXPECT_EQ(form().recentFiles(), QStringList{QFileInfo(QString::fromStdString(log.path)).absoluteFilePath()});
  // Without settings, the defaults.
  form_.reset();
  form_ = std::make_unique<MyForm>(*subject_);
  EXPECT_EQ(form().timer1->interval(), 1000);
  EXPECT_EQ(form().tableArea().size(), QSize(584, 563));
  EXPECT_EQ(form().height(), form().menuBar()->sizeHint().height() + 563 + strip());
  EXPECT_FALSE(form().handList()->showAll());
  QSettings().clear();
}

// A saved window geometry as the toolkit writes it (its version 3): the frame, the
// normal geometry, the screen's number and width, and the geometry.
QByteArray savedGeometry(const QRect& geometry, qint32 screen = 0) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream.setVersion(QDataStream::Qt_4_0);
  stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << geometry << geometry << screen << quint8(0)
         << quint8(0) << qint32(QGuiApplication::primaryScreen()->geometry().width()) << geometry;
  return bytes;
}

// A geometry saved on another machine, or edited by hand, must not open the window where
// nobody sees it, or too small to use.
TEST_F(Window, ASavedGeometryOffEveryScreenOpensTheWindowOnAScreenAtASaneSize) {
  const LogFile log(readFile(kTwoHandsPath));
  subject_ = std::make_unique<Subject>(log.path);
  form_ = std::make_unique<MyForm>(*subject_);
  const QSize fresh = form().size();
  form_.reset();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  FormOptions remembering;
  remembering.useSettings = true;
  struct Case {
    const char* name;
    QRect saved;
    qint32 screen;
    std::optional<QRect> kept;   // a geometry that is fine stays as saved
    std::optional<QSize> size;   // else the size it opens at, when it is known
  };
  const QSize usual = fresh.boundedTo(screen.size());
  for (const Case& c : std::vector<Case>{
           {"on the screen: kept", QRect(40, 50, 900, 700), 0, QRect(40, 50, 900, 700), std::nullopt},
           {"a negative size", QRect(100, 100, -500, -400), 0, std::nullopt, usual},
           {"no size", QRect(100, 100, 0, 0), 0, std::nullopt, usual},
           {"far beyond the screens", QRect(100000, 80000, 900, 700), 0, std::nullopt, QSize(900, 700)},
           {"far before the screens", QRect(-100000, -80000, 900, 700), 0, std::nullopt, QSize(900, 700)},
           {"beyond the screens, with a negative size", QRect(50000, 50000, -900, -700), 0, std::nullopt, usual},
           {"larger than any screen", QRect(0, 0, 100000, 80000), 0, std::nullopt, std::nullopt},
           {"a screen that is not there, far off", QRect(5000, 5000, 900, 700), 7, std::nullopt, QSize(900, 700)},
       }) {
    SCOPED_TRACE(c.name);
    QSettings().clear();
    QSettings().setValue("window/geometry", savedGeometry(c.saved, c.screen));
    form_ = std::make_unique<MyForm>(*subject_, remembering);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
    QApplication::processEvents();
    const QRect at = form().frameGeometry();
    if (c.kept) {
      EXPECT_EQ(form().geometry(), *c.kept);
    } else {
      EXPECT_TRUE(screen.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
      if (c.size) {
        EXPECT_EQ(form().size(), *c.size) << form().width() << "x" << form().height();
      }
    }
    EXPECT_GE(form().width(), form().minimumWidth());
    EXPECT_GE(form().height(), form().minimumHeight());
    form_.reset();
  }
  QSettings().clear();
}

// ---- Sizes -----------------------------------------------------------------------

TEST_F(Window, TableKeepsItsProportionsCentredAndTheFontsScaleWithIt) {
  open(readFile(kTwoHandsPath));
  closeDocks();
  EXPECT_TRUE(form().action("actionKeepProportions")->isChecked());
  form().resize(584 * 2, menu() + 563 + strip());  // twice as wide: the table keeps its width, centred
  QApplication::processEvents();
  const QRect table = form().tableRect();
  EXPECT_NEAR(table.width(), 584, 1);
  EXPECT_EQ(table.height(), 563);
  EXPECT_NEAR(table.center().x(), form().width() / 2, 1);
  EXPECT_DOUBLE_EQ(form().label2->font().pointSizeF(), 10);
  EXPECT_TRUE(table.contains(form().label3->geometry())) << "the right seat's label keeps to the table";
  // The frame: white beside the table, the table's pieces inside it.
  form().timer1_Tick();
  const QImage frame = window_fixture::panelFrame(form());
  const double ratio = frame.width() / static_cast<double>(form().width());
  EXPECT_EQ(frame.pixelColor(static_cast<int>(ratio * 100), frame.height() / 2), QColor(Qt::white));
  const int x = static_cast<int>(ratio * (table.left() + 0.115 * table.width()));
  EXPECT_EQ(frame.pixelColor(x, frame.height() / 2), kTileColour) << "the left seat's hand";

  // Twice the size: twice the fonts.
  form().resize(584 * 2, menu() + 563 * 2 + strip());
  QApplication::processEvents();
  EXPECT_NEAR(form().label2->font().pointSizeF(), 20, 0.1);
  EXPECT_NEAR(form().label1->font().pointSizeF(), 28.5, 0.2);
}

TEST_F(Window, AtTheMinimumSizeNoControlOverlapsAnother) {
  open(readFile(kTwoHandsPath));
  form().timer1_Tick();  // the seat labels have their full texts
  // The window refuses to go below its minimum size, so asking for 1 x 1 ends at that minimum
  // without the test having to know it.
  form().resize(1, 1);
  QApplication::processEvents();
  EXPECT_EQ(form().size(), form().minimumSize());
  // label7 is left out on purpose: it is the white strip behind the top row, as wide as the table,
  // and overlaps the controls that stand on it.
  const QList<QWidget*> controls = {form().label1, form().label2, form().label3, form().label4, form().label5,
                                    form().label6, form().button1, form().numericUpDown1, form().numericUpDown2,
                                    form().label8, form().label9, form().label10, form().numericUpDown3};
  for (int i = 0; i < controls.size(); ++i) {
    EXPECT_TRUE(form().rect().contains(controls[i]->geometry())) << controls[i]->objectName().toStdString();
    // Starts behind i, so each pair is looked at once and no control is compared with itself.
    for (int j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << controls[i]->objectName().toStdString() << " and " << controls[j]->objectName().toStdString();
    }
  }
}

// ---- The program's options -------------------------------------------------------

TEST(Program, WindowOptionsAreCheckedBeforeTheWindowOpens) {
  if (!haveDisplay()) GTEST_SKIP() << "no display to open the window on";
  struct Case {
    const char* name;
    std::string arguments;
    int status;
    const char* message;  // in standard error; nullptr: none wanted
  };
  const std::string log = quotedPath(kTwoHandsPath);
  // Status 0 means that the window opened and painted, 2 that the options were refused. The log
  // has two hands, so hand 3 is just past the end, and hand 1 has no turn 9. A message ending in a
  // colon is the start of the line, which goes on with the details.
  const Case cases[] = {
      {"hand after LOG", log + " --hand 2", 0, nullptr},
      {"hand and turn before LOG", "--hand 1 --turn 3 " + log, 0, nullptr},
      {"line", "--line 12 -- " + log, 0, nullptr},
      {"no settings", "--no-settings " + log, 0, nullptr},
      {"a hand past the last", log + " --hand 3", 2, "--hand 3: "},
      {"a turn past the hand's last", log + " --hand 1 --turn 9", 2, "--turn 9: hand 1 of "},
      {"a line in no hand", log + " --line 9999", 2, "--line 9999: line 9999 of "},
      {"line with hand", "--line 3 --hand 1 " + log, 2, "--line cannot go with --hand or --turn"},
      {"no number", log + " --hand x", 2, "--hand needs a hand number from 1"},
      {"two logs", log + " " + log, 2, "more than one LOG given"},
      {"an unknown option", log + " --fast", 2, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = runProgram("", c.arguments);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
  }
}

TEST(Program, HelpListsEveryOption) {
  const std::string out = testing::TempDir() + "help.out";
  // Help is also given when a log is named before it, so the option has to be seen before the log
  // is opened. No display is needed for either call.
  for (const char* call : {"--help", "game.csv --help"}) {
    const int status = std::system(("'" MAHJONG_REPLAY "' " + std::string(call) + " >'" + out + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = readFile(out);
    for (const char* option : {"--hand", "--turn", "--line", "--no-settings", "--script", "--summary", "--render",
                               "--check", "--size", "--version", "back", "line L"}) {
      EXPECT_NE(text.find(option), std::string::npos) << call << ": " << option;
    }
  }
}

TEST(Program, RemembersItsSettingsUnlessToldNotTo) {
  if (!haveDisplay()) GTEST_SKIP() << "no display to open the window on";
  for (const bool remember : {true, false}) {
    SCOPED_TRACE(remember ? "with settings" : "--no-settings");
    QTemporaryDir config;
    // The setting in front of the program replaces the folder that runWindowTests put into the
    // environment, so the run starts without settings and what it writes can be found.
    const ProgramRun run = runProgram("XDG_CONFIG_HOME='" + config.path().toStdString() + "'",
                                      (remember ? "" : "--no-settings ") + quotedPath(kTwoHandsPath));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    // One comparison for both passes: the file must exist after the run with settings, and must
    // not exist after the run with --no-settings.
    EXPECT_EQ(QFileInfo::exists(config.path() + "/mahjong-replay/mahjong-replay.conf"), remember);
  }
}

// Logs that cannot be used, each in a folder of its own.
struct UnusableLog {
  const char* name;
  // Makes the log under `folder` and returns its path.
  std::string (*make)(const std::string& folder);
};

// Used by two tests, one in this process and one that starts the program. The lambdas capture
// nothing, which lets them be stored as plain function pointers; each makes its log in the folder
// it is given.
const UnusableLog kUnusableLogs[] = {
    {"missing", [](const std::string& folder) { return folder + "/missing.csv"; }},
    {"a folder", [](const std::string& folder) { return folder; }},
    {"UTF-8 text",
     [](const std::string& folder) {
       const std::string path = folder + "/utf8.csv";
       // The rows have the usual shape, but the wind names are UTF-8 bytes. The log can be opened
       // and read, and is still reported as unusable because of its encoding.
       std::ofstream(path, std::ios::binary) << ",東風東,0,0,0\n,0,,,0A 1A 2A,,,,,\n";
       return path;
     }},
};

TEST_F(Window, UnusableLogIsShownInABannerAboveTheTable) {
  for (const UnusableLog& log : kUnusableLogs) {
    SCOPED_TRACE(log.name);
    QTemporaryDir folder;
    const std::string path = log.make(folder.path().toStdString());
    testing::internal::CaptureStderr();
    openFile(path);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(subject_->loadProblem().empty());
    const std::string line = "mahjong-replay: " + subject_->loadProblem();
    EXPECT_NE(err.find(line + "\n"), std::string::npos) << err;

    QLabel* banner = form().banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(form().reportedProblem());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(utf8(banner->text()), line);
    const QColor background = banner->palette().color(QPalette::Window);
    EXPECT_GT(background.red(), 0xE0);
    EXPECT_LT(background.green(), background.red());
    EXPECT_LT(banner->palette().color(QPalette::WindowText).lightness(), 128);

    // Above the table, which keeps its size; the controls keep their places on it.
    const int height = banner->height();
    EXPECT_GT(height, 0);
    const int top = menu() + height;
    EXPECT_EQ(banner->geometry(), QRect(0, menu(), form().width(), height));
    EXPECT_EQ(form().lumooglPanelControl1->geometry(), QRect(0, top, 584, 563));
    EXPECT_EQ(form().tableArea(), QRect(0, top, 584, 563));
    EXPECT_EQ(form().height(), 563 + top + strip());
    EXPECT_EQ(form().numericUpDown2->pos(), QPoint(fromDesign(46), top + fromDesign(0)));
    EXPECT_EQ(form().button1->geometry().topRight(), QPoint(tableRight(), top));
    EXPECT_EQ(form().label7->geometry().topLeft(), QPoint(0, top));
    EXPECT_EQ(form().label1->pos(), QPoint(fromDesign(3), top + fromDesign(52)));
    EXPECT_EQ(utf8(form().label1->text()), "");
    QList<QWidget*> stacking;
    for (QObject* child : form().children()) {
      if (auto* widget = qobject_cast<QWidget*>(child)) stacking.push_back(widget);
    }
    EXPECT_EQ(stacking.back(), banner);  // in front of everything

    // Otherwise the window is empty: the prompt to open a log, no results of zeros.
    EXPECT_EQ(form().numericUpDown2->maximum(), 0);
    form().timer1_Tick();
    expectState(false, true, "Start", true, true);
    EXPECT_EQ(utf8(form().label1->text()), "");
    EXPECT_TRUE(form().openPrompt() != nullptr && form().openPrompt()->isVisible());
    EXPECT_FALSE(form().standings()->isVisible());
    EXPECT_EQ(banner->geometry(), QRect(0, menu(), form().width(), height));
  }
}

TEST_F(Window, UsableLogShowsNoBanner) {
  open(readFile(kTwoHandsPath));
  form().timer1_Tick();
  // Missing pictures are reported after the first paint, so the check for a banner has to wait for
  // it; done earlier, it would pass whatever the pictures were.
  QApplication::processEvents();  // the first paint has looked at the pictures
  EXPECT_EQ(form().banner(), nullptr);
  EXPECT_FALSE(form().reportedProblem());
}

TEST_F(Window, MissingPicturesAreCountedInTheBanner) {
  const std::string first(pictures::names().front());
  const std::string second(pictures::names().back());
  struct Case {
    const char* label;
    std::vector<std::string> names;
    const char* line;  // nullptr: no banner
  };
  const std::string one = "mahjong-replay: 1 picture could not be loaded (" + first + "); the table shows it blank";
  const std::string two =
      "mahjong-replay: 2 pictures could not be loaded (first: " + first + "); the table shows blank tiles";
  const Case cases[] = {
      {"none", {}, nullptr},
      {"one", {first}, one.c_str()},
      {"two", {first, second}, two.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    open(readFile(kTwoHandsPath));
    testing::internal::CaptureStderr();
    form().showMissingPictures(c.names);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.line == nullptr) {
      EXPECT_EQ(form().banner(), nullptr);
      EXPECT_EQ(err, "");
      continue;
    }
    ASSERT_NE(form().banner(), nullptr);
    EXPECT_EQ(utf8(form().banner()->text()), c.line);
    EXPECT_EQ(err, std::string(c.line) + "\n");
    EXPECT_EQ(form().lumooglPanelControl1->size(), QSize(584, 563));
  }
}

TEST_F(Window, BannerTakesALineForEachProblem) {
  QTemporaryDir folder;
  testing::internal::CaptureStderr();
  openFile(folder.path().toStdString() + "/missing.csv");
  // The height with one problem, kept to show that a second one makes the banner higher. The table
  // must then start lower by the banner's new height and keep its size.
  const int oneLine = form().banner()->height();
  form().showMissingPictures({"11", "12", "13"});
  testing::internal::GetCapturedStderr();
  // A problem has a line of its own, and the lines stand in the order in which the problems came:
  // the log first, then the pictures.
  const QStringList lines = form().banner()->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("mahjong-replay: ") && lines[0].contains("missing.csv"));
  EXPECT_TRUE(lines[1].startsWith("mahjong-replay: 3 pictures could not be loaded (first: 11)"));
  EXPECT_GT(form().banner()->height(), oneLine);
  EXPECT_EQ(form().lumooglPanelControl1->geometry(), QRect(0, menu() + form().banner()->height(), 584, 563));
}

TEST(Program, UnusableLogOpensTheWindowAndSaysWhyThere) {
  if (!haveDisplay()) GTEST_SKIP() << "no display to open the window on";
  for (const UnusableLog& log : kUnusableLogs) {
    SCOPED_TRACE(log.name);
    QTemporaryDir folder;
    const std::string path = log.make(folder.path().toStdString());
    const ProgramRun run = runProgram("", quotedPath(path));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.err;  // the window opened, but the log was not shown
    const std::string line = "mahjong-replay: " + path;
    const std::size_t at = run.err.find(line);
    EXPECT_NE(at, std::string::npos) << run.err;
    // The search goes on from one place behind the first find, so a second copy anywhere later in
    // the output would be found. The log's problem is known to both the engine and the window, and
    // must still be printed once.
    EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << run.err;  // said once
  }
}

TEST(Program, MissingPicturesAreReportedAfterTheFirstPaint) {
  if (!haveDisplay()) GTEST_SKIP() << "no display to open the window on";
  const ProgramRun run = runProgram("", quotedPath(kTwoHandsPath), false);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string line = "mahjong-replay: " + std::to_string(pictures::names().size()) +
                           " pictures could not be loaded (first: " + std::string(pictures::names().front()) + ")";
  EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
}

// The display choice, on stand-in probes.
struct DisplayCase {
  const char* name;
  // The four values are DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and QT_QPA_PLATFORM, in this
  // order. Empty braces mean that the variable is not set, while "" means that it is set to
  // nothing; the case EmptyIsUnset expects the same result for both.
  DisplayEnvironment environment;
  // The answers that the three probes give: whether the X server answers, whether the Wayland
  // socket does, and whether the Wayland plugin is installed. No real display is touched.
  bool xAnswers, socketAnswers, plugin;
  std::string platform, problem;
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class DisplayChoiceTest : public testing::TestWithParam<DisplayCase> {};

// The probes count and record their calls besides answering, so the test can also check how the
// choice was made: the X server is asked at most once, and not at all without a DISPLAY.
TEST_P(DisplayChoiceTest, PicksAPlatformThatCanOpenOrSaysWhyNone) {
  const DisplayCase& c = GetParam();
  int xProbes = 0;
  std::vector<std::string> sockets;
  // The comma operator does the counting first and returns the answer after it, which keeps each
  // probe to a single expression.
  const DisplayProbes probes{[&] { return ++xProbes, c.xAnswers; },
                             [&](const std::string& path) { return sockets.push_back(path), c.socketAnswers; },
                             [&] { return c.plugin; }};
  const DisplayChoice choice = chooseDisplay(c.environment, probes);
  EXPECT_EQ(choice.platform, c.platform);
  EXPECT_EQ(choice.problem, c.problem);
  EXPECT_LE(xProbes, 1);  // it opens a connection
  if (!c.environment.display || c.environment.display->empty()) {
    EXPECT_EQ(xProbes, 0);
  }
  // A socket is tried under a full path. A relative one would depend on the current folder, so a
  // display name without a runtime folder must be refused before this probe is reached.
  for (const std::string& path : sockets) EXPECT_EQ(path.front(), '/') << path;
}

const std::string kNeither = "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
const std::string kNoPlugin = " answers, but Qt's Wayland platform plugin is not installed (Debian package qt6-wayland)";

// X is preferred when both answer. An empty platform with an empty problem means that the user's
// own QT_QPA_PLATFORM is left to Qt. In a list one entry that works is enough, and so is one that
// cannot be checked, such as vnc. Options behind a colon do not count: "xcb:nosomething" is judged
// as xcb and fails without a DISPLAY.
INSTANTIATE_TEST_SUITE_P(
    Display, DisplayChoiceTest,
    testing::Values(
        DisplayCase{"XServer", {":0", {}, {}, {}}, true, false, false, "xcb", ""},
        DisplayCase{"XServerBeforeWayland", {":0", "wayland-0", "/run/user/0", {}}, true, true, true, "xcb", ""},
        DisplayCase{"WaylandWhenXDoesNotAnswer", {":0", "wayland-0", "/run/user/0", {}}, false, true, true, "wayland", ""},
        DisplayCase{"WaylandAlone", {{}, "wayland-1", "/run/user/0", {}}, false, true, true, "wayland", ""},
        DisplayCase{"WaylandByAbsolutePath", {{}, "/tmp/compositor", {}, {}}, false, true, true, "wayland", ""},
        DisplayCase{"Nothing", {{}, {}, {}, {}}, true, true, true, "", kNeither},
        DisplayCase{"EmptyIsUnset", {"", "", "/run/user/0", ""}, true, true, true, "", kNeither},
        DisplayCase{"StaleWayland", {{}, "bogus", "/run/user/0", {}}, false, false, true, "",
                    "no display to open the window on (DISPLAY is not set, and the Wayland display \"bogus\" does not "
                    "answer at /run/user/0/bogus)"},
        DisplayCase{"WaylandWithoutItsPlugin", {{}, "wayland-0", "/run/user/0", {}}, false, true, false, "",
                    "no display to open the window on (DISPLAY is not set, and the Wayland display \"wayland-0\"" +
                        kNoPlugin + ")"},
        DisplayCase{"WaylandWithoutRuntimeFolder", {{}, "wayland-0", {}, {}}, false, true, true, "",
                    "no display to open the window on (DISPLAY is not set, and the Wayland display \"wayland-0\" "
                    "cannot be found: XDG_RUNTIME_DIR is not set)"},
        DisplayCase{"NeitherAnswers", {":9", "bogus", "/run/user/0", {}}, false, false, true, "",
                    "cannot open the display \":9\", and the Wayland display \"bogus\" does not answer at "
                    "/run/user/0/bogus"},
        // A platform the user named is kept: refused only when it surely cannot work.
        DisplayCase{"UsersXcb", {":0", {}, {}, "xcb"}, true, false, false, "", ""},
        DisplayCase{"UsersXcbWithoutDisplay", {{}, "wayland-0", "/run/user/0", "xcb:nosomething"}, false, true, true,
                    "", "QT_QPA_PLATFORM asks for \"xcb:nosomething\", but DISPLAY is not set"},
        DisplayCase{"UsersWaylandOnTheDefaultSocket", {{}, {}, "/run/user/0", "wayland-egl"}, false, true, true, "", ""},
        DisplayCase{"UsersWaylandWithoutItsPlugin", {":0", "wayland-0", "/run/user/0", "wayland"}, true, true, false,
                    "", "QT_QPA_PLATFORM asks for \"wayland\", but the Wayland display \"wayland-0\"" + kNoPlugin},
        DisplayCase{"UsersListWithOneThatWorks", {":0", "bogus", "/run/user/0", "wayland;xcb"}, true, false, true, "",
                    ""},
        DisplayCase{"UsersListWhereNoneWorks", {":9", "bogus", "/run/user/0", "wayland;xcb"}, false, false, true, "",
                    "QT_QPA_PLATFORM asks for \"wayland;xcb\", but none of them can be used: wayland: the Wayland "
                    "display \"bogus\" does not answer at /run/user/0/bogus; xcb: cannot open the display \":9\""},
        DisplayCase{"UsersOtherPlatformIsLeftToQt", {{}, {}, {}, "offscreen"}, false, false, false, "", ""},
        DisplayCase{"UsersListWithOneWeCannotCheck", {{}, {}, {}, "xcb;vnc"}, false, false, false, "", ""}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

// A name is looked for in the runtime folder, with one slash between them whether or not the
// folder ends in one. An absolute name is used as it is and needs no folder. When a name has no
// folder to go with it, the result is an empty path.
TEST(DisplayChoice, FindsTheCompositorsSocket) {
  EXPECT_EQ(waylandSocketPath("wayland-0", "/run/user/1000"), "/run/user/1000/wayland-0");
  EXPECT_EQ(waylandSocketPath("wayland-0", "/run/user/1000/"), "/run/user/1000/wayland-0");
  EXPECT_EQ(waylandSocketPath("/tmp/compositor", std::nullopt), "/tmp/compositor");
  EXPECT_EQ(waylandSocketPath("wayland-0", std::nullopt), "");
  EXPECT_EQ(waylandSocketPath("wayland-0", ""), "");
}

TEST(DisplayChoice, ASocketAnswersOnlyWhileSomethingListens) {
  QTemporaryDir folder;
  const std::string path = folder.path().toStdString() + "/wayland-test";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the field, not just as long, to leave room for the closing zero.
  // copy does not write that zero; it is there because the address was cleared when it was
  // declared.
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // A listening socket is enough for the probe: the system completes a connection from its queue,
  // so the test needs no accept and no second thread.
  ASSERT_EQ(::listen(listener, 4), 0);
  EXPECT_TRUE(unixSocketAnswers(path));
  ::close(listener);
  EXPECT_FALSE(unixSocketAnswers(path));  // the socket file stays, nobody listens
  const std::string plain = folder.path().toStdString() + "/plain";
  std::ofstream(plain) << "not a socket";
  EXPECT_FALSE(unixSocketAnswers(plain));
  EXPECT_FALSE(unixSocketAnswers(folder.path().toStdString() + "/missing"));
  EXPECT_FALSE(unixSocketAnswers("/" + std::string(200, 'x')));  // longer than a socket address holds
  EXPECT_FALSE(unixSocketAnswers(""));
}

// The results widgets in the window, on the sample game (six hands: win, win,
// self-drawn, drawn, double win, self-drawn).
class WindowResults : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    if (IsSkipped()) return;
    open(readFile(kSamplePath));
  }
  HandList& list() { return *form().handList(); }
  int rows() { return static_cast<int>(list().entries().size()); }
  // Ticks until the window shows a result or reaches the end; false at the end.
  bool tickToBanner() {
    while (!form().atEnd()) {
      form().timer1_Tick();
      if (form().resultBanner()->isVisible()) return true;
    }
    return false;
  }
  void doubleClickRow(int row) {
    QWidget* viewport = list().table()->viewport();
    const QRect rect = list().table()->visualRect(list().table()->model()->index(row, HandList::kWind));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rect.center());
  }
  void clickChartOn(int hand1) {
    ScoreChart& chart = *form().scoreChart();
    const QPointF inChart = chart.chart()->mapToPosition(QPointF(hand1, 0), chart.seatSeries(0));
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.mapFromScene(chart.chart()->mapToScene(inChart)));
  }
};

TEST_F(WindowResults, DocksSitBesideTheTableWhichKeepsItsSize) {
  const QRect area = form().tableArea();
  EXPECT_EQ(area, QRect(0, menu(), 584, 563));
  EXPECT_EQ(form().lumooglPanelControl1->geometry(), area);
  EXPECT_EQ(form().height(), menu() + 563 + strip());
  for (QDockWidget* dock : {static_cast<QDockWidget*>(form().handList()), form().chartDock()}) {
    ASSERT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
    const QRect inForm(dock->mapTo(&form(), QPoint(0, 0)), dock->size());
    EXPECT_GT(inForm.left(), area.right()) << dock->objectName().toStdString();
    EXPECT_LE(inForm.right(), form().width() - 1) << dock->objectName().toStdString();
  }
  EXPECT_GT(form().chartDock()->y(), form().handList()->y()) << "the chart below the list";

  // Closed from the View menu, the table takes their room; opened again, it gives it back.
  for (const char* name : {"actionHandList", "actionScoreChart"}) {
    ASSERT_TRUE(form().action(name)->isChecked()) << name;
    form().action(name)->trigger();
  }
  QApplication::processEvents();
  EXPECT_FALSE(form().handList()->isVisible());
  EXPECT_EQ(form().tableArea(), QRect(0, menu(), form().width(), 563));
  EXPECT_EQ(form().lumooglPanelControl1->geometry(), form().tableArea());
  form().action("actionHandList")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(form().handList()->isVisible());
  EXPECT_LT(form().tableArea().width(), form().width());
}

TEST_F(WindowResults, ListHoldsEveryHandAndShowsOnlyWhatPlaybackPassed) {
  ASSERT_EQ(rows(), 6);
  EXPECT_EQ(form().results().size(), 6u);
  EXPECT_TRUE(list().isListed(0));
  EXPECT_FALSE(list().showsResult(0));
  // The next hand is kept back so that the list does not give away what is still to come. The
  // first is listed from the start, as the hand being played, but without its result.
  EXPECT_FALSE(list().isListed(1));
  ASSERT_TRUE(tickToBanner());
  EXPECT_TRUE(list().showsResult(0)) << "the hand's end is passed";
  EXPECT_FALSE(list().isListed(1));

  // View > Show All Results lists every hand; off again, it keeps them back.
  form().action("actionShowAllResults")->trigger();
  EXPECT_TRUE(list().showAll());
  // Showing all results lists even hands that playback has not reached. Once it is off again the
  // list goes back to what has been passed, so hand 4 disappears.
  for (int row = 0; row < rows(); ++row) EXPECT_TRUE(list().showsResult(row)) << row;
  form().action("actionShowAllResults")->trigger();
  EXPECT_FALSE(list().showAll());
  EXPECT_FALSE(list().isListed(3));
}

struct ResultsJump {
  const char* name;
  bool fromChart;
  // The list's rows count from 0 like this, while the chart's axis and the hand box count from 1;
  // the test adds 1 for those two.
  int hand;  // 0-based
};
void PrintTo(const ResultsJump& jump, std::ostream* out) { *out << jump.name; }

class WindowResultsJump : public WindowResults, public testing::WithParamInterface<ResultsJump> {};

TEST_P(WindowResultsJump, GoesToTheHandsStartAsTheHandBoxDoes) {
  const ResultsJump& jump = GetParam();
  // Hands not yet reached have no visible row to click on, so the list is told to show all of them
  // first.
  form().action("actionShowAllResults")->trigger();
  if (jump.fromChart) {
    clickChartOn(jump.hand + 1);
  } else {
    doubleClickRow(jump.hand);
  }
  reference().setRound(static_cast<std::uint32_t>(jump.hand));
  EXPECT_EQ(cursor(*subject_), cursor(reference()));
  expectLabelsMatchReference();
  EXPECT_FALSE(form().timer1->isActive()) << "a jump pauses";
  EXPECT_EQ(form().numericUpDown2->value(), jump.hand + 1);
  // List, chart and box must all mark the new hand, whichever of them the jump came from.
  EXPECT_EQ(list().currentHand(), jump.hand);
  EXPECT_EQ(form().scoreChart()->currentHand(), jump.hand);
  EXPECT_FALSE(form().resultBanner()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Results, WindowResultsJump,
                         testing::Values(ResultsJump{"ListToHand4", false, 3}, ResultsJump{"ListToHand1", false, 0},
                                         ResultsJump{"ChartToHand5", true, 4}, ResultsJump{"ChartToHand2", true, 1}),
                         [](const testing::TestParamInfo<ResultsJump>& info) { return std::string(info.param.name); });

TEST_F(WindowResults, BannerShowsEachHandsResultFromItsLastStepUntilTheNextHand) {
  std::vector<std::uint32_t> shown;
  while (tickToBanner()) {
    const std::uint32_t hand = form().resultBanner()->shownHand();
    shown.push_back(hand);
    // The banner counts hands from 1 and the results are stored from 0, hence the - 1.
    EXPECT_EQ(utf8(form().resultBanner()->text()), utf8(resultText(form().results()[hand - 1])));
    EXPECT_TRUE(form().tableRect().contains(form().resultBanner()->geometry()));
    EXPECT_EQ(form().scoreChart()->currentHand(), static_cast<int>(hand) - 1);
    // It stays until the next hand starts.
    while (!form().atEnd() && subject_->currRound == hand - 1) {
      EXPECT_TRUE(form().resultBanner()->isVisible());
      form().timer1_Tick();
    }
    // The banner goes when the next hand starts. After the sixth hand there is none, and the loop
    // above ends at the end of the log instead; the banner is gone there too, as the standings
    // take its place.
    EXPECT_FALSE(form().resultBanner()->isVisible()) << "after hand " << hand;
  }
  // Each hand shows its result once and in order. A banner that failed to go away, or one that
  // came back, would change this list.
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_NE(utf8(resultText(form().results()[3])).find("流局"), std::string::npos);
}

TEST_F(WindowResults, StandingsShowAtTheEndOnly) {
  EXPECT_FALSE(form().standings()->isVisible());
  while (!form().atEnd()) form().timer1_Tick();
  ASSERT_TRUE(form().standings()->isVisible());
  EXPECT_FALSE(form().resultBanner()->isVisible());
  EXPECT_TRUE(form().tableRect().contains(form().standings()->geometry()));
  // Worked out afresh from the window's results, so the panel is compared with the rule and not
  // with numbers copied from the sample game.
  const auto expected = results::standings(form().results());
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(form().standings()->standings()[row].seat, expected[row].seat);
    EXPECT_EQ(form().standings()->item(row, StandingsPanel::kScore)->text().toInt(), expected[row].score);
  }
  // At the end no hand is being played, which the list reports as -1.
  EXPECT_EQ(list().currentHand(), -1);
  for (int row = 0; row < rows(); ++row) EXPECT_TRUE(list().showsResult(row)) << row;
  // A step back leaves the end: the last hand's result again, no standings.
  form().stepBack();
  EXPECT_FALSE(form().standings()->isVisible());
  EXPECT_EQ(form().resultBanner()->shownHand(), 6u);
}

// Seven sample games in a row: 42 hands, enough for the list to scroll.
std::string sevenGames() {
  std::string log;
  for (int i = 0; i < 7; ++i) log += readFile(kSamplePath);
  return log;
}

// A step rewrites only the rows whose texts change: the hand that ends and the one that
// starts; nothing is laid out anew and no column is measured from its rows.
TEST_F(WindowResults, AStepRewritesOnlyTheRowsOfTheHandsItPasses) {
  const LogFile log(sevenGames());
  ASSERT_TRUE(form().openLog(QString::fromStdString(log.path)));
  ASSERT_EQ(rows(), 42);
  form().goToHand(30);
  QAbstractItemModel* model = list().table()->model();
  std::set<int> changed;
  int resets = 0;
  std::vector<int> inserted;
  QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
    for (int row = from.row(); row <= to.row(); ++row) changed.insert(row);
  });
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    for (int row = first; row <= last; ++row) inserted.push_back(row);
  });
  while (subject_->currRound == 30) form().stepForward();
  EXPECT_EQ(subject_->currRound, 31u);
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(inserted, std::vector<int>{31});
  for (int row : changed) EXPECT_TRUE(row == 30 || row == 31) << "row " << row << " was rewritten";
  EXPECT_TRUE(list().showsResult(30));
  for (int column = 0; column < HandList::kColumnCount; ++column) {
    EXPECT_NE(list().table()->horizontalHeader()->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
  }
}

// The computed widths hold every text the list shows, in the current row's bold font.
TEST_F(WindowResults, ColumnsHoldEveryTextUncut) {
  const LogFile log(sevenGames());
  ASSERT_TRUE(form().openLog(QString::fromStdString(log.path)));
  form().action("actionShowAllResults")->trigger();
  QFont bold = list().table()->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  for (int row = 0; row < rows(); ++row) {
    for (int column = 0; column < HandList::kColumnCount; ++column) {
      const QString text = list().text(row, column);
      EXPECT_LT(metrics.horizontalAdvance(text), list().table()->columnWidth(column))
          << "row " << row << " column " << column << ": " << text.toStdString();
    }
  }
}

// The chart gives away no more than the list: the points of the hands whose results the
// list shows, and a score axis that spans only them.
TEST_F(WindowResults, ChartShowsOnlyTheResultsTheListShows) {
  ScoreChart& chart = *form().scoreChart();
  EXPECT_EQ(chart.seatSeries(0)->count(), 0) << "nothing is played yet";
  ASSERT_TRUE(tickToBanner());  // hand 1 ended
  for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(chart.seatSeries(seat)->count(), 1) << seat;
  const auto* y = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).front());
  EXPECT_LT(y->max(), 35) << "the last hand's score of 35 is not hinted at";
  while (subject_->currRound == 0) form().timer1_Tick();
  EXPECT_EQ(chart.seatSeries(0)->count(), 1) << "hand 2 is at its start";
  form().action("actionShowAllResults")->trigger();
  EXPECT_EQ(chart.seatSeries(0)->count(), 6);
  form().action("actionShowAllResults")->trigger();
  EXPECT_EQ(chart.seatSeries(0)->count(), 1);
}

// After every jump the list brings the current hand into view, even one to the hand it
// is in after the user scrolled away.
TEST_F(WindowResults, TheListScrollsToTheCurrentHandAfterEveryJump) {
  const LogFile log(sevenGames());
  ASSERT_TRUE(form().openLog(QString::fromStdString(log.path)));
  form().action("actionShowAllResults")->trigger();
  QTableView& table = *list().table();
  const auto inView = [&](int row) {
    const QRect rect = table.visualRect(table.model()->index(row, 0));
    return rect.isValid() && table.viewport()->rect().contains(rect);
  };
  form().goToHand(40);
  QApplication::processEvents();
  EXPECT_TRUE(inView(40));
  table.verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  ASSERT_FALSE(inView(40)) << "the list is tall enough to show every hand: the test shows nothing";
  form().goToHandStart();
  QApplication::processEvents();
  EXPECT_TRUE(inView(40));
}

// The wheel zooms the chart's hand axis, a drag pans it, a double-click shows every hand.
TEST_F(WindowResults, TheChartZoomsAndPans) {
  const LogFile log(sevenGames());
  ASSERT_TRUE(form().openLog(QString::fromStdString(log.path)));
  form().action("actionShowAllResults")->trigger();
  ScoreChart& chart = *form().scoreChart();
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(chart.viewHigh() - chart.viewLow(), 42);
  const QRectF plot = chart.chart()->plotArea();
  const QPoint centre = chart.mapFromScene(chart.chart()->mapToScene(plot.center()));
  QWheelEvent wheel(centre, chart.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 360), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(chart.viewport(), &wheel);
  const double span = chart.viewHigh() - chart.viewLow();
  EXPECT_LT(span, 42);
  const double low = chart.viewLow();
  QSignalSpy chosen(&chart, &ScoreChart::handChosen);
  QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, centre);
  for (int dx = 10; dx <= 100; dx += 10) {
    QMouseEvent move(QEvent::MouseMove, QPointF(centre - QPoint(dx, 0)), chart.viewport()->mapToGlobal(QPointF(centre - QPoint(dx, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart.viewport(), &move);
  }
  QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, centre - QPoint(100, 0));
  EXPECT_GT(chart.viewLow(), low) << "dragged left: later hands come into view";
  EXPECT_DOUBLE_EQ(chart.viewHigh() - chart.viewLow(), span);
  EXPECT_EQ(chosen.count(), 0) << "a drag is no click on a hand";
  QTest::mouseDClick(chart.viewport(), Qt::LeftButton, {}, centre);
  EXPECT_DOUBLE_EQ(chart.viewLow(), 0.5);
  EXPECT_DOUBLE_EQ(chart.viewHigh(), 42.5);
}

// Shrunk as far as it goes, with the unseen tiles shown too, the chart keeps room for its
// axes; enlarged again, it grows back.
TEST_F(WindowResults, TheDocksKeepRoomForTheChart) {
  form().unseenPanel()->show();
  ScoreChart& chart = *form().scoreChart();
  const QSize before = form().size();
  for (int round = 0; round < 2; ++round) {
    form().resize(200, 200);
    QApplication::processEvents();
    EXPECT_GE(chart.height(), chart.minimumHeight());
    EXPECT_GE(chart.minimumHeight(), 150);
    EXPECT_GE(chart.width(), 200);
    EXPECT_GT(chart.chart()->plotArea().height(), 40) << "round " << round;
    EXPECT_GT(chart.chart()->plotArea().width(), 60) << "round " << round;
    form().resize(before);
    QApplication::processEvents();
    EXPECT_GE(chart.height(), chart.minimumHeight());
  }
  // The window never opens larger than most of the screen.
  const QRect screen = form().screen()->availableGeometry();
  EXPECT_LE(before.width(), screen.width() * 0.85);
  EXPECT_LE(before.height(), screen.height() * 0.85);
}

TEST_F(WindowResults, OpenAndReloadReadTheResultsAgain) {
  QTemporaryDir folder;
  const QString path = folder.path() + "/game.csv";
  std::ofstream(path.toStdString(), std::ios::binary) << readFile(kTwoHandsPath);
  ASSERT_TRUE(form().openLog(path));
  // Each load must replace the six rows of the sample game, first by two and then, after the file
  // is overwritten and reloaded, by six again. Rows that were added instead would give 8.
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(form().scoreChart()->handCount(), 2);
  std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << readFile(kSamplePath);
  ASSERT_TRUE(form().reload());
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(form().scoreChart()->handCount(), 6);
  // A log that cannot be opened leaves the list of the log shown.
  EXPECT_FALSE(form().openLog(folder.path() + "/missing.csv"));
  // The results are replaced only when a log has been loaded, so the list goes on matching the log
  // that is shown.
  EXPECT_EQ(rows(), 6);
}

TEST_F(WindowResults, ChartExportNamesTheFileItCannotWrite) {
  QTemporaryDir folder;
  EXPECT_TRUE(form().exportChart(folder.path() + "/scores.svg"));
  EXPECT_TRUE(QFileInfo(folder.path() + "/scores.svg").size() > 0);
  // The folder does not exist and is not made for the export, so the file cannot be opened for
  // writing. The method returns false, and the notice names the file.
  const QString bad = folder.path() + "/no/such/folder/scores.png";
  EXPECT_FALSE(form().exportChart(bad));
  ASSERT_NE(form().noticeBox(), nullptr);
  EXPECT_TRUE(form().noticeBox()->isVisible());
  EXPECT_NE(form().noticeBox()->text().indexOf("scores.png"), -1) << utf8(form().noticeBox()->text());
}

}  // namespace

// The lambda hands over this file's writePictures, which runs after the application is made and
// before the first test. Without a display it is not called, and the window tests skip.
int main(int argc, char** argv) {
  // The program's own context set-up: no shared contexts; each panel's textures go with
  // its context and the next panel loads them again.
  return window_fixture::runWindowTests(argc, argv, "window-tests", [](const QString& root) { writePictures(root); });
}
