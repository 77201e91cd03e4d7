// View > Tiles... and --tiles in the window: the table's pictures from another folder,
// taken at start-up or while the table is shown, remembered, and back to the default
// pictures. Needs an X server (the test command starts Xvfb) and skips without one.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "window/gl_panel.h"
#include "window/my_form.h"
#include "window/tiles_menu.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "tiles/tiles.h"
#include "window_fixture.h"

namespace {

// The default pictures and a folder's: one flat colour each, told apart in the frame.
const QColor kDefaultTile(0, 110, 0);
const QColor kFolderTile(220, 150, 0);
const QColor kOther(0, 0, 200);

using window_fixture::haveDisplay;

// The 52 pictures under `folder`, the tiles in `tile` and the rest, 16 x 16, in kOther.
void writePictures(const QString& folder, const QColor& tile) {
  window_fixture::writePictures(folder, {tile, kOther, kOther, kOther, 16});
}

const std::string kLog = std::string(TEST_DATA_DIR) + "/two_hands.csv";

class TilesWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    QSettings().clear();
    writePictures(folder_.path() + "/tiles", kFolderTile);
    TextureApp::useTileFolder("");
  }
  void TearDown() override {
    form_.reset();
    TextureApp::useTileFolder("");
  }

  void open(FormOptions options) {
    subject_ = std::make_unique<Subject>(kLog);
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_, options);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
    form_->timer1_Tick();  // the seats hold their tiles
  }

  // The colour of the top seat's hand, in a frame painted now.
  QColor topHand() {
    const QImage frame = window_fixture::panelFrame(*form_);
    return frame.pixelColor(frame.width() / 2, static_cast<int>((1 - 0.885) * frame.height()));
  }

  QString tiles() const { return folder_.path() + "/tiles"; }
  QString banner() const { return form_->banner() == nullptr ? QString() : form_->banner()->text(); }

  QTemporaryDir folder_;
  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

TEST_F(TilesWindow, AFolderChosenWhileTheTableIsShownRepaintsItAndDefaultTilesGoesBack) {
  FormOptions options;
  options.useSettings = true;
  open(options);
  EXPECT_EQ(topHand(), kDefaultTile);
  QAction* defaultTiles = form_->action("actionDefaultTiles");
  ASSERT_NE(defaultTiles, nullptr);
  EXPECT_FALSE(defaultTiles->isEnabled());

  ASSERT_TRUE(form_->tilesMenu()->use(tiles()));
  EXPECT_EQ(topHand(), kFolderTile);
  EXPECT_EQ(QSettings().value("view/tiles").toString(), tiles());
  EXPECT_TRUE(defaultTiles->isEnabled());
  EXPECT_EQ(banner(), "");

  // A folder that cannot be used is named in the banner; the table keeps its pictures.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(form_->tilesMenu()->use(folder_.path() + "/nowhere"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(topHand(), kFolderTile);
  const QString line = "mahjong-replay: tiles " + folder_.path() +
                       "/nowhere: No such file or directory; the table keeps its pictures";
  EXPECT_EQ(banner(), line);
  EXPECT_EQ(err, line.toStdString() + "\n");
  EXPECT_EQ(QSettings().value("view/tiles").toString(), tiles());

  defaultTiles->trigger();
  EXPECT_EQ(topHand(), kDefaultTile);
  EXPECT_FALSE(QSettings().contains("view/tiles"));
  EXPECT_FALSE(defaultTiles->isEnabled());
}

TEST_F(TilesWindow, TheFolderOfTheCommandLineOrTheSettingsIsTakenBeforeTheFirstPaint) {
  struct Case {
    const char* name;
    bool commandLine;
    bool useSettings;
    QColor seen;
  };
  const QString other = folder_.path() + "/other";
  for (const Case& c : {Case{"--tiles", true, false, kFolderTile},
                        Case{"--tiles before the one remembered", true, true, kFolderTile},
                        Case{"remembered", false, true, kFolderTile},
                        Case{"remembered, but --no-settings", false, false, kDefaultTile}}) {
    SCOPED_TRACE(c.name);
    // The folder of --tiles is for one run: the one remembered stays.
    const QString remembered = c.commandLine ? other : tiles();
    QSettings().setValue("view/tiles", remembered);
    FormOptions options;
    options.useSettings = c.useSettings;
    if (c.commandLine) options.tiles = QFile::encodeName(tiles()).toStdString();
    open(options);
    EXPECT_EQ(topHand(), c.seen);
    EXPECT_EQ(banner(), "");
    EXPECT_EQ(QSettings().value("view/tiles").toString(), remembered);
    form_.reset();
    TextureApp::useTileFolder("");
  }
}

TEST_F(TilesWindow, AFolderThatCannotBeUsedAtStartUpIsNamedInTheBannerAndForgotten) {
  const QString empty = folder_.path() + "/empty";
  QDir().mkpath(empty);
  for (const bool remembered : {false, true}) {
    SCOPED_TRACE(remembered ? "remembered" : "--tiles");
    FormOptions options;
    options.useSettings = remembered;
    if (remembered) {
      QSettings().setValue("view/tiles", empty);
    } else {
      options.tiles = QFile::encodeName(empty).toStdString();
    }
    testing::internal::CaptureStderr();
    open(options);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(topHand(), kDefaultTile);
    EXPECT_TRUE(banner().startsWith("mahjong-replay: tiles " + empty + "/ holds none of the 52 pictures"))
        << banner().toStdString();
    EXPECT_TRUE(form_->reportedProblem());
    EXPECT_FALSE(QSettings().contains("view/tiles"));
    form_.reset();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The default pictures, found from <root>/bin as ../assets/texture/.
  return window_fixture::runWindowTests(argc, argv, "tileset-window-tests", [](const QString& root) {
    writePictures(root + "/assets/texture", kDefaultTile);
  });
}
