// View > Show Waits and View > Unseen Tiles in the window, under an X server (the test
// command starts Xvfb): both are off at start and toggle from the View menu; the waits
// sit beside the hand of the seat they belong to, and the counts follow every step and
// jump, the tile just drawn counted although the table's drawing has ended it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QSettings>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "window/gl_panel.h"
#include "window/my_form.h"
#include "window/unseen_panel.h"
#include "window/view_options.h"
#include "window/waits_view.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "tiles/tiles.h"
#include "window_fixture.h"

namespace {

// One hand: seat 0 draws a bonus tile and 8B and discards 8B (lines 6 to 8); seat 1
// draws and discards 3E (9, 10), which seat 2 pongs before discarding 0D (11, 12); seat
// 3 kongs 2E concealed (13), draws and discards 0E (14, 15); seat 0 draws 7C and wins
// (16, 17). The seat lines put seat 0 at the bottom.
const std::string kLog = std::string(TEST_DATA_DIR) + "/waits.csv";

using window_fixture::haveDisplay;


std::size_t indexOf(std::string_view code) {
  for (std::size_t i = 0; i < tiles::kCodes.size(); ++i) {
    if (tiles::kCodes[i] == code) return i;
  }
  ADD_FAILURE() << "no tile " << code;
  return 0;
}

class AnalysisWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    subject_ = std::make_unique<Subject>(kLog);
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_);
    // The test makes every tick itself.
    ASSERT_TRUE(window_fixture::showWindow(*form_));
    QApplication::processEvents();
  }
  void TearDown() override { form_.reset(); }

  MyForm& form() { return *form_; }
  UnseenPanel& panel() { return *form().unseenPanel(); }
  WaitsView& waits() { return *form().waitsView(); }

  // Ticks until the step that reads `line`, the table drawn after every tick as
  // playing draws it.
  void tickTo(std::uint64_t line) {
    for (int ticks = 0; ticks < 40 && subject_->lastLineNumber() < line; ++ticks) {
      form().timer1_Tick();
      form().lumooglPanelControl1->repaint();
      QApplication::processEvents();
    }
    ASSERT_EQ(subject_->lastLineNumber(), line);
    QApplication::processEvents();
  }
  // The count shown for `code`, as the label reads it.
  std::string shown(std::string_view code) { return panel().countLabel(indexOf(code))->text().toStdString(); }

  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

TEST_F(AnalysisWindow, BothViewsAreOffAtStartAndToggleFromTheViewMenu) {
  QAction* showWaits = form().action("actionShowWaits");
  QAction* unseen = form().action("actionUnseenTiles");
  ASSERT_NE(showWaits, nullptr);
  ASSERT_NE(unseen, nullptr);
  EXPECT_TRUE(showWaits->isCheckable());
  EXPECT_FALSE(showWaits->isChecked());
  EXPECT_FALSE(unseen->isChecked());
  EXPECT_FALSE(waits().isVisible());
  EXPECT_FALSE(panel().isVisible());

  showWaits->trigger();
  unseen->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(waits().isVisible());
  EXPECT_TRUE(panel().isVisible());
  // The waits cover the table and nothing else; the mouse goes through to it.
  EXPECT_EQ(waits().geometry().translated(form().lumooglPanelControl1->pos()), form().tableRect());
  EXPECT_TRUE(waits().testAttribute(Qt::WA_TransparentForMouseEvents));

  showWaits->trigger();
  unseen->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(waits().isVisible());
  EXPECT_FALSE(panel().isVisible());
}

TEST_F(AnalysisWindow, BothViewsAreRememberedWithTheSettings) {
  QSettings().clear();
  FormOptions remembering;
  remembering.useSettings = true;
  form_ = std::make_unique<MyForm>(*subject_, remembering);
  form().show();
  form().action("actionShowWaits")->trigger();
  form().action("actionUnseenTiles")->trigger();
  form().close();
  form_ = std::make_unique<MyForm>(*subject_, remembering);
  form().show();
  QApplication::processEvents();
  EXPECT_TRUE(form().action("actionShowWaits")->isChecked());
  EXPECT_TRUE(waits().isVisible());
  EXPECT_TRUE(panel().isVisible());
  // Without settings, both off.
  form().close();
  form_ = std::make_unique<MyForm>(*subject_);
  form().show();
  QApplication::processEvents();
  EXPECT_FALSE(form().action("actionShowWaits")->isChecked());
  EXPECT_FALSE(panel().isVisible());
  QSettings().clear();
}

TEST_F(AnalysisWindow, CountsFollowTheReplay) {
  form().action("actionUnseenTiles")->trigger();
  tickTo(6);
  EXPECT_EQ(panel().countedSeat(), 0);
  EXPECT_EQ(shown("0C"), "1");  // three in seat 0's hand
  EXPECT_EQ(shown("8B"), "4");
  // Seat 0's draw: counted while it is in the drawn slot, also once the table has been
  // drawn (which ends the slot).
  tickTo(7);
  EXPECT_EQ(shown("8B"), "3");
  tickTo(8);
  EXPECT_EQ(shown("8B"), "3");  // now among the discards
  tickTo(10);
  EXPECT_EQ(shown("3E"), "3");  // seat 1's discard
  tickTo(11);
  EXPECT_EQ(shown("3E"), "1");  // in seat 2's pong, the discard taken
  tickTo(13);
  EXPECT_EQ(shown("2E"), "2");  // a concealed kong shows two of its four
  EXPECT_EQ(shown("3E"), "1");
  // A step back and a jump to the hand's start count again.
  form().stepBack();
  EXPECT_EQ(shown("2E"), "4");
  form().goToHandStart();
  EXPECT_EQ(shown("3E"), "4");
  EXPECT_EQ(shown("0C"), "1");
}

TEST_F(AnalysisWindow, ThePanelCountsForTheSeatItIsGiven) {
  tickTo(13);
  EXPECT_EQ(panel().counts()[indexOf("2D")], 4);
  panel().setSeat(2);
  EXPECT_EQ(panel().countedSeat(), 2);
  EXPECT_EQ(shown("2D"), "1");  // three in seat 2's hand
  EXPECT_EQ(shown("3E"), "1");  // its own pong
  panel().setSeat(3);
  EXPECT_EQ(shown("2E"), "0");  // its own concealed kong
  panel().setSeat(-1);
  EXPECT_EQ(panel().countedSeat(), 0);
  EXPECT_EQ(shown("2E"), "2");
}

TEST_F(AnalysisWindow, BothViewsFollowTheBottomSeat) {
  tickTo(13);
  form().viewOptions()->bottomSeat(2)->trigger();
  EXPECT_EQ(panel().countedSeat(), 2);
  EXPECT_EQ(shown("2D"), "1");
  const QRect table = waits().rect();
  EXPECT_GT(waits().box(2).center().y(), table.center().y());  // now at the bottom
  // With the other hands face down only the bottom seat's waits show.
  form().viewOptions()->hideOtherHands()->trigger();
  EXPECT_FALSE(waits().box(2).isEmpty());
  for (const int seat : {0, 1, 3}) EXPECT_TRUE(waits().box(seat).isEmpty()) << "seat " << seat;
  form().viewOptions()->hideOtherHands()->trigger();
  form().viewOptions()->bottomSeat(-1)->trigger();
  EXPECT_EQ(panel().countedSeat(), 0);
  EXPECT_LT(waits().box(2).center().y(), table.center().y());
  EXPECT_FALSE(waits().box(1).isEmpty());
}

TEST_F(AnalysisWindow, ThePanelsPicturesFollowTheTablesTileFolder) {
  // A tile folder with only a red 0A: the other pictures stay the default ones.
  QTemporaryDir folder;
  QImage red(16, 32, QImage::Format_RGB888);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(folder.path() + "/0A.png"));
  auto centre = [this](std::string_view code) {
    const QImage shown = panel().pictureLabel(indexOf(code))->pixmap().toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
  };
  tickTo(6);
  EXPECT_EQ(centre("0A"), QColor(Qt::white));
  ASSERT_EQ(TextureApp::useTileFolder(folder.path().toStdString()), "");
  tickTo(7);
  EXPECT_EQ(centre("0A"), QColor(Qt::red));
  EXPECT_EQ(centre("1A"), QColor(Qt::white));
  ASSERT_EQ(TextureApp::useTileFolder(""), "");
  tickTo(8);
  EXPECT_EQ(centre("0A"), QColor(Qt::white));
}

TEST_F(AnalysisWindow, WaitsSitBesideTheirSeatsHands) {
  form().action("actionShowWaits")->trigger();
  tickTo(6);
  EXPECT_EQ(waits().waitsText(0).toStdString(), "4C 7C");
  EXPECT_EQ(waits().waitsText(1).toStdString(), "0E");
  EXPECT_EQ(waits().waitsText(2).toStdString(), "-");  // three pairs, a single and a run to make
  EXPECT_TRUE(waits().box(2).isEmpty());
  tickTo(13);
  EXPECT_EQ(waits().waitsText(2).toStdString(), "5C 8C");
  EXPECT_EQ(waits().waitsText(3).toStdString(), "0D 1E");
  // Each box lies at the corner after its seat's hand: bottom right for the bottom
  // seat, then top right, top left and bottom left going round.
  const QRect table = waits().rect();
  const struct {
    int seat;
    bool right;
    bool bottom;
  } corners[] = {{0, true, true}, {1, true, false}, {2, false, false}, {3, false, true}};
  for (const auto& c : corners) {
    const QRect box = waits().box(c.seat);
    ASSERT_FALSE(box.isEmpty()) << "seat " << c.seat;
    EXPECT_TRUE(table.contains(box)) << "seat " << c.seat;
    EXPECT_EQ(box.center().x() > table.center().x(), c.right) << "seat " << c.seat;
    EXPECT_EQ(box.center().y() > table.center().y(), c.bottom) << "seat " << c.seat;
  }
  // With seat 2 at the bottom the table turns half round, and the boxes with it.
  waits().setBottomSeat(2);
  EXPECT_GT(waits().box(2).center().y(), table.center().y());
  EXPECT_GT(waits().box(2).center().x(), table.center().x());
  EXPECT_LT(waits().box(0).center().y(), table.center().y());
  waits().setBottomSeat(-1);
  // The win: a complete hand waits on nothing.
  tickTo(17);
  EXPECT_EQ(waits().waitsText(0).toStdString(), "-");
  EXPECT_TRUE(waits().box(0).isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
  // Plain white pictures.
  return window_fixture::runWindowTests(argc, argv, "analysis-window-tests", [](const QString& root) {
    window_fixture::writePictures(root + "/assets/texture", {Qt::white, Qt::white, Qt::white, Qt::white});
  });
}
