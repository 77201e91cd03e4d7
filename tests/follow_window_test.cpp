// The window on a log that is still being written or that changes on disk: Play >
// Follow taking in hands as their end lines arrive, the change banner and File > Reload
// back at the same step, and a log indexed in the background while the hand box grows.
// A real MyForm under an X server (the test command starts Xvfb).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "window/hand_list.h"
#include "window/log_watch.h"
#include "window/my_form.h"
#include "window/result_banner.h"
#include "window/standings_panel.h"
#include "window/score_chart.h"
#include "window/record_status.h"
#include "replay/subject.h"
#include "results/results.h"
#include "tests/fixture_logs.h"
#include "tests/window_fixture.h"
#include "tiles/tiles.h"

namespace {

// The fixture's two hands, each eight lines ending in a score record.
const std::string kHand1 = kDealerMarksLog.substr(0, kDealerMarksLog.find(",\xAB\x6E"));
const std::string kHand2 = kDealerMarksLog.substr(kHand1.size());

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
void appendFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Where the replay stands, in terms a reader of the log checks: hand, turn, place in
// the turn group and the line read last.
std::string where(const Subject& s) {
  return std::to_string(s.currRound) + "/" + std::to_string(s.currTurn) + "/" + std::to_string(s.currLine) +
         " line " + std::to_string(s.lastLineNumber());
}

// Lets the event loop run until `done` holds, for at most 10 s (the file watch's fallback
// looks once a second). Qt's own QTRY macros would only return from the test.
bool eventually(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

class FollowWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    path_ = folder_.path().toStdString() + "/game.csv";
  }
  void TearDown() override { form_.reset(); }

  void openForm(Subject::Indexing indexing, bool follow) {
    form_.reset();
    subject_ = std::make_unique<Subject>(path_, Subject::MessageSink{}, GameLog::FindingSink{}, indexing);
    subject_->setSummaryStream(summary_);
    FormOptions options;
    options.follow = follow;
    form_ = std::make_unique<MyForm>(*subject_, options);
    // The test makes every tick itself.
    form_->timer1->setInterval(24 * 3600 * 1000);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  MyForm& form() { return *form_; }
  Subject& engine() { return *subject_; }
  int rows() { return static_cast<int>(form().handList()->entries().size()); }
  // Ticks until the replay stops finding records (at most `limit` ticks).
  void playToTheEnd(int limit = 200) {
    for (int i = 0; i < limit && !engine().usedUp(); ++i) form().timer1_Tick();
  }

  QTemporaryDir folder_;
  std::string path_;
  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

// ---- Following -------------------------------------------------------------------

TEST_F(FollowWindow, AHandCompletedWhilePlayingAtTheEndIsPlayedOn) {
  writeFile(path_, kHand1);
  openForm(Subject::Indexing::kFollow, true);
  EXPECT_TRUE(form().action("actionFollow")->isChecked());
  playToTheEnd();
  // At the end of what is written: waiting, still playing, no "End".
  EXPECT_TRUE(engine().waitingForMore());
  EXPECT_FALSE(form().atEnd());
  EXPECT_TRUE(form().timer1->isActive());
  EXPECT_NE(form().label1->text(), "End");
  EXPECT_TRUE(form().recordStatus()->currentMessage().contains("waiting for the next hand"));
  // The last hand's result stays over the table, and the list shows where playback is.
  EXPECT_EQ(form().resultBanner()->shownHand(), 1u);
  EXPECT_EQ(form().handList()->currentHand(), 0);
  EXPECT_FALSE(form().standings()->isVisible());
  EXPECT_EQ(form().numericUpDown2->maximum(), 1);
  EXPECT_EQ(rows(), 1);

  // An open hand is not yet a hand, however many of its lines are there.
  const std::size_t end = kHand2.rfind("score");
  appendFile(path_, kHand2.substr(0, end));
  form().timer1_Tick();
  EXPECT_TRUE(engine().waitingForMore());
  EXPECT_EQ(form().numericUpDown2->maximum(), 1);
  EXPECT_EQ(rows(), 1);

  // Its end line comes: the file watch takes it in without a tick of playback.
  appendFile(path_, kHand2.substr(end));
  ASSERT_TRUE(eventually([&] { return form().numericUpDown2->maximum() == 2; })) << form().numericUpDown2->maximum();
  EXPECT_EQ(rows(), 2);
  // And playback goes on into it.
  form().timer1_Tick();
  EXPECT_FALSE(engine().waitingForMore());
  EXPECT_EQ(form().numericUpDown2->value(), 2);
  EXPECT_EQ(engine().currRound, 1u);
  // The record read shows again in the status bar; the new hand is the current one.
  EXPECT_TRUE(form().recordStatus()->currentMessage().isEmpty());
  EXPECT_EQ(form().resultBanner()->shownHand(), 0u);
  EXPECT_EQ(form().handList()->currentHand(), 1);
  playToTheEnd();
  EXPECT_TRUE(engine().waitingForMore());
  EXPECT_FALSE(form().atEnd());

  // Follow off: what is there is the whole log, and the end is the end.
  form().action("actionFollow")->trigger();
  ASSERT_TRUE(eventually([&] { return engine().logComplete(); }));
  form().timer1_Tick();
  EXPECT_TRUE(form().atEnd());
  EXPECT_EQ(form().label1->text(), "End");
}

TEST_F(FollowWindow, FollowTurnedOnForALogReadToItsEndReadsItAgainAtTheSameStep) {
  writeFile(path_, kHand1);
  openForm(Subject::Indexing::kOnDemand, false);
  for (int i = 0; i < 3; ++i) form().stepForward();
  const std::string before = where(engine());
  EXPECT_TRUE(engine().logComplete());
  form().action("actionFollow")->trigger();
  EXPECT_TRUE(engine().logs.following());
  EXPECT_EQ(where(engine()), before);
  playToTheEnd();
  EXPECT_TRUE(engine().waitingForMore());
  appendFile(path_, kHand2);
  form().logFeed()->checkFile();  // as the watch does
  ASSERT_TRUE(eventually([&] { return rows() == 2; })) << rows();
}

TEST_F(FollowWindow, AFollowedPipeIsReadWhenItHasBytesAndEndsWhenItsWriterCloses) {
  const std::string fifo = folder_.path().toStdString() + "/game.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and writing, the writer's end does not wait for a reader.
  const int writer = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, kHand1.data(), kHand1.size()), static_cast<ssize_t>(kHand1.size()));
  path_ = fifo;
  openForm(Subject::Indexing::kFollow, true);
  EXPECT_EQ(rows(), 1);
  EXPECT_FALSE(engine().logComplete());
  // A hand written to the pipe comes in with no step of playback.
  ASSERT_EQ(::write(writer, kHand2.data(), kHand2.size()), static_cast<ssize_t>(kHand2.size()));
  ASSERT_TRUE(eventually([&] { return rows() == 2; })) << rows();
  EXPECT_EQ(form().numericUpDown2->maximum(), 2);
  // The writer closes the pipe: the log is over, and playing it out ends at "End".
  ::close(writer);
  ASSERT_TRUE(eventually([&] { return engine().logComplete(); }));
  playToTheEnd();
  form().timer1_Tick();
  EXPECT_TRUE(form().atEnd());
}

// ---- A log that changes on disk --------------------------------------------------

struct ChangeCase {
  const char* name;
  // The log as it is afterwards, from the log the window read.
  std::function<std::string(const std::string&)> change;
  const char* said;  // what the banner says of it
  // Where a reload lands, replayed on an engine loaded from the changed log; `line` is
  // the line the window showed before.
  std::function<void(Subject&, std::uint64_t line)> expected;
  bool sameLine;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class FollowWindowChange : public FollowWindow, public testing::WithParamInterface<ChangeCase> {};

TEST_P(FollowWindowChange, SaysSoAndReloadsToTheSameStepOrTheNearestEarlierOne) {
  const ChangeCase& c = GetParam();
  const std::string log = kHand1 + kHand2;
  writeFile(path_, log);
  openForm(Subject::Indexing::kOnDemand, false);
  form().nextHand();
  for (int i = 0; i < 2; ++i) form().stepForward();
  ASSERT_EQ(engine().currRound, 1u);
  const std::uint64_t line = engine().lastLineNumber();

  writeFile(path_, c.change(log));
  form().logFeed()->checkFile();  // as the watch does
  ASSERT_NE(form().banner(), nullptr);
  EXPECT_TRUE(form().banner()->text().contains(QString::fromUtf8(c.said))) << form().banner()->text().toStdString();
  EXPECT_TRUE(form().banner()->text().contains("game.csv"));
  // A change of the file is no failure of the viewer.
  EXPECT_FALSE(form().reportedProblem());
  ASSERT_NE(form().reloadButton(), nullptr);

  QTest::mouseClick(form().reloadButton(), Qt::LeftButton);
  Subject reference(path_);
  reference.setSummaryStream(summary_);
  c.expected(reference, line);
  EXPECT_EQ(where(engine()), where(reference));
  EXPECT_EQ(engine().lastLineNumber() == line, c.sameLine);
  EXPECT_EQ(form().numericUpDown2->value(), static_cast<int>(reference.currRound) + 1);
  // The banner and its button are gone; the list shows the log as it is now.
  EXPECT_EQ(form().banner(), nullptr);
  EXPECT_EQ(form().reloadButton(), nullptr);
  EXPECT_EQ(rows(), static_cast<int>(results::readResults(reference.logs).size()));
}

std::string rewriteFirstHand(const std::string& log) {
  // Same size, one tile of the first hand's draw changed: the line shown is as it was.
  std::string changed = log;
  changed[changed.find("3A")] = '4';
  return changed;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FollowWindowChange,
    testing::Values(
        ChangeCase{"RewrittenBeforeTheLineShown", rewriteFirstHand, "rewritten",
                   [](Subject& s, std::uint64_t line) { s.goToLine(line); }, true},
        // The hand shown loses its end line: the last step of the hand before it.
        ChangeCase{"TruncatedIntoTheHandShown",
                   [](const std::string& log) { return log.substr(0, log.rfind("score")); }, "cut shorter",
                   [](Subject& s, std::uint64_t) {
                     s.setRound(0);
                     s.goToHandEnd();
                   },
                   false}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Each way a log can change under its name is seen by the watch alone (no look asked
// for) and named in the banner, with the log shown left as it was until a reload.
struct WatchCase {
  const char* name;
  std::function<void(const std::string& path)> change;
  const char* said;
};

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

class FollowWindowWatch : public FollowWindow, public testing::WithParamInterface<WatchCase> {};

TEST_P(FollowWindowWatch, TheWatchSeesTheChangeAndTheBannerNamesIt) {
  writeFile(path_, kHand1 + kHand2);
  openForm(Subject::Indexing::kFollow, true);
  for (int i = 0; i < 3; ++i) form().stepForward();
  const std::string before = where(engine());
  GetParam().change(path_);
  ASSERT_TRUE(eventually([&] { return form().banner() != nullptr; }));
  EXPECT_TRUE(form().banner()->text().contains(QString::fromUtf8(GetParam().said))) << form().banner()->text().toStdString();
  EXPECT_NE(form().reloadButton(), nullptr);
  EXPECT_EQ(where(engine()), before);
  EXPECT_EQ(rows(), 2);
}

// Waiting at the end of a followed log, a truncation takes over: the status bar's
// "Following ...: waiting" gives way to the banner, which says what happened.
TEST_F(FollowWindow, ATruncationWhileWaitingEndsTheWaitingText) {
  writeFile(path_, kHand1 + kHand2);
  openForm(Subject::Indexing::kFollow, true);
  playToTheEnd();
  ASSERT_TRUE(engine().waitingForMore());
  ASSERT_TRUE(form().recordStatus()->currentMessage().contains("waiting for the next hand"));
  writeFile(path_, kHand1);
  ASSERT_TRUE(eventually([&] { return form().banner() != nullptr; }));
  EXPECT_TRUE(form().banner()->text().contains("cut shorter")) << form().banner()->text().toStdString();
  EXPECT_FALSE(form().recordStatus()->currentMessage().contains("waiting")) << form().recordStatus()->currentMessage().toStdString();
  // Ticks of playback do not bring it back while the change stands.
  for (int i = 0; i < 3; ++i) form().timer1_Tick();
  EXPECT_FALSE(form().recordStatus()->currentMessage().contains("waiting")) << form().recordStatus()->currentMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FollowWindowWatch,
    testing::Values(WatchCase{"RewrittenInPlace",
                              [](const std::string& path) {
                                std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
                                file.seekp(1);
                                file.put('X');
                              },
                              "rewritten"},
                    WatchCase{"Truncated", [](const std::string& path) { writeFile(path, kHand1); }, "cut shorter"},
                    // A new file moved over the old name, as an editor saves.
                    WatchCase{"ReplacedByRename",
                              [](const std::string& path) {
                                writeFile(path + ".new", kHand1 + kHand2);
                                std::rename((path + ".new").c_str(), path.c_str());
                              },
                              "replaced"},
                    WatchCase{"Deleted", [](const std::string& path) { std::remove(path.c_str()); }, "deleted"}),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// ---- Indexing in the background ----------------------------------------------------

TEST_F(FollowWindow, AHandJumpPastWhatIsIndexedReadsOnlyUpToItAndTheHandBoxGrows) {
  // Several MB of hands, so that the loader stops well before the end.
  std::string big;
  while (big.size() < (std::size_t{3} << 20)) big += kDealerMarksLog;
  const std::uint32_t total = static_cast<std::uint32_t>(big.size() / kDealerMarksLog.size()) * 2;
  writeFile(folder_.path().toStdString() + "/big.csv", big);
  writeFile(path_, kHand1);
  openForm(Subject::Indexing::kOnDemand, false);
  form().button1_Click();  // paused
  form().scoreChart();

  // Opened, only its first part is indexed; nothing below lets the event loop run.
  ASSERT_TRUE(form().openLog(folder_.path() + "/big.csv"));
  const std::uint32_t first = engine().roundCount;
  ASSERT_LT(first, total / 2);
  EXPECT_EQ(form().numericUpDown2->maximum(), static_cast<int>(first));
  EXPECT_TRUE(form().logFeed()->indexing());

  // A jump past it waits for the hands up to it, not for the whole log.
  const std::uint32_t target = first + 100;
  form().goToHand(static_cast<int>(target));
  EXPECT_EQ(engine().currRound, target);
  EXPECT_EQ(form().numericUpDown2->value(), static_cast<int>(target) + 1);
  EXPECT_GT(engine().roundCount, target);
  EXPECT_LT(engine().roundCount, total);
  EXPECT_FALSE(engine().logComplete());

  // The rest comes a slice at a time; the box's maximum only grows, its value stays.
  int maximum = form().numericUpDown2->maximum();
  EXPECT_GE(maximum, static_cast<int>(target) + 1);
  while (form().logFeed()->takeInSlice()) {
    EXPECT_GE(form().numericUpDown2->maximum(), maximum);
    maximum = form().numericUpDown2->maximum();
    EXPECT_EQ(form().numericUpDown2->value(), static_cast<int>(target) + 1);
  }
  EXPECT_TRUE(engine().logComplete());
  EXPECT_EQ(engine().roundCount, total);
  EXPECT_EQ(form().numericUpDown2->maximum(), static_cast<int>(total));
  EXPECT_EQ(rows(), static_cast<int>(total));
  EXPECT_EQ(engine().currRound, target);
  // The chart catches up once the slices stop.
  ASSERT_TRUE(eventually([&] { return form().scoreChart()->handCount() == static_cast<int>(total); })) << form().scoreChart()->handCount();
  EXPECT_EQ(form().scoreChart()->currentHand(), static_cast<int>(target));
  // Read in slices, each hand's change still counts from the score of the hand before,
  // across the slices' bounds, as a whole read counts it.
  GameLog whole;
  ASSERT_TRUE(whole.loadFile(folder_.path().toStdString() + "/big.csv"));
  const std::vector<results::Entry> expected = results::readResults(whole);
  ASSERT_EQ(form().results().size(), expected.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const results::Entry& got = form().results()[i];
    if (got.hand != expected[i].hand || got.changes != expected[i].changes || got.lastLine != expected[i].lastLine) {
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace

int main(int argc, char** argv) {
  return window_fixture::runWindowTests(argc, argv, "follow-window-tests", [](const QString& root) {
    window_fixture::writePictures(root + "/assets/texture", {Qt::darkGreen, Qt::darkGreen, Qt::darkGreen, Qt::darkGreen});
  });
}
