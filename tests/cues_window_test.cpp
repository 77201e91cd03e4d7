// The window's cues and point of view under an X server (the test command starts Xvfb):
// the View entries, what each draws on the panel, the seat labels moving with the
// bottom seat, the record at hand in the menu bar's corner, and the entries remembered
// in the settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "window/gl_panel.h"
#include "window/my_form.h"
#include "window/record_status.h"
#include "texts/status_panel.h"
#include "window/view_options.h"
#include "replay/subject.h"
#include "tests/fixture_logs.h"
#include "tiles/tiles.h"
#include "window_fixture.h"

namespace {

// Stand-in pictures, one flat colour per kind, so that the pieces can be found in the
// panel's frame.
const QColor kTileColour(0, 110, 0);
const QColor kBackColour(90, 90, 90);
const QColor kWindColour(0, 0, 200);
const QColor kOtherColour(200, 0, 0);

using window_fixture::haveDisplay;


std::string logText() { return cuesLog("\r\n"); }

class CuesWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
  }

  void open(const FormOptions& options = {}) {
    form_.reset();  // before the engine it shows
    subject_ = std::make_unique<Subject>("cues.csv", logText(), [](const std::string&) {});
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_, options);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) form().stepForward();
  }

  MyForm& form() { return *form_; }
  QAction* entry(const char* name) {
    QAction* found = form().action(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void set(const char* name, bool on) {
    QAction* e = entry(name);
    if (e->isChecked() != on) e->trigger();
    ASSERT_EQ(e->isChecked(), on) << name;
  }
  // The colour at a point of the table's 100 x 100 view, y upwards.
  QColor at(double x, double y) {
    const QImage frame = window_fixture::panelFrame(form());
    return frame.pixelColor(static_cast<int>(x / 100 * frame.width()), static_cast<int>((1 - y / 100) * frame.height()));
  }
  static bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
  }
  static std::string name(const QColor& c) {
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
  }
  std::array<QString, 4> seatLabels() {
    return {form().label2->text(), form().label3->text(), form().label4->text(), form().label5->text()};
  }
  // The seat labels' texts as the status panel writes them, by table position.
  std::array<QString, 4> loggedLabels() {
    const StatusTexts texts = statusTexts(*subject_);
    std::array<QString, 4> out;
    for (std::size_t p = 0; p < 4; ++p) out[p] = QString::fromStdString(texts.labels[p + 1]);
    return out;
  }

  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

TEST_F(CuesWindow, ViewEntriesStartWithTheTwoCuesOnAndTheTableAsLogged) {
  open();
  struct Entry {
    const char* name;
    bool checked;
  };
  const Entry entries[] = {
      {"actionLastDiscard", true},      {"actionSeatToAct", true},     {"actionFadedClaims", false},
      {"actionReadySeats", false},      {"actionHideOtherHands", false}, {"actionBottomSeatAsLogged", true},
      {"actionBottomSeat0", false},     {"actionBottomSeat1", false},  {"actionBottomSeat2", false},
      {"actionBottomSeat3", false},
  };
  for (const Entry& e : entries) {
    QAction* found = entry(e.name);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->isCheckable()) << e.name;
    EXPECT_EQ(found->isChecked(), e.checked) << e.name;
  }
  // The bottom seats are one choice.
  entry("actionBottomSeat2")->trigger();
  EXPECT_FALSE(entry("actionBottomSeatAsLogged")->isChecked());
  entry("actionBottomSeat3")->trigger();
  EXPECT_FALSE(entry("actionBottomSeat2")->isChecked());
  EXPECT_EQ(form().viewOptions()->view().bottomSeat, 3);
}

// Each entry changes the panel where its cue or view belongs, and only while it is on.
TEST_F(CuesWindow, EachEntryDrawsItsCueOnThePanel) {
  struct Case {
    const char* name;
    int steps;
    const char* entry;
    double x, y;
    QColor off, on;
  };
  const Case cases[] = {
      // Seat 0's discard: the stand-in tile under a gold tint.
      {"last discard", 2, "actionLastDiscard", 33.5, 35, kTileColour, QColor(115, 150, 0)},
      // Seat 1 at the right is to act: a green square around its wind.
      {"seat to act", 2, "actionSeatToAct", 56.5, 50, Qt::white, QColor(33, 140, 33)},
      // Seat 0 declared ready: a strip just left of its hand (three tiles from x 64).
      {"ready seat", 3, "actionReadySeats", 62.7, 11.5, Qt::white, QColor(217, 84, 26)},
      // Seat 3 ponged seat 1's discard: pale in seat 1's pile, or gone.
      {"faded claim", 6, "actionFadedClaims", 65, 33.5, Qt::white, QColor(166, 204, 166)},
      // The top seat's hand, face down.
      {"hidden hands", 1, "actionHideOtherHands", 30, 88.5, kTileColour, kBackColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    steps(c.steps);
    set(c.entry, false);
    const QColor off = at(c.x, c.y);
    EXPECT_TRUE(near(off, c.off)) << name(off);
    set(c.entry, true);
    const QColor on = at(c.x, c.y);
    EXPECT_TRUE(near(on, c.on)) << name(on);
  }
}

// Hide Other Hands hides them while the hand is played; from the win record (or a
// drawn hand's last step) until the next hand starts every hand is face up, the tile
// won on tinted in the winner's hand.
TEST_F(CuesWindow, AtTheHandsEndEveryHandIsShownAndTheWinningTileMarked) {
  open();
  set("actionHideOtherHands", true);
  const QColor winTint(99, 70, 28);  // the stand-in tile under the winning tint
  struct Case {
    std::uint64_t line;
    bool faceUp;    // the top seat's hand
    double topX;    // a point of the top seat's hand
    bool marked;    // seat 0's last tile (4A, won on) tinted
  };
  const Case cases[] = {
      {12, false, 30, false},  // the discard seat 0 will win on
      {13, true, 30, true},    // seat 0 wins on it
      {14, true, 30, true},    // the tai record
      {15, true, 30, true},    // the score record, the hand's last step
      {21, false, 27, false},  // the next hand: hidden again
      {22, false, 27, false},
      {23, true, 27, false},   // that hand's last step, a score without a win
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    ASSERT_TRUE(form().goToLine(c.line));
    const QColor top = at(c.topX, 88.5);
    EXPECT_TRUE(near(top, c.faceUp ? kTileColour : kBackColour)) << name(top);
    if (c.line <= 15) {
      // Seat 0 at the bottom holds 1A 2A 3A 4A from x 64; 4A is the last, from x 71.
      const QColor last = at(72.75, 11.5);
      EXPECT_TRUE(near(last, c.marked ? winTint : kTileColour)) << name(last);
      const QColor first = at(65.75, 11.5);
      EXPECT_TRUE(near(first, kTileColour)) << name(first);
    }
  }
  // Without Hide Other Hands the mark is there all the same.
  set("actionHideOtherHands", false);
  ASSERT_TRUE(form().goToLine(13));
  EXPECT_TRUE(near(at(72.75, 11.5), winTint)) << name(at(72.75, 11.5));
}

TEST_F(CuesWindow, BottomSeatMovesTheSeatLabelsWithTheTable) {
  open();
  steps(1);
  const std::array<QString, 4> logged = loggedLabels();
  ASSERT_EQ(seatLabels(), logged);
  // In the first hand seat s sits at table position s.
  for (int seat : {1, 2, 3, 0, -1}) {
    SCOPED_TRACE(seat);
    entry(seat < 0 ? "actionBottomSeatAsLogged" : ("actionBottomSeat" + std::to_string(seat)).c_str())->trigger();
    const int bottom = seat < 0 ? 0 : seat;
    const std::array<QString, 4> shown = seatLabels();
    for (int edge = 0; edge < 4; ++edge) EXPECT_EQ(shown[edge], logged[(edge + bottom) % 4]) << "edge " << edge;
    // A view only: the engine and the status panel's texts stay as they are.
    EXPECT_EQ(loggedLabels(), logged);
  }
  // The choice follows the seat into the next hand, where seat 0 sits at position 2.
  entry("actionBottomSeat0")->trigger();
  steps(9);
  ASSERT_EQ(subject_->getSeat(), (std::array<std::int32_t, 4>{2, 3, 0, 1}));
  const std::array<QString, 4> next = loggedLabels();
  const std::array<QString, 4> shown = seatLabels();
  for (int edge = 0; edge < 4; ++edge) EXPECT_EQ(shown[edge], next[(edge + 2) % 4]) << "edge " << edge;
  EXPECT_TRUE(form().label2->text().startsWith("p0"));
}

TEST_F(CuesWindow, TheRecordAtHandShowsTheLineTheLastStepRead) {
  open();
  RecordStatus* status = form().recordStatus();
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->recordText().isEmpty());
  struct Case {
    const char* move;
    std::uint64_t line;
  };
  const Case cases[] = {{"step", 6}, {"step", 7}, {"step", 8}, {"back", 7}, {"hand end", 15}, {"next hand", 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.move) + " to line " + std::to_string(c.line));
    const std::string move = c.move;
    if (move == "step") form().stepForward();
    if (move == "back") form().stepBack();
    if (move == "hand end") form().goToHandEnd();
    if (move == "next hand") form().nextHand();
    // The record's text in UTF-8, its Big5 words decoded, without its CR LF.
    std::string big5 = kCuesLines[c.line - 1];
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xBA\x4E", "摸"}, {"\xA5\xE1", "丟"},
                                   {"\xC5\xA5", "聽"}, {"\xAA\x46", "東"}, {"\xAD\xB7", "風"}, {"\xAB\x6E", "南"}}) {
      for (std::size_t at = big5.find(from); at != std::string::npos; at = big5.find(from)) big5.replace(at, 2, to);
    }
    EXPECT_EQ(status->recordText().toStdString(), "line " + std::to_string(c.line) + ": " + big5);
    EXPECT_EQ(status->recordLabel()->toolTip(), status->recordText());
    // Shown in full or cut at its end to the room beside the menus, never empty.
    const QString shown = status->recordLabel()->text();
    EXPECT_TRUE(shown.startsWith(QString("line %1").arg(c.line))) << shown.toStdString();
    EXPECT_TRUE(status->recordText().startsWith(shown.chopped(shown.endsWith(QChar(0x2026)) ? 1 : 0)));
  }
  // At the end the last line read stays.
  form().goToHandEnd();
  form().stepForward();
  ASSERT_TRUE(form().atEnd());
  EXPECT_EQ(status->recordText().toStdString(), "line 23: score,30,0,0,-30");
  // A passing message covers it; once cleared, the record is there again.
  status->showMessage("finding 1 of 3");
  EXPECT_EQ(status->currentMessage(), "finding 1 of 3");
  status->clearMessage();
  EXPECT_TRUE(status->recordLabel()->isVisible());
}

// The record sits beside the menus: every menu stays in sight, none pushed out.
TEST_F(CuesWindow, TheRecordLeavesEveryMenuInSight) {
  open();
  steps(1);
  for (int width : {584, 900}) {
    SCOPED_TRACE(width);
    form().resize(width, form().height());
    QApplication::processEvents();
    const QRect record = form().recordStatus()->geometry();
    EXPECT_LE(record.right(), form().menuBar()->width());
    for (QAction* menu : form().menuBar()->actions()) {
      const QRect title = form().menuBar()->actionGeometry(menu);
      EXPECT_FALSE(title.isEmpty()) << menu->text().toStdString();
      EXPECT_LT(title.right(), record.left()) << menu->text().toStdString();
    }
    for (auto* extension : form().menuBar()->findChildren<QToolButton*>()) EXPECT_FALSE(extension->isVisible());
  }
}

TEST_F(CuesWindow, TheEntriesAreRememberedInTheSettings) {
  QSettings().clear();
  FormOptions remember;
  remember.useSettings = true;
  open(remember);
  set("actionLastDiscard", false);
  set("actionFadedClaims", true);
  set("actionHideOtherHands", true);
  entry("actionBottomSeat3")->trigger();
  form_.reset();  // saves

  open(remember);
  EXPECT_FALSE(entry("actionLastDiscard")->isChecked());
  EXPECT_TRUE(entry("actionSeatToAct")->isChecked());
  EXPECT_TRUE(entry("actionFadedClaims")->isChecked());
  EXPECT_FALSE(entry("actionReadySeats")->isChecked());
  EXPECT_TRUE(entry("actionHideOtherHands")->isChecked());
  EXPECT_TRUE(entry("actionBottomSeat3")->isChecked());
  form_.reset();

  // A seat that names no seat, written by hand, is the log's own placing.
  QSettings().setValue("view/bottomSeat", 7);
  open(remember);
  EXPECT_TRUE(entry("actionBottomSeatAsLogged")->isChecked());
  form_.reset();

  // Without settings, the defaults.
  open();
  EXPECT_TRUE(entry("actionLastDiscard")->isChecked());
  EXPECT_FALSE(entry("actionHideOtherHands")->isChecked());
  EXPECT_TRUE(entry("actionBottomSeatAsLogged")->isChecked());
  QSettings().clear();
}

}  // namespace

int main(int argc, char** argv) {
  return window_fixture::runWindowTests(argc, argv, "cues-window-tests", [](const QString& root) {
    window_fixture::writePictures(root + "/assets/texture", {kTileColour, kWindColour, kBackColour, kOtherColour});
  });
}
