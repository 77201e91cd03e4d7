// The review of decisions in the window, under an X server: View > Efficiency lists the
// options of the decision at hand, best first, and marks the discard the log makes once
// it is read; the review's losses mark their hands, and F9 / Shift+F9 step through them
// in line order or costliest first, naming each in the status bar.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <sstream>
#include <string>

#include "window/hand_list.h"
#include "window/my_form.h"
#include "window/record_status.h"
#include "window/review_view.h"
#include "window/view_options.h"
#include "replay/subject.h"
#include "window_fixture.h"

namespace {

// One hand (see tests/review_test.cpp): seat 0 loses shanten at line 7 and accepted
// tiles at line 16, seat 2 lets a complete hand go at line 12; lines 18, 19 and 21 are
// unreadable decisions.
const std::string kLog = std::string(TEST_DATA_DIR) + "/review/losses.csv";

FormOptions noSettings() {
  FormOptions options;
  options.useSettings = false;
  return options;
}

class ReviewWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    subject_ = std::make_unique<Subject>(kLog);
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_, noSettings());
    ASSERT_TRUE(window_fixture::showWindow(*form_));
    QApplication::processEvents();
  }
  void TearDown() override { form_.reset(); }

  MyForm& form() { return *form_; }
  EfficiencyDock& dock() { return *form().efficiencyDock(); }
  // The codes of the dock's rows, in the order shown.
  std::string rows() {
    std::string out;
    QTableWidget* table = dock().table();
    for (int r = 0; r < table->rowCount(); ++r) {
      if (!out.empty()) out += ' ';
      out += table->item(r, EfficiencyDock::kTile)->data(Qt::UserRole).toString().toStdString();
    }
    return out;
  }
  void tickTo(std::uint64_t line) {
    for (int ticks = 0; ticks < 40 && subject_->lastLineNumber() < line; ++ticks) {
      form().timer1_Tick();
      QApplication::processEvents();
    }
    ASSERT_EQ(subject_->lastLineNumber(), line);
  }
  bool reviewDone() {
    return QTest::qWaitFor([&] { return form().reviewMarks() != nullptr && !form().reviewMarks()->running(); });
  }

  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

TEST_F(ReviewWindow, EfficiencyDockRanksTheOptionsAndMarksTheDiscardOnceRead) {
  QAction* toggle = form().action("actionEfficiency");
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(dock().isVisible());
  toggle->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dock().isVisible(); }));
  // Seat 0 has drawn (line 6): its three best options first, then the rest by accepted
  // tiles; nothing marked yet.
  tickTo(6);
  ASSERT_TRUE(dock().showsDecision());
  EXPECT_EQ(dock().decision().line, 7u);
  EXPECT_FALSE(dock().discardReached());
  EXPECT_EQ(rows().substr(0, 8), "7C 0D 2E");
  EXPECT_EQ(dock().table()->rowCount(), 17);
  EXPECT_EQ(dock().table()->item(0, EfficiencyDock::kShanten)->text(), "1");
  EXPECT_EQ(dock().table()->item(0, EfficiencyDock::kAccepted)->text(), "10");
  EXPECT_EQ(dock().table()->item(0, EfficiencyDock::kAccepts)->data(Qt::UserRole).toString(), "2C 0D 2E");
  // The discard read: 0A's row is marked, and the caption names the loss.
  tickTo(7);
  EXPECT_TRUE(dock().discardReached());
  QTableWidget* table = dock().table();
  int marked = -1;
  for (int r = 0; r < table->rowCount(); ++r) {
    if (table->item(r, EfficiencyDock::kTile)->font().bold()) marked = r;
  }
  ASSERT_GE(marked, 0);
  EXPECT_EQ(table->item(marked, EfficiencyDock::kTile)->data(Qt::UserRole).toString(), "0A");
  EXPECT_TRUE(form().findChild<QLabel*>("efficiencyCaption")->text().contains("shanten 1 higher"));
  // Seat 1's draw: its decision, then none once it discards and declares ready.
  tickTo(8);
  EXPECT_EQ(dock().decision().seat, 1);
  tickTo(10);
  EXPECT_FALSE(dock().showsDecision());
  EXPECT_EQ(table->rowCount(), 0);
  // With the other hands hidden only the bottom seat's (seat 0's) decisions show.
  form().viewOptions()->hideOtherHands()->trigger();
  tickTo(13);
  EXPECT_FALSE(dock().showsDecision());
  tickTo(15);
  ASSERT_TRUE(dock().showsDecision());
  EXPECT_EQ(dock().decision().seat, 0);
}

TEST_F(ReviewWindow, LossesMarkTheirHandAndF9StepsThroughThem) {
  ASSERT_TRUE(reviewDone());
  ReviewMarks& marks = *form().reviewMarks();
  ASSERT_EQ(marks.losses().size(), 3u);
  EXPECT_TRUE(form().handList()->text(0, HandList::kHand).contains(" *"));
  EXPECT_TRUE(form().handList()->lossMarks()[0].contains("3 loss"));
  EXPECT_TRUE(form().handList()->lossMarks()[0].contains("line 12: p2 discarded 2D"));
  // The keys reach the window that is active.
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  // In line order from the start: 7, 12, 16, then round to 7; Shift+F9 back to 16.
  QAction* next = form().action("actionNextLoss");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F9));
  for (const std::uint64_t line : {7u, 12u, 16u, 7u}) {
    QTest::keyClick(&form(), Qt::Key_F9);
    EXPECT_EQ(subject_->lastLineNumber(), line);
  }
  EXPECT_TRUE(form().recordStatus()->currentMessage().contains("Loss 1 of 3, line 7: p0 discarded 0A"));
  QTest::keyClick(&form(), Qt::Key_F9, Qt::ShiftModifier);
  EXPECT_EQ(subject_->lastLineNumber(), 16u);
  // Costliest first: the declined win, the shanten loss, then the tiles.
  form().action("actionLossesCostliestFirst")->trigger();
  for (const std::uint64_t line : {12u, 7u, 16u}) {
    form().action("actionNextLoss")->trigger();
    EXPECT_EQ(subject_->lastLineNumber(), line);
  }
  // Seat 2 alone: one loss, the declined win; seat 1 none.
  form().action("actionReviewSeat2")->trigger();
  EXPECT_EQ(marks.chosenLosses().size(), 1u);
  EXPECT_TRUE(form().handList()->lossMarks()[0].contains("1 loss"));
  form().action("actionReviewSeat1")->trigger();
  EXPECT_TRUE(form().handList()->lossMarks().empty());
  const std::uint64_t before = subject_->lastLineNumber();
  EXPECT_FALSE(marks.next());
  EXPECT_EQ(subject_->lastLineNumber(), before);
  EXPECT_TRUE(form().recordStatus()->currentMessage().contains("no loss"));
}

}  // namespace

int main(int argc, char** argv) {
  return window_fixture::runWindowTests(argc, argv, "review-window-tests", [](const QString& root) {
    window_fixture::writePictures(root + "/assets/texture", {Qt::white, Qt::white, Qt::white, Qt::white});
  });
}
