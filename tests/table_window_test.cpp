// The table as the window shows it, under an X server (the test command starts Xvfb):
// the seat labels clear of every tile at the design size and scaled.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRectF>
#include <QTest>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/gl_panel.h"
#include "app/my_form.h"
#include "app/view_options.h"
#include "render/canvas.h"
#include "render/cue_facts.h"
#include "render/recording_canvas.h"
#include "render/table_view.h"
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
      drawTable(*subject_, form_->viewOptions()->view(), cueFacts(*subject_));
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

}  // namespace

int main(int argc, char** argv) { return window_fixture::runWindowTests(argc, argv, "table-window-tests"); }
