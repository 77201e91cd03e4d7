// The Statistics dock in the real window under an X server (the test command starts
// Xvfb): the open log's figures over only the hands the hand list shows, and a folder
// read by the program's workers with progress, Cancel, the placement chart and exports.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>
#include <string>

#include "window/my_form.h"
#include "window/stats_dock.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "results/results.h"
#include "stats/stats.h"
#include "tests/fixture_logs.h"
#include "window_fixture.h"

namespace {

const char* const kSampleLog = SAMPLE_LOG_DIR "/test2.csv";
const QString kSetA = TEST_DATA_DIR "/stats/a";

#define REQUIRE_DISPLAY() \
  if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on"

// The sums of the logs, read here in this process.
stats::Sums sumsOf(const std::vector<std::string>& logs) {
  stats::Sums sums;
  for (const std::string& log : logs) {
    GameLog game;
    EXPECT_TRUE(game.loadFile(log)) << log;
    stats::addLog(sums, results::readResults(game));
  }
  return sums;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StatsWindow : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    subject_ = std::make_unique<Subject>(kSampleLog);
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_);
    ASSERT_TRUE(window_fixture::showWindow(*form_));
    form_->action("actionStatistics")->trigger();
    dock_ = form_->statsDock();
    ASSERT_NE(dock_, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock_->isVisible(); }));
  }
  void TearDown() override { form_.reset(); }

  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
  StatsDock* dock_ = nullptr;
};

TEST_F(StatsWindow, TheOpenLogCountsOnlyTheHandsTheListShows) {
  // Nothing has ended yet: no hand is counted.
  EXPECT_EQ(dock_->shownSums().hands, 0u);
  EXPECT_EQ(dock_->shownSums().files, 1u);
  // The end of the second hand: two hands with their results.
  form_->goToHand(1);
  form_->goToHandEnd();
  QApplication::processEvents();
  EXPECT_EQ(dock_->shownSums().hands, 2u);
  EXPECT_EQ(dock_->table()->item(0, 0)->text(), "2");
  // Every result shown: the whole log, as --stats counts it.
  form_->action("actionShowAllResults")->setChecked(true);
  QApplication::processEvents();
  EXPECT_EQ(dock_->shownSums(), sumsOf({kSampleLog}));
  EXPECT_EQ(dock_->table()->item(0, 0)->text(), "6");
  form_->action("actionShowAllResults")->setChecked(false);
  QApplication::processEvents();
  EXPECT_EQ(dock_->shownSums().hands, 2u);
}

TEST_F(StatsWindow, AFolderIsReadInTheBackgroundAndExported) {
  QSignalSpy finished(dock_, &StatsDock::folderFinished);
  QString problem;
  ASSERT_TRUE(dock_->runFolder(kSetA, &problem)) << problem.toStdString();
  EXPECT_TRUE(dock_->running());
  EXPECT_EQ(dock_->progress()->maximum(), 3);
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_FALSE(finished.takeFirst().at(0).toBool());  // not cancelled
  EXPECT_EQ(dock_->progress()->value(), 3);
  EXPECT_TRUE(dock_->showsFolder());
  EXPECT_EQ(dock_->failedFiles(), 0);
  const std::string a = kSetA.toStdString();
  const stats::Sums expected = sumsOf({a + "/a1.csv", a + "/a2.csv", a + "/a3.csv"});
  EXPECT_EQ(dock_->shownSums(), expected);
  // The placement chart: a bar group per seat, a bar per place.
  ASSERT_NE(dock_->placementChart(), nullptr);
  const auto series = dock_->placementChart()->chart()->series();
  ASSERT_EQ(series.size(), 1);
  const auto* bars = qobject_cast<QBarSeries*>(series.front());
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 4);
  for (int place = 0; place < 4; ++place) {
    for (int seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(bars->barSets()[place]->at(seat), static_cast<qreal>(expected.seats[seat].placements[place]));
    }
  }
  // Exports: what --stats writes, CSV with commas.
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(dock_->exportTo(dir.filePath("s.json"), true, error)) << error.toStdString();
  EXPECT_EQ(readAll(dir.filePath("s.json")).toStdString(), stats::json(expected) + "\n");
  ASSERT_TRUE(dock_->exportTo(dir.filePath("s.csv"), false, error)) << error.toStdString();
  std::string csv = stats::tsv(expected);
  std::replace(csv.begin(), csv.end(), '\t', ',');
  EXPECT_EQ(readAll(dir.filePath("s.csv")).toStdString(), csv);
  EXPECT_FALSE(dock_->exportTo(dir.filePath("no/such/folder/s.csv"), false, error));
  EXPECT_FALSE(error.isEmpty());
  // Back to the open log.
  dock_->showOpenLog();
  EXPECT_FALSE(dock_->showsFolder());
  EXPECT_EQ(dock_->shownSums().files, 1u);
}

TEST_F(StatsWindow, CancelStopsTheWorkersAndKeepsWhatWasShown) {
  QTemporaryDir dir;
  for (int i = 0; i < 300; ++i) QFile::copy(kSampleLog, dir.filePath(QString("log%1.csv").arg(i, 3, 10, QChar('0'))));
  const stats::Sums before = dock_->shownSums();
  QSignalSpy finished(dock_, &StatsDock::folderFinished);
  ASSERT_TRUE(dock_->runFolder(dir.path()));
  QString problem;
  EXPECT_FALSE(dock_->runFolder(dir.path(), &problem));  // one at a time
  EXPECT_FALSE(problem.isEmpty());
  // Before any worker's end is taken in: the run is surely cut short.
  dock_->findChild<QPushButton*>("statsCancel")->click();
  ASSERT_EQ(finished.size(), 1);
  EXPECT_TRUE(finished.takeFirst().at(0).toBool());
  EXPECT_FALSE(dock_->running());
  EXPECT_FALSE(dock_->showsFolder());
  EXPECT_EQ(dock_->shownSums(), before);
  // A folder without logs is said so, and nothing starts.
  QTemporaryDir empty;
  EXPECT_FALSE(dock_->runFolder(empty.path(), &problem));
  EXPECT_TRUE(problem.contains("holds no game log")) << problem.toStdString();
}

// A followed log: each hand appended, once its end line is there, is counted too.
TEST(StatsWindowFollow, AFollowedLogIsCountedAsItGrows) {
  REQUIRE_DISPLAY();
  QTemporaryDir folder;
  const std::string path = folder.filePath("game.csv").toStdString();
  const std::size_t second = kDealerMarksLog.find(",\xAB\x6E");
  std::ofstream(path, std::ios::binary) << kDealerMarksLog.substr(0, second);
  std::ostringstream summary;
  Subject subject(path, Subject::MessageSink{}, GameLog::FindingSink{}, Subject::Indexing::kFollow);
  subject.setSummaryStream(summary);
  FormOptions options;
  options.follow = true;
  MyForm form(subject, options);
  ASSERT_TRUE(window_fixture::showWindow(form));
  form.action("actionShowAllResults")->setChecked(true);
  form.action("actionStatistics")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.statsDock()->shownSums().hands == 1; }));
  std::ofstream(path, std::ios::binary | std::ios::app) << kDealerMarksLog.substr(second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.statsDock()->shownSums().hands == 2; }, 10000));
  // Hand 2: seat 0 deals without a run; the last scores 10, -10, 5, -5 rank the seats.
  const stats::Sums& sums = form.statsDock()->shownSums();
  EXPECT_EQ(sums.seats[0].dealerHands, 1u);
  EXPECT_EQ(sums.seats[1].dealerRepeats, 1u);
  EXPECT_EQ(sums.seats[2].placements, (std::array<std::uint64_t, 4>{0, 1, 0, 0}));
}

TEST_F(StatsWindow, TheEntriesAreInTheViewAndFileMenus) {
  for (const auto& [menu, entry] : {std::pair{"&View", "actionStatistics"}, std::pair{"&File", "actionStatisticsOfFolder"}}) {
    QAction* action = form_->action(entry);
    ASSERT_NE(action, nullptr) << entry;
    bool inMenu = false;
    for (QAction* top : form_->menuBar()->actions()) {
      if (top->text() == menu && top->menu() != nullptr) inMenu = top->menu()->actions().contains(action);
    }
    EXPECT_TRUE(inMenu) << entry;
  }
}

}  // namespace

int main(int argc, char** argv) { return window_fixture::runWindowTests(argc, argv, "stats-window-tests"); }
