// What a new user meets first in the window, under an X server (the test command starts
// Xvfb): the banner for a file that holds no hand, the record at hand in the menu bar's
// font, and the Keys box wide enough for its table.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "window/score_chart.h"
#include "window/record_status.h"
#include "replay/subject.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

// The sample game, read once.
const std::string& sampleGame() {
  static const std::string bytes = [] {
    std::ifstream in(SAMPLE_LOG_DIR "/test2.csv", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

class PolishWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    dir_ = fs::path(testing::TempDir()) / ("polish-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    form_.reset();
    subject_.reset();
    fs::remove_all(dir_);
  }

  // Opens the window on a log file holding `bytes`, indexed as the window indexes it.
  void open(const std::string& bytes, Subject::Indexing indexing) {
    const std::string path = (dir_ / "log.csv").string();
    std::ofstream(path, std::ios::binary) << bytes;
    subject_ = std::make_unique<Subject>(path, [](const std::string&) {}, GameLog::FindingSink{}, indexing);
    FormOptions options;
    options.useSettings = false;
    options.follow = indexing == Subject::Indexing::kFollow;
    form_ = std::make_unique<MyForm>(*subject_, options);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
  }
  QString bannerText() const { return form_->banner() == nullptr ? QString() : form_->banner()->text(); }

  fs::path dir_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

struct NoHandCase {
  const char* name;
  std::string bytes;
  Subject::Indexing indexing;
  bool banner;  // the "holds no hand" line, and the exit status 1 it brings
};
// A failing case prints its name, not its bytes.
void PrintTo(const NoHandCase& c, std::ostream* out) { *out << c.name; }

class NoHandBanner : public PolishWindow, public testing::WithParamInterface<NoHandCase> {};

TEST_P(NoHandBanner, ShowsWhatRenderSaysOnceTheFileIsReadThrough) {
  const NoHandCase& c = GetParam();
  open(c.bytes, c.indexing);
  // The rest of the file is indexed in the background.
  if (c.indexing != Subject::Indexing::kFollow) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject_->logComplete(); }, 5000));
  }
  QTest::qWait(100);  // a followed log is never read through: give it the same chance
  const QString line = QString::fromStdString("mahjong-replay: " + (dir_ / "log.csv").string() +
                                              " holds no hand: there is nothing to replay");
  EXPECT_EQ(bannerText().count(line), c.banner ? 1 : 0) << bannerText().toStdString();
  EXPECT_EQ(form_->reportedProblem(), c.banner);
  if (c.banner) {
    // With the first reason --check gives, and nothing charted or listed.
    EXPECT_TRUE(bannerText().contains(QString::fromStdString(" (--check: " + (dir_ / "log.csv").string() + ":")))
        << bannerText().toStdString();
    EXPECT_TRUE(form_->results().empty());
    EXPECT_EQ(form_->scoreChart()->handCount(), 0);
    EXPECT_TRUE(form_->showsNoLog());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, NoHandBanner,
    testing::Values(
        NoHandCase{"NotALog", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n",
                   Subject::Indexing::kOnDemand, true},
        NoHandCase{"NotALogReadWhole", "root:x:0:0:root:/root:/bin/bash\n", Subject::Indexing::kWhole, true},
        NoHandCase{"AHandCutOff", sampleGame().substr(0, 600), Subject::Indexing::kOnDemand, true},
        NoHandCase{"FollowedEmptyMayStillGrow", "", Subject::Indexing::kFollow, false},
        NoHandCase{"AGame", sampleGame(), Subject::Indexing::kOnDemand, false}),
    [](const testing::TestParamInfo<NoHandCase>& info) { return info.param.name; });

TEST_F(PolishWindow, TheRecordAtHandReadsInTheMenuBarsFont) {
  open(sampleGame(), Subject::Indexing::kOnDemand);
  auto* bar = form_->findChild<QMenuBar*>("menuBar");
  auto* record = form_->findChild<RecordStatus*>("recordStatus");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(record, nullptr);
  form_->stepForward();
  const QFont shown = record->recordLabel()->font();
  EXPECT_EQ(shown.pointSizeF(), bar->font().pointSizeF());
  EXPECT_EQ(shown.pixelSize(), bar->font().pixelSize());
  EXPECT_EQ(shown.family(), bar->font().family());
  EXPECT_FALSE(record->recordText().isEmpty());
  // Tall enough for the font: a comma's tail and a hanzi's lower strokes are not cut.
  QTest::qWait(0);
  EXPECT_GE(record->recordLabel()->height(), QFontMetrics(shown).height()) << "bar " << bar->height();
}

TEST_F(PolishWindow, TheKeysBoxShowsEveryRowOnOneLine) {
  open(sampleGame(), Subject::Indexing::kOnDemand);
  form_->action("actionKeys")->trigger();
  auto* box = form_->findChild<QMessageBox*>("keys");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->text().contains("Page Down")) << label->text().toStdString();
  // Laid out at the label's width, the table is as tall as with all the room it wants:
  // no row is wrapped, and none runs past the label's edge.
  QTextDocument table;
  table.setDefaultFont(label->font());
  table.setHtml(label->text());
  const qreal unwrapped = (table.setTextWidth(-1), table.size().height());
  table.setTextWidth(label->contentsRect().width() - 2 * label->margin());
  EXPECT_EQ(table.size().height(), unwrapped);
  EXPECT_LE(table.idealWidth(), label->contentsRect().width());
  box->close();
}

}  // namespace

int main(int argc, char** argv) {
  return window_fixture::runWindowTests(argc, argv, "polish-window-tests", [](const QString& root) {
    window_fixture::writePictures(root + "/assets/texture",
                                  {QColor(200, 200, 190), QColor(30, 90, 200), QColor(20, 120, 60), QColor(150, 60, 60)});
  });
}
