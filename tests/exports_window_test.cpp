// The window's exports of the table: Export Position and Copy Position draw what
// --render --caption --cues draws for the same step at the table's size (the window's
// view is the default one), the drawn tile and
// action picture included after the panel's paint has used them up; Export Hand as GIF
// gives what --animate --caption --cues gives; every export leaves the position as it was, and
// a cancelled one writes nothing. Needs an X server (Xvfb in the test command).

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QProgressDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/caption.h"
#include "app/gl_panel.h"
#include "app/headless.h"
#include "app/my_form.h"
#include "app/status_panel.h"
#include "app/window_exports.h"
#include "replay/subject.h"
#include "run_program.h"
#include "window_fixture.h"

namespace {

const std::string kLog = TEST_DATA_DIR "/two_hands.csv";

using run_program::quote;

int runProgram(const std::string& arguments) {
  const std::string command = quote(MAHJONG_REPLAY) + " " + arguments + " </dev/null >/dev/null 2>&1";
  return run_program::exitStatus(std::system(command.c_str()));
}

// Pixels whose colour differs by more than `tolerance` in a channel.
int pixelsApart(const QImage& a, const QImage& b, int tolerance) {
  if (a.size() != b.size()) return -1;
  const QImage x = a.convertToFormat(QImage::Format_RGB888);
  const QImage y = b.convertToFormat(QImage::Format_RGB888);
  int apart = 0;
  for (int row = 0; row < x.height(); ++row) {
    const uchar* p = x.constScanLine(row);
    const uchar* q = y.constScanLine(row);
    for (int i = 0; i < x.width(); ++i) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int{p[i * 3 + c]} - int{q[i * 3 + c]}) > tolerance) {
          ++apart;
          break;
        }
      }
    }
  }
  return apart;
}

struct Gif {
  int frames = 0;
  int width = 0;
  int height = 0;
  std::vector<int> delays;
  std::vector<std::uint8_t> first;  // the first frame's indices
  std::vector<GifColorType> palette;
};

Gif readGif(const std::string& path) {
  Gif g;
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (file == nullptr) return g;
  if (DGifSlurp(file) == GIF_OK) {
    g.frames = file->ImageCount;
    g.width = file->SWidth;
    g.height = file->SHeight;
    for (int i = 0; i < file->ImageCount; ++i) {
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(file, i, &control);
      g.delays.push_back(control.DelayTime);
    }
    if (file->ImageCount > 0) {
      const SavedImage& image = file->SavedImages[0];
      g.first.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    if (file->SColorMap != nullptr) g.palette.assign(file->SColorMap->Colors, file->SColorMap->Colors + file->SColorMap->ColorCount);
  }
  DGifCloseFile(file, &error);
  return g;
}

// Where the window is when an export starts.
struct Start {
  const char* name;
  std::uint64_t line;  // the step reading this line; 0: the log's end
  int hand;            // the hand shown there (0-based)
  int handSteps;       // the steps of that hand
};

class Exports : public testing::TestWithParam<Start> {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    subject_ = std::make_unique<Subject>(kLog);
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
    QApplication::processEvents();
    const Start& start = GetParam();
    if (start.line != 0) {
      ASSERT_TRUE(form_->goToLine(start.line));
    } else {
      form_->goToHand(1);
      form_->goToHandEnd();
      form_->stepForward();
      ASSERT_TRUE(form_->atEnd());
    }
    // The panel paints the position: its drawn tile and action picture are used up.
    form_->lumooglPanelControl1->repaint();
    QApplication::processEvents();
    before_ = stateBlock(*subject_) + labelsBlock(*subject_);
  }
  void TearDown() override { form_.reset(); }

  std::string state() const { return stateBlock(*subject_) + labelsBlock(*subject_); }
  QString path(const QString& file) const { return dir_.filePath(file); }
  std::string local(const QString& file) const { return QFile::encodeName(path(file)).toStdString(); }
  // The table's size on screen, as the exports draw it.
  QSize table() const { return form_->tableRect().size() * form_->lumooglPanelControl1->devicePixelRatioF(); }
  std::string sizeOption() const {
    return "--size " + std::to_string(table().width()) + "x" + std::to_string(table().height());
  }
  // What --render --caption --cues paints for the start at the table's size.
  QImage rendered() {
    const Start& start = GetParam();
    const std::string position =
        start.line != 0 ? "--line " + std::to_string(start.line) : std::string("--hand 2 --turn 1");
    EXPECT_EQ(runProgram("--render " + quote(local("render.png")) + " " + position + " --caption --cues " +
                         sizeOption() + " " + quote(kLog)),
              0);
    return QImage(path("render.png"));
  }

  QTemporaryDir dir_;
  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
  std::string before_;
};

// Both rasterise with Mesa's llvmpipe, the window through GLX and --render through EGL:
// a handful of edge pixels may differ slightly, a missing picture would not.
constexpr int kTolerance = 24;
constexpr int kStrayPixels = 40;

TEST_P(Exports, ExportPositionDrawsWhatRenderDrawsAndLeavesThePosition) {
  ASSERT_TRUE(form_->exports()->exportPosition(path("position.png")));
  EXPECT_EQ(state(), before_);
  EXPECT_EQ(form_->atEnd(), GetParam().line == 0);
  const QImage exported(path("position.png"));
  ASSERT_EQ(exported.size(), QSize(table().width(), table().height() + CaptionPainter::stripHeight(table().width())));
  if (GetParam().line != 0) {
    const int apart = pixelsApart(exported, rendered(), kTolerance);
    EXPECT_GE(apart, 0);
    EXPECT_LE(apart, kStrayPixels);
  }
  // Exporting again draws the same: the first export used nothing up.
  ASSERT_TRUE(form_->exports()->exportPosition(path("again.png")));
  EXPECT_EQ(pixelsApart(QImage(path("again.png")), exported, 0), 0);

  // Copy Position puts the same picture on the clipboard.
  ASSERT_TRUE(form_->exports()->copyPosition());
  EXPECT_EQ(pixelsApart(QGuiApplication::clipboard()->image(), exported, 0), 0);
  EXPECT_EQ(state(), before_);
}

TEST_P(Exports, ExportHandAsGifGivesWhatAnimateGivesAndLeavesThePosition) {
  int lastDone = -1;
  int total = 0;
  ASSERT_TRUE(form_->exports()->exportHand(path("hand.gif"), [&](int done, int of) {
    EXPECT_GE(done, lastDone);  // the progress never goes back
    lastDone = done;
    total = of;
    return false;
  }));
  EXPECT_EQ(lastDone, total);
  EXPECT_EQ(state(), before_);
  EXPECT_EQ(form_->atEnd(), GetParam().line == 0);
  const Gif gif = readGif(local("hand.gif"));
  EXPECT_EQ(gif.frames, GetParam().handSteps);
  ASSERT_EQ(runProgram("--animate " + quote(local("animate.gif")) + " --hand " + std::to_string(GetParam().hand + 1) +
                       " --caption --cues " + sizeOption() + " " + quote(kLog)),
            0);
  const Gif animate = readGif(local("animate.gif"));
  EXPECT_EQ(gif.width, animate.width);
  EXPECT_EQ(gif.height, animate.height);
  EXPECT_EQ(gif.delays, animate.delays);
  ASSERT_EQ(gif.first.size(), animate.first.size());
  int apart = 0;
  for (std::size_t i = 0; i < gif.first.size(); ++i) {
    const GifColorType a = gif.palette[gif.first[i]];
    const GifColorType b = animate.palette[animate.first[i]];
    if (std::abs(a.Red - b.Red) > kTolerance || std::abs(a.Green - b.Green) > kTolerance ||
        std::abs(a.Blue - b.Blue) > kTolerance) {
      ++apart;
    }
  }
  EXPECT_LE(apart, kStrayPixels);
}

TEST_P(Exports, ACancelledGifWritesNothingAndLeavesThePosition) {
  int asked = 0;
  // Cancelled in the replay that counts colours, and in the one that writes.
  for (const int cancelAt : {3, GetParam().handSteps + 2}) {
    asked = 0;
    EXPECT_FALSE(form_->exports()->exportHand(path("cancelled.gif"), [&](int, int) { return ++asked == cancelAt; }));
    EXPECT_EQ(asked, cancelAt);
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  EXPECT_EQ(state(), before_);
}

INSTANTIATE_TEST_SUITE_P(Positions, Exports,
                         testing::Values(Start{"APong", 10, 0, 11}, Start{"TheFirstStep", 6, 0, 11},
                                         Start{"TheTaiRecord", 17, 0, 11}, Start{"TheLogsEnd", 0, 1, 6}),
                         [](const testing::TestParamInfo<Start>& info) { return info.param.name; });

TEST(ExportsMenu, TheEntriesAreInFileAndEditWithTheirKeys) {
  if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
  Subject subject(kLog);
  std::ostringstream summary;
  subject.setSummaryStream(summary);
  MyForm form(subject);
  const struct {
    const char* menu;
    const char* entry;
    QKeySequence key;
  } entries[] = {{"&File", "actionExportPosition", QKeySequence(Qt::CTRL | Qt::Key_E)},
                 {"&File", "actionExportHandGif", QKeySequence()},
                 {"&Edit", "actionCopyPosition", QKeySequence(Qt::CTRL | Qt::Key_C)}};
  for (const auto& e : entries) {
    QAction* entry = form.action(e.entry);
    ASSERT_NE(entry, nullptr) << e.entry;
    EXPECT_EQ(entry->shortcut(), e.key) << e.entry;
    bool inMenu = false;
    for (QAction* menu : form.menuBar()->actions()) {
      if (menu->text() == e.menu && menu->menu() != nullptr) inMenu = menu->menu()->actions().contains(entry);
    }
    EXPECT_TRUE(inMenu) << e.entry << " in " << e.menu;
  }
}

// Answers the next file dialog with `name`, and notes whether a progress dialog showed.
class DialogAnswer : public QObject {
 public:
  explicit DialogAnswer(QString name) : name_(std::move(name)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) != nullptr) sawProgress = true;
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || answered) return;
      answered = true;
      dialog->selectFile(name_);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer_.start();
  }
  bool answered = false;
  bool sawProgress = false;

 private:
  QString name_;
  QTimer timer_;
};

TEST(ExportsMenu, TheEntriesAskForANameAndAddItsExtension) {
  if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
  Subject subject(kLog);
  std::ostringstream summary;
  subject.setSummaryStream(summary);
  MyForm form(subject);
  ASSERT_TRUE(window_fixture::showWindow(form));
  ASSERT_TRUE(form.goToLine(10));
  QTemporaryDir dir;
  const struct {
    const char* entry;
    const char* written;
  } entries[] = {{"actionExportPosition", "shared.png"}, {"actionExportHandGif", "shared.gif"}};
  for (const auto& e : entries) {
    DialogAnswer answer(dir.filePath("shared"));
    form.action(e.entry)->trigger();
    EXPECT_TRUE(answer.answered) << e.entry;
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(e.written))) << e.entry;
    if (std::string_view(e.entry) == "actionExportHandGif") {
      EXPECT_TRUE(answer.sawProgress);
    }
  }
  EXPECT_EQ(readGif(QFile::encodeName(dir.filePath("shared.gif")).toStdString()).frames, 11);
  // Each frame shows for the step interval, the last 2 s longer.
  form.numericUpDown1->setValue(0.3);
  ASSERT_TRUE(form.exports()->exportHand(dir.filePath("fast.gif"), [](int, int) { return false; }));
  const std::vector<int> delays = readGif(QFile::encodeName(dir.filePath("fast.gif")).toStdString()).delays;
  ASSERT_EQ(delays.size(), 11u);
  EXPECT_EQ(delays.front(), 30);
  EXPECT_EQ(delays.back(), 230);
  EXPECT_FALSE(QImage(dir.filePath("shared.png")).isNull());
}

}  // namespace

int main(int argc, char** argv) {
  // The pictures of the build, as the program beside them finds them.
  return window_fixture::runWindowTests(argc, argv, "exports-window-tests", [](const QString&) {
    QDir::setCurrent(QFileInfo(MAHJONG_REPLAY).absolutePath());
  });
}
