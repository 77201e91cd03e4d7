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
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QProgressDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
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

#include "cli/caption.h"
#include "window/gl_panel.h"
#include "texts/headless.h"
#include "window/my_form.h"
#include "window/result_banner.h"
#include "texts/status_panel.h"
#include "window/window_exports.h"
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

// Every frame of a GIF as the viewer shows it: each stored rectangle drawn over the
// frame before (none is empty when the file cannot be read).
std::vector<QImage> gifFrames(const std::string& path) {
  std::vector<QImage> frames;
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (file == nullptr) return frames;
  if (DGifSlurp(file) == GIF_OK && file->SColorMap != nullptr) {
    QImage canvas(file->SWidth, file->SHeight, QImage::Format_RGB888);
    canvas.fill(Qt::black);
    for (int i = 0; i < file->ImageCount; ++i) {
      const SavedImage& image = file->SavedImages[i];
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(file, i, &control);
      const ColorMapObject* colours = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : file->SColorMap;
      for (int y = 0; y < image.ImageDesc.Height; ++y) {
        for (int x = 0; x < image.ImageDesc.Width; ++x) {
          const int index = image.RasterBits[y * image.ImageDesc.Width + x];
          if (index == control.TransparentColor || index >= colours->ColorCount) continue;
          const GifColorType c = colours->Colors[index];
          canvas.setPixel(image.ImageDesc.Left + x, image.ImageDesc.Top + y, qRgb(c.Red, c.Green, c.Blue));
        }
      }
      frames.push_back(canvas.copy());
    }
  }
  DGifCloseFile(file, &error);
  return frames;
}

// Where the window is when an export starts.
struct Start {
  const char* name;
  std::uint64_t line;  // the step reading this line; 0: the log's end
  int hand;            // the hand shown there (0-based)
  int handSteps;       // the steps of that hand
};
// A failing case prints its name, not its bytes.
void PrintTo(const Start& c, std::ostream* out) { *out << c.name; }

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
    // Without the labels and the banner drawn over it, the table is --render's.
    const int apart = pixelsApart(form_->exports()->positionPicture(false), rendered(), kTolerance);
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
  ASSERT_TRUE(form_->exports()->exportHand(
      path("hand.gif"),
      [&](int done, int of) {
        EXPECT_GE(done, lastDone);  // the progress never goes back
        lastDone = done;
        total = of;
        return false;
      },
      false));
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

// The labels and the banner over the table: what they add lies inside the rectangles
// the window gives them, each label adds something, and the banner shows from the tai
// record on.
TEST_P(Exports, ThePositionHasTheLabelsAndTheBannerTheWindowShows) {
  const QImage plain = form_->exports()->positionPicture(false);
  const QImage shown = form_->exports()->positionPicture(true);
  ASSERT_EQ(plain.size(), shown.size());
  EXPECT_EQ(state(), before_);
  const QRect table = form_->tableRect();
  const double ratio = form_->lumooglPanelControl1->devicePixelRatioF();
  QRegion overlays;
  std::vector<QRect> labels;
  for (QWidget* overlay : form_->tableOverlays()) {
    if (overlay->isHidden()) continue;
    const QRect rect(QPointF((overlay->geometry().topLeft() - table.topLeft()) * ratio).toPoint(),
                     QSizeF(overlay->size() * ratio).toSize());
    overlays += rect;
    if (!overlay->property("text").toString().isEmpty()) labels.push_back(rect);
  }
  int outside = 0;
  std::vector<int> inside(labels.size(), 0);
  for (int y = 0; y < table.height() * ratio; ++y) {
    for (int x = 0; x < table.width() * ratio; ++x) {
      if (plain.pixel(x, y) == shown.pixel(x, y)) continue;
      if (!overlays.contains(QPoint(x, y))) ++outside;
      for (std::size_t i = 0; i < labels.size(); ++i) inside[i] += labels[i].contains(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(outside, 0);
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_GT(inside[i], 0) << "overlay " << i;
  const bool bannerShown = !form_->resultBanner()->isHidden();
  EXPECT_EQ(bannerShown, std::string_view(GetParam().name) == "TheTaiRecord");
  if (bannerShown) {
    // Inside its border, left of its text.
    const QRect banner = form_->resultBanner()->geometry().translated(-table.topLeft());
    const QPoint inside = QPointF(QPoint(banner.left() + 6, banner.center().y()) * ratio).toPoint();
    EXPECT_EQ(QColor(shown.pixel(inside)).name(), QColor(255, 250, 225).name());
  }
}

// The GIF with the labels and the banner: the last frame of a hand won has the result
// banner, as the window shows it there; without them the frame is the plain table.
TEST_P(Exports, TheGifHasTheLabelsAndTheBannerAtTheHandsEnd) {
  auto labels = [this] {
    QStringList texts;
    for (QWidget* overlay : form_->tableOverlays()) texts << overlay->property("text").toString();
    return texts;
  };
  const QStringList shown = labels();
  ASSERT_TRUE(form_->exports()->exportHand(path("with.gif"), [](int, int) { return false; }, true));
  // The window's labels show the position shown again.
  EXPECT_EQ(labels(), shown);
  ASSERT_TRUE(form_->exports()->exportHand(path("without.gif"), [](int, int) { return false; }, false));
  EXPECT_EQ(state(), before_);
  const std::vector<QImage> with = gifFrames(local("with.gif"));
  const std::vector<QImage> without = gifFrames(local("without.gif"));
  ASSERT_EQ(with.size(), static_cast<std::size_t>(GetParam().handSteps));
  ASSERT_EQ(without.size(), with.size());
  // Every frame has labels; only a hand that ends in a result has the banner at its end.
  for (std::size_t i = 0; i < with.size(); ++i) EXPECT_GT(pixelsApart(with[i], without[i], 0), 0) << "frame " << i;
  const QSize table = form_->tableRect().size() * form_->lumooglPanelControl1->devicePixelRatioF();
  // The banner's pale background a little left of the centre, where its text has a gap.
  const bool won = GetParam().hand == 0;
  int banner[2] = {0, 0};  // pixels of that colour in the last frame without and with
  const QColor bannerColour(255, 250, 225);
  for (int x = table.width() / 4; x < table.width() * 3 / 4; ++x) {
    banner[0] += QColor(without.back().pixel(x, table.height() / 2)) == bannerColour ? 1 : 0;
    banner[1] += QColor(with.back().pixel(x, table.height() / 2)) == bannerColour ? 1 : 0;
  }
  EXPECT_EQ(banner[0], 0);
  if (won) {
    EXPECT_GT(banner[1], 0);
  } else {
    EXPECT_EQ(banner[1], 0);
  }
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

// The page of --html at the position shown: the same bytes as the command line's page
// opening at the line the position's step read, and the position left as it was.
TEST_P(Exports, ExportAsWebPageWritesTheHtmlPageOfThePositionShown) {
#if MAHJONG_WEB
  ASSERT_TRUE(form_->exports()->exportPage(path("game.html")));
  EXPECT_EQ(state(), before_);
  const std::string page = run_program::readAll(local("game.html"));
  const std::size_t at = page.find("\"start\":{\"line\":");
  ASSERT_NE(at, std::string::npos);
  const std::uint64_t line = std::stoull(page.substr(at + 16));
  if (GetParam().line != 0) {
    EXPECT_EQ(line, GetParam().line);
  }
  ASSERT_EQ(runProgram("--html " + quote(local("cli.html")) + " --line " + std::to_string(line) + " " + quote(kLog)), 0);
  EXPECT_TRUE(page == run_program::readAll(local("cli.html")));
#else
  // Without the web build there is no page to fill in, and the window says so.
  EXPECT_FALSE(form_->exports()->exportPage(path("game.html")));
  EXPECT_FALSE(QFileInfo::exists(path("game.html")));
  EXPECT_EQ(state(), before_);
#endif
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
                 {"&File", "actionExportPage", QKeySequence()},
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

// Answers the next file dialog with `name`, and notes whether a progress dialog showed
// and the title it had. `overlays`: how to set the GIF dialog's "Include labels and
// banner" (-1: leave it), and whether the dialog had it.
class DialogAnswer : public QObject {
 public:
  explicit DialogAnswer(QString name, int overlays = -1) : name_(std::move(name)), overlays_(overlays) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()); progress != nullptr) {
        sawProgress = true;
        progressTitle = progress->windowTitle();
        progressWidth = progress->width();
      }
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || answered) return;
      answered = true;
      if (auto* box = dialog->findChild<QCheckBox*>("includeOverlays"); box != nullptr) {
        hadOverlayChoice = true;
        overlaysOnByDefault = box->isChecked();
        if (overlays_ >= 0) box->setChecked(overlays_ == 1);
      }
      // As a user does: into the folder, then the name typed.
      dialog->setDirectory(QFileInfo(name_).absolutePath());
      dialog->selectFile(QFileInfo(name_).fileName());
      if (auto* typed = dialog->findChild<QLineEdit*>("fileNameEdit"); typed != nullptr) {
        typed->setText(QFileInfo(name_).fileName());
      }
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer_.start();
  }
  bool answered = false;
  bool sawProgress = false;
  QString progressTitle;
  int progressWidth = 0;
  bool hadOverlayChoice = false;
  bool overlaysOnByDefault = false;

 private:
  QString name_;
  int overlays_;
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

// The path a user takes: the window shown and resized, the menu entry, the file dialog
// and the progress dialog (which paints the window while the frames are drawn). Without
// the labels and banner, every frame is --animate's.
TEST(ExportsMenu, TheGifOfAShownResizedWindowIsAnimatesFrameForFrame) {
  if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
  Subject subject(kLog);
  std::ostringstream summary;
  subject.setSummaryStream(summary);
  MyForm form(subject);
  ASSERT_TRUE(window_fixture::showWindow(form));
  form.resize(form.size() + QSize(130, 70));
  QTest::qWait(50);
  ASSERT_TRUE(form.goToLine(10));
  form.lumooglPanelControl1->repaint();
  QApplication::processEvents();
  QTemporaryDir dir;
  DialogAnswer answer(dir.filePath("menu.gif"), 0);
  form.action("actionExportHandGif")->trigger();
  ASSERT_TRUE(answer.answered);
  // The progress dialog names the export, wide enough that a title bar shows its title
  // whole beside its buttons.
  EXPECT_TRUE(answer.sawProgress);
  EXPECT_FALSE(answer.progressTitle.isEmpty());
  const QFontMetrics metrics(QApplication::font());
  EXPECT_GT(answer.progressWidth, metrics.horizontalAdvance(answer.progressTitle) * 4 / 3 + 3 * metrics.height());
  EXPECT_TRUE(answer.hadOverlayChoice);
  EXPECT_TRUE(answer.overlaysOnByDefault);
  const QSize table = form.tableRect().size() * form.lumooglPanelControl1->devicePixelRatioF();
  const std::string animate = QFile::encodeName(dir.filePath("animate.gif")).toStdString();
  ASSERT_EQ(runProgram("--animate " + quote(animate) + " --hand 1 --caption --cues --size " +
                       std::to_string(table.width()) + "x" + std::to_string(table.height()) + " " + quote(kLog)),
            0);
  const std::vector<QImage> exported = gifFrames(QFile::encodeName(dir.filePath("menu.gif")).toStdString());
  const std::vector<QImage> expected = gifFrames(animate);
  ASSERT_EQ(exported.size(), 11u);
  ASSERT_EQ(exported.size(), expected.size());
  for (std::size_t i = 0; i < exported.size(); ++i) {
    const int apart = pixelsApart(exported[i], expected[i], kTolerance);
    EXPECT_GE(apart, 0) << "frame " << i;
    EXPECT_LE(apart, kStrayPixels) << "frame " << i;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The pictures of the build, as the program beside them finds them.
  return window_fixture::runWindowTests(argc, argv, "exports-window-tests", [](const QString&) {
    QDir::setCurrent(QFileInfo(MAHJONG_REPLAY).absolutePath());
  });
}
