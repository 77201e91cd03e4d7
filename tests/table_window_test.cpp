// The table as the window shows it, under an X server (the test command starts Xvfb):
// the seat labels clear of every tile at the design size and scaled; the timeline's
// strip below the table, its ticks and marks, dragging it and the wheel over the table;
// Help > About.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRectF>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "window/gl_panel.h"
#include "window/my_form.h"
#include "window/timeline.h"
#include "window/view_options.h"
#include "draw/canvas.h"
#include "draw/cue_facts.h"
#include "draw/recording_canvas.h"
#include "draw/table_view.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "window_fixture.h"

namespace {

// Full hands of 16 tiles, the dealer with a long run, and scores of five digits after the
// first hand: the widest labels a game gives.
const std::string kSeat0 = "0A 1A 2A 3A 4A 5A 6A 7A 8A 0B 1B 2B 3B 4B 5B 6B";
const std::string kSeat1 = "0C 1C 2C 3C 4C 5C 6C 7C 8C 0D 0D 1D 1D 2D 2D 0E";
const std::string kSeat2 = "0B 0B 1B 1B 2B 2B 3B 3B 4B 4B 5B 5B 6B 6B 0E 0E";
const std::string kSeat3 = "2A 2A 3A 3A 4A 4A 5A 5A 6A 6A 7A 7A 8A 8A 3E 3E";

std::string handLines(const char* header) {
  return std::string(header) + "\n,0,,," + kSeat0 + ",,,,,\n,1,,," + kSeat1 + ",,,,,\n,2,,," + kSeat2 +
         ",,,,,\n,3,,," + kSeat3 + ",,,,,\n1,0,\xBA\x4E,7B," + kSeat0 + " 7B,,,,,\n";
}

const std::string kWideLabelsLog = handLines(",\xAA\x46\xAD\xB7\xAA\x46,1,3,0") + "score,-12345,12345,-888,888\n" +
                                   handLines(",\xAA\x46\xAD\xB7\xAB\x6E,1,13,0");

class TableWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    subject_ = std::make_unique<Subject>("wide.csv", kWideLabelsLog, [](const std::string&) {});
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
  }
  void TearDown() override { form_.reset(); }

  // The textured quads the table draws now, in the window's pixels.
  std::vector<QRectF> tileRects() {
    RecordingCanvas canvas;
    {
      ScopedCanvas scope(canvas);
      drawTable(*subject_, form_->viewOptions()->view(), cueFacts(*subject_), TextureApp::pictures());
    }
    const QRect table = form_->tableRect();
    std::vector<QRectF> rects;
    for (const RecordingCanvas::Quad& q : canvas.quads) {
      if (!q.textured) continue;
      const QPointF a(table.left() + q.minX() / 100 * table.width(), table.top() + (1 - q.maxY() / 100) * table.height());
      const QPointF b(table.left() + q.maxX() / 100 * table.width(), table.top() + (1 - q.minY() / 100) * table.height());
      rects.emplace_back(a, b);
    }
    return rects;
  }

  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

TEST_F(TableWindow, SeatLabelsClearTheTilesAtTheDesignSizeAndScaled) {
  // The second hand's first draw: five-digit scores, the dealer's run of 13.
  for (int i = 0; i < 4; ++i) form_->stepForward();
  ASSERT_EQ(subject_->currRound, 1u);
  const QSize design = form_->size();
  for (const double factor : {1.0, 1.5, 0.8}) {
    SCOPED_TRACE(factor);
    form_->resize(QSize(static_cast<int>(design.width() * factor), static_cast<int>(design.height() * factor)));
    QApplication::processEvents();
    const std::vector<QRectF> tiles = tileRects();
    ASSERT_GT(tiles.size(), 64u);
    const QRect table = form_->tableRect();
    for (QLabel* label : {form_->label2, form_->label3, form_->label4, form_->label5}) {
      SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
      ASSERT_FALSE(label->text().isEmpty());
      const QRect shown = label->geometry();
      EXPECT_TRUE(table.contains(shown)) << "on the table";
      // Its text whole: the label is as large as its text asks.
      EXPECT_EQ(shown.size(), label->sizeHint());
      int overlaps = 0;
      for (const QRectF& tile : tiles) {
        // Half a pixel of a tile's rounded edge may touch.
        if (QRectF(shown).intersects(tile.adjusted(0.5, 0.5, -0.5, -0.5))) ++overlaps;
      }
      EXPECT_EQ(overlaps, 0);
    }
  }
}

// ---- The timeline ---------------------------------------------------------------------

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TimelineWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    subject_ = std::make_unique<Subject>("two_hands.csv", readFile(TEST_DATA_DIR "/two_hands.csv"),
                                         [](const std::string&) {});
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
  }
  void TearDown() override { form_.reset(); }
  TimelineSlider& slider() { return *form_->timeline()->slider(); }

  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

// Its own strip below the table: the table keeps its designed size and the top row its
// place; the window is that much higher.
TEST_F(TimelineWindow, SitsInAStripOfItsOwnBelowTheTable) {
  const QRect table = form_->tableArea();
  EXPECT_EQ(table.size(), QSize(584, 563));
  EXPECT_EQ(form_->lumooglPanelControl1->geometry(), table);
  const QRect strip(form_->timeline()->mapTo(form_.get(), QPoint(0, 0)), form_->timeline()->size());
  EXPECT_EQ(strip.top(), table.bottom() + 1);
  EXPECT_EQ(strip.left(), table.left());
  EXPECT_EQ(strip.width(), table.width());
  EXPECT_EQ(strip.height(), Timeline::stripHeight());
  EXPECT_EQ(form_->height(), table.bottom() + 1 + strip.height());
  EXPECT_TRUE(slider().isVisible());
  // The top row sits over the table, as without the timeline.
  EXPECT_TRUE(table.contains(form_->button1->geometry()));
  EXPECT_TRUE(table.contains(form_->numericUpDown2->geometry()));
}

// Hand 1 of two_hands.csv has 11 steps: turn 1 is steps 1-2, turn 2 steps 3-6 (seat 2's
// pong at step 5), turn 3 steps 7-8, turn 4 steps 9-10 (seat 0's self-drawn win at
// step 10), and the tai and score records step 11.
TEST_F(TimelineWindow, TicksAtTurnsMarksAtClaimsAndTheHandsEnd) {
  form_->stepForward();
  EXPECT_EQ(form_->timeline()->hand(), 0);
  EXPECT_EQ(slider().minimum(), 1);
  EXPECT_EQ(slider().maximum(), 11);
  EXPECT_EQ(slider().value(), 1);
  EXPECT_EQ(slider().claimMarks, (std::vector<int>{5, 10}));
  EXPECT_EQ(slider().endMark, 11);
  for (int tick : {3, 7, 9}) {
    EXPECT_NE(std::find(slider().turnTicks.begin(), slider().turnTicks.end(), tick), slider().turnTicks.end()) << tick;
  }
  for (int notTick : {2, 4, 5, 6, 8, 10}) {
    EXPECT_EQ(std::find(slider().turnTicks.begin(), slider().turnTicks.end(), notTick), slider().turnTicks.end())
        << notTick;
  }
  // It follows every step and jump.
  for (int i = 0; i < 3; ++i) form_->stepForward();
  EXPECT_EQ(slider().value(), 4);
  form_->goToHandEnd();
  EXPECT_EQ(slider().value(), 11);
  // The next hand: its own steps (6, its last reading the drawn-hand line).
  form_->nextHand();
  EXPECT_EQ(form_->timeline()->hand(), 1);
  EXPECT_EQ(slider().value(), 1);
  EXPECT_EQ(slider().maximum(), 6);
  // The marks are drawn where the slider's handle stands at their steps.
  EXPECT_LT(slider().xOfValue(1), slider().xOfValue(6));
}

// Dragging the handle pauses playback and goes to the step under it; the record read
// is that step's.
TEST_F(TimelineWindow, DraggingPausesAndMovesThePosition) {
  form_->stepForward();
  form_->button1_Click();  // playing
  ASSERT_TRUE(form_->timer1->isActive());
  TimelineSlider& s = slider();
  const QPoint handle(s.xOfValue(1), s.height() / 2);
  QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, handle);
  QMouseEvent move(QEvent::MouseMove, QPointF(s.xOfValue(5), s.height() / 2), s.mapToGlobal(QPointF(s.xOfValue(5), s.height() / 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&s, &move);
  QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, QPoint(s.xOfValue(5), s.height() / 2));
  EXPECT_FALSE(form_->timer1->isActive());
  EXPECT_EQ(s.value(), 5);
  EXPECT_EQ(subject_->lastLineNumber(), 10u);  // seat 2's pong
  EXPECT_EQ(subject_->shownStep(), (std::pair<std::uint32_t, std::uint32_t>{0, 5}));
}

// The wheel over the table: a notch towards the user is a step forward, away a step back.
TEST_F(TimelineWindow, TheWheelOverTheTableSteps) {
  form_->stepForward();
  GlPanel* panel = form_->lumooglPanelControl1;
  const QPointF centre(panel->width() / 2.0, panel->height() / 2.0);
  auto wheel = [&](int delta, QWidget* over = nullptr) {
    QWidget* target = over != nullptr ? over : panel;
    QWheelEvent event(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  };
  wheel(-120);
  wheel(-120);
  EXPECT_EQ(subject_->shownStep().second, 3u);
  EXPECT_FALSE(form_->timer1->isActive());
  wheel(120);
  EXPECT_EQ(subject_->shownStep().second, 2u);
  // A touchpad's small turns add up to a notch.
  for (int i = 0; i < 4; ++i) wheel(-30);
  EXPECT_EQ(subject_->shownStep().second, 3u);
  EXPECT_EQ(slider().value(), 3);
  // Over a label on the table as over the table.
  wheel(-120, form_->label2);
  EXPECT_EQ(subject_->shownStep().second, 4u);
}

// ---- Help > About ----------------------------------------------------------------------

// The licence of the viewer, and the fonts and tilesets it draws with, with theirs.
TEST_F(TimelineWindow, AboutNamesTheLicenceTheFontsAndTheTilesetsWithTheirLicences) {
  form_->action("actionAbout")->trigger();
  auto* about = form_->findChild<QMessageBox*>("about");
  ASSERT_NE(about, nullptr);
  const QString text = about->text();
  for (const char* part : {"GPL-2.0-or-later", "Carlito", "Caladea", "SIL Open Font License 1.1", "WenQuanYi Micro Hei",
                           "Apache License 2.0", "KDE", "Raquel Ravanini", ".copyright", "default pictures"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
  }
  // The faces actually in use are named too.
  EXPECT_TRUE(text.contains(QFontInfo(form_->label7->font()).family()));
  about->close();
}

}  // namespace

int main(int argc, char** argv) { return window_fixture::runWindowTests(argc, argv, "table-window-tests"); }
