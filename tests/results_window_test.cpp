// The window's results widgets on the sample game (six hands: win, win, self-drawn,
// drawn, double win, self-drawn) under an X server (the test command starts Xvfb): the
// hand list's rows and what it keeps back while a game is watched, jumps from the list
// and the chart, the banner at a hand's end, the standings and the chart's points and
// export.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "window/hand_list.h"
#include "window/result_banner.h"
#include "window/score_chart.h"
#include "window/standings_panel.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "window_fixture.h"

namespace {

// SAMPLE_LOG_DIR has to be a string literal given by the build, since the compiler joins it to the
// file name.
const char* const kSampleLog = SAMPLE_LOG_DIR "/test2.csv";

using window_fixture::haveDisplay;

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper. It goes ahead of a test's first widget, as Qt aborts when a QWidget
// is built without a QApplication.
#define REQUIRE_DISPLAY() \
  if (qApp == nullptr) GTEST_SKIP() << "no display to show the widgets on"

// The file is opened as binary so the log's bytes reach the parser unchanged. A file that can't be
// opened gives an empty string, so a wrong path shows up as missing entries rather than as an
// error here.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes bytes rather than a path, so that a test can append lines to the sample or repeat it
// without writing a file.
std::vector<results::Entry> entriesOf(const std::string& bytes) {
  GameLog log;
  log.load(bytes);
  return results::readResults(log);
}

std::vector<results::Entry> sampleEntries() { return entriesOf(readFile(kSampleLog)); }

// The sample game with the start of a seventh hand after its last end line.
std::vector<results::Entry> cutOffEntries() {
  // The appended lines are given as bytes in hex escapes. An escape runs on as long as hex digits
  // follow, so each one has to be followed by a comma or another escape. The sample must end with
  // a line end, or the new header would join its last line.
  return entriesOf(readFile(kSampleLog) +
                   ",\xAB\x6E\xAD\xB7\xAA\x46,3,0,3\n"
                   ",0,,,0A 1A 2A,,,,,\n"
                   "1,0,\xBA\x4E,3A,0A 1A 2A 3A,,,,,\n");
}

// The row is the entry's index, and the text can be asked for even when the table doesn't list
// that entry: tests read row 6 before it is listed and expect blank results from rows kept back.
QString cell(const HandList& list, int row, int column) { return list.text(row, column); }

// The entries the view shows: the model's rows, which are the listed entries.
std::vector<int> listedRows(const HandList& list) {
  // The listed entries must be a run from the first one on: isListed has to be true for each row
  // below the model's row count and false for every entry from there to the end. A mismatch is
  // recorded here and the rows are still returned.
  std::vector<int> rows;
  for (int row = 0; row < list.table()->model()->rowCount(); ++row) {
    EXPECT_TRUE(list.isListed(row)) << "row " << row;
    rows.push_back(row);
  }
  for (int row = list.table()->model()->rowCount(); row < static_cast<int>(list.entries().size()); ++row) {
    EXPECT_FALSE(list.isListed(row)) << "row " << row;
  }
  return rows;
}

QModelIndex indexOf(const HandList& list, int row, int column = 0) { return list.table()->model()->index(row, column); }

// ---- The rows of the list -----------------------------------------------------------

struct RowCase {
  // Becomes the last part of the test's name through the generator at the instantiation, so within
  // a suite it must be unique, not empty, and made of letters and digits.
  const char* name;
  // Counted from 0, while the list shows hands from 1: row 4 is shown as hand 5.
  int row;
  const char* wind;
  const char* ended;
  const char* winners;
  const char* tai;
  // One cell per seat, from seat 0 to seat 3. A drawn hand has empty cells here, while a seat that
  // a win leaves untouched shows "0".
  std::array<const char*, 4> changes;
  const char* taiItems;  // the Tai cell's tooltip
};
// A failing case prints its name, not its bytes.
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class HandListRow : public testing::TestWithParam<RowCase> {};

TEST_P(HandListRow, ShowsTheHandsResult) {
  REQUIRE_DISPLAY();
  const RowCase& c = GetParam();
  HandList list;
  list.setEntries(sampleEntries());
  // No progress is set in this test, so showing all is what lists every hand with its result.
  list.setShowAll(true);
  ASSERT_EQ(list.table()->model()->rowCount(), 6);
  EXPECT_EQ(cell(list, c.row, HandList::kHand), QString::number(c.row + 1));
  // The expected texts are char literals in UTF-8, so they are converted explicitly before the
  // comparison with the cell's QString.
  EXPECT_EQ(cell(list, c.row, HandList::kWind), QString::fromUtf8(c.wind));
  EXPECT_EQ(cell(list, c.row, HandList::kEnding), QString::fromUtf8(c.ended));
  EXPECT_EQ(cell(list, c.row, HandList::kWinners), QString::fromUtf8(c.winners));
  EXPECT_EQ(cell(list, c.row, HandList::kTai), QString::fromUtf8(c.tai));
  // The Tai cell's tooltip: each win's tai items set apart, the dealer's run too.
  EXPECT_EQ(list.model()->cell(c.row, HandList::kTai, Qt::ToolTipRole).toString(), QString::fromUtf8(c.taiItems));
  for (int seat = 0; seat < 4; ++seat) {
    // Relies on the four change columns standing next to each other in seat order, starting at
    // kChange0.
    EXPECT_EQ(cell(list, c.row, HandList::kChange0 + seat), QString::fromUtf8(c.changes[seat])) << "seat " << seat;
  }
}

// The changes of each scored hand add up to zero. In the double win p1 pays 11 to each winner, so
// -22 stands against two +11. Its winners come in the order p2, p0 in the winners cell and the
// tooltip alike, not in seat order. A win without tai shows "0" and a tooltip of its own, while a
// drawn hand leaves both empty.
INSTANTIATE_TEST_SUITE_P(
    SampleGame, HandListRow,
    testing::Values(RowCase{"WinOffADiscard", 0, "東風東", "Win", "p0 ← p1", "1", {"+6", "-6", "0", "0"}, "p0: 三元牌"},
                    RowCase{"WinWithoutTai", 1, "東風南", "Win", "p3 ← p2", "0", {"0", "0", "-5", "+5"}, "p3: 無台"},
                    RowCase{"SelfDrawn", 2, "東風西", "Self-drawn", "p1 自摸", "1", {"-7", "+21", "-7", "-7"},
                            "p1: 自摸  ·  莊家"},
                    RowCase{"Drawn", 3, "東風西", "Drawn (流局)", "", "", {"", "", "", ""}, ""},
                    RowCase{"DoubleWin", 4, "東風西", "Double win", "p2 ← p1, p0 ← p1", "6, 6",
                            {"+11", "-22", "+11", "0"}, "p2: 花牌  ·  莊家  ·  連2拉2\np0: 三元牌  ·  莊家  ·  連2拉2"},
                    RowCase{"SelfDrawnWithDealerTai", 5, "東風北", "Self-drawn", "p0 自摸", "3",
                            {"+25", "-8", "-9", "-8"}, "p0: 自摸  ·  三元牌  ·  莊家"}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(HandList, CutOffEntryIsGreyedAndListedOnlyAfterTheLastHand) {
  REQUIRE_DISPLAY();
  HandList list;
  const auto entries = cutOffEntries();
  // Six whole hands and the appended one, which is therefore at index 6.
  ASSERT_EQ(entries.size(), 7u);
  ASSERT_TRUE(entries.back().cutOff);
  list.setEntries(entries);
  EXPECT_EQ(cell(list, 6, HandList::kHand), "(7)");
  // Index 5 is the last whole hand. While it is being played the cut-off entry stays hidden, and
  // only its end brings the entry into the list.
  list.setProgress(5, false);
  EXPECT_FALSE(list.isListed(6));
  list.setProgress(5, true);
  EXPECT_TRUE(list.isListed(6));
  // A row without ItemIsEnabled is what the view draws greyed, and the user can't select or
  // activate it.
  EXPECT_FALSE(indexOf(list, 6).flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(cell(list, 6, HandList::kEnding), "Cut off");
}

// ---- What the list keeps back while a game is watched --------------------------------

struct ProgressCase {
  const char* name;
  // The playback position as an index from 0. The value 6 is one past the last hand and stands for
  // the end of the log.
  int hand;
  bool ended;
  bool showAll;
  std::vector<int> listed;
  // The rows whose result is filled in. While a hand is being played this is one row shorter than
  // the listed rows, because the hand itself is listed but its result is held back.
  std::vector<int> withResult;
};
// A failing case prints its name, not its bytes.
void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }

class HandListProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(HandListProgress, ListsOnlyWhatPlaybackHasPassed) {
  REQUIRE_DISPLAY();
  const ProgressCase& c = GetParam();
  HandList list;
  list.setEntries(sampleEntries());
  list.setShowAll(c.showAll);
  // Set after show-all, so the case with show-all on also proves that a new playback position
  // doesn't hide hands again.
  list.setProgress(c.hand, c.ended);
  EXPECT_EQ(listedRows(list), c.listed);
  std::vector<int> withResult;
  // Goes over all six entries, not just the listed ones, so a hidden hand must not give its result
  // away through text() either. An empty ending cell counts as a result held back and has to agree
  // with showsResult().
  for (int row = 0; row < 6; ++row) {
    const bool shown = !cell(list, row, HandList::kEnding).isEmpty();
    EXPECT_EQ(shown, list.showsResult(row)) << "row " << row;
    if (shown) withResult.push_back(row);
  }
  EXPECT_EQ(withResult, c.withResult);
  // A position past the last hand leaves no current hand, which reads as -1.
  EXPECT_EQ(list.currentHand(), c.hand < 6 ? c.hand : -1);
}

// With hand 3 playing, rows 0 to 3 are listed but only 0 to 2 have results; once it has ended, row
// 3 gets its result and no further row appears, since hand 4 hasn't started.
INSTANTIATE_TEST_SUITE_P(
    SampleGame, HandListProgress,
    testing::Values(ProgressCase{"FirstHandPlaying", 0, false, false, {0}, {}},
                    ProgressCase{"FirstHandEnded", 0, true, false, {0}, {0}},
                    ProgressCase{"DrawnHandPlaying", 3, false, false, {0, 1, 2, 3}, {0, 1, 2}},
                    ProgressCase{"DrawnHandEnded", 3, true, false, {0, 1, 2, 3}, {0, 1, 2, 3}},
                    ProgressCase{"AtTheEnd", 6, true, false, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
                    ProgressCase{"ShowAllFromTheStart", 0, false, true, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST(HandList, ShowAllOffKeepsBackAgain) {
  REQUIRE_DISPLAY();
  HandList list;
  list.setEntries(sampleEntries());
  // This position is set before show-all is switched on and off and isn't repeated, so the list
  // must remember it: rows 0 to 2 come back, with row 2 still blank.
  list.setProgress(2, false);
  list.setShowAll(true);
  list.setShowAll(false);
  EXPECT_EQ(listedRows(list), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(cell(list, 2, HandList::kEnding).isEmpty());
}

TEST(HandList, HighlightsOnlyTheCurrentHand) {
  REQUIRE_DISPLAY();
  HandList list;
  list.setEntries(sampleEntries());
  list.setShowAll(true);
  // Two hands are set in turn so that the test also catches a highlight left behind on row 1.
  list.setCurrentHand(1);
  list.setCurrentHand(4);
  for (int row = 0; row < 6; ++row) {
    // A cell that gives no font of its own yields a default QFont here, which counts as not bold.
    EXPECT_EQ(indexOf(list, row, HandList::kWind).data(Qt::FontRole).value<QFont>().bold(), row == 4) << "row " << row;
  }
  EXPECT_EQ(list.table()->currentIndex().row(), 4);
}

// ---- Jumps from the list ------------------------------------------------------------

class HandListJump : public testing::Test {
 protected:
  void SetUp() override {
    if (qApp == nullptr) GTEST_SKIP() << "no display to show the widgets on";
    list_.setEntries(cutOffEntries());
    list_.setShowAll(true);
    // Large enough for all seven rows to lie inside the viewport, since the tests click on the
    // middle of a row, the last one included.
    list_.resize(700, 400);
    list_.show();
    // The rows have no reliable place until the window is shown and laid out. A failed assertion
    // in SetUp also keeps the test's body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
  }
  void doubleClickRow(int row) {
    // A scroll area gets its mouse events on the viewport, and visualRect() gives coordinates in
    // the viewport, so both the target and the position are taken from there.
    QWidget* viewport = list_.table()->viewport();
    const QRect rect = list_.table()->visualRect(indexOf(list_, row, HandList::kWind));
    // The first click of a double click is a press and release of its own.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rect.center());
  }

  // GoogleTest builds a new fixture for every test, so the cursor, progress and show-all state of
  // one test never reach the next.
  HandList list_;
};

TEST_F(HandListJump, DoubleClickChoosesTheHand) {
  QSignalSpy chosen(&list_, &HandList::handChosen);
  doubleClickRow(2);
  // Exactly one signal: the plain click that comes before the double click must not choose a hand
  // by itself.
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.front().front().toInt(), 2);
}

TEST_F(HandListJump, EnterChoosesTheRowWithTheCursor) {
  QSignalSpy chosen(&list_, &HandList::handChosen);
  list_.table()->setFocus();
  list_.table()->setCurrentIndex(indexOf(list_, 1));
  // Down moves the cursor from row 1 to row 2. Return and the keypad's Enter are different keys in
  // Qt, so both are pressed, and each has to choose row 2.
  QTest::keyClick(list_.table(), Qt::Key_Down);
  QTest::keyClick(list_.table(), Qt::Key_Return);
  QTest::keyClick(list_.table(), Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(chosen.count(), 2);
  EXPECT_EQ(chosen[0].front().toInt(), 2);
  EXPECT_EQ(chosen[1].front().toInt(), 2);
}

TEST_F(HandListJump, CutOffEntryAndHiddenHandsAreNoJump) {
  QSignalSpy chosen(&list_, &HandList::handChosen);
  // One spy covers both halves of the test: first the cut-off entry in plain view, then a hand
  // that has been hidden again.
  doubleClickRow(6);
  list_.setShowAll(false);
  // With hand 1 playing only rows 0 and 1 are listed, so row 5, asked for below, is a hand the
  // list is keeping back.
  list_.setProgress(1, false);
  list_.table()->setFocus();
  list_.table()->setCurrentIndex(indexOf(list_, 5));
  QTest::keyClick(list_.table(), Qt::Key_Return);
  EXPECT_EQ(chosen.count(), 0);
}

TEST(HandList, FocusedListKeepsItsArrowKeysFromTheWindowsShortcuts) {
  REQUIRE_DISPLAY();
  QWidget window;
  // The window is the list's parent and deletes it, so the list isn't freed here.
  auto* list = new HandList(&window);
  list->setEntries(sampleEntries());
  list->setShowAll(true);
  list->resize(700, 400);
  int stepped = 0;
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}) {
    // Each action takes one of the keys as a window shortcut. Qt first offers such a key to the
    // widget with the focus, and only if that widget doesn't claim it does the shortcut fire
    // instead of the key press.
    auto* step = new QAction(&window);
    step->setShortcut(key);
    QObject::connect(step, &QAction::triggered, [&stepped] { ++stepped; });
    window.addAction(step);
  }
  window.show();
  window.activateWindow();
  // Window shortcuts work only in the active window. Without this wait the count could stay at 0
  // for the wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->table()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), list->table());
  list->table()->setCurrentIndex(indexOf(*list, 0));
  // Down, Down, Up takes the cursor from row 0 through 1 and 2 back to 1, and Return leaves it
  // there. The final row shows that the list used the keys, and the count shows that no shortcut
  // did.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(stepped, 0);
  EXPECT_EQ(list->table()->currentIndex().row(), 1);
}

// ---- The banner ---------------------------------------------------------------------

struct BannerCase {
  const char* name;
  // An index into the entries, from 0; the banner's text and shownHand() count from 1.
  int hand;
  const char* text;
};
// A failing case prints its name, not its bytes.
void PrintTo(const BannerCase& c, std::ostream* out) { *out << c.name; }

class BannerText : public testing::TestWithParam<BannerCase> {};

TEST_P(BannerText, NamesWinnersTaiScoringAndChanges) {
  REQUIRE_DISPLAY();
  const BannerCase& c = GetParam();
  ResultBanner banner;
  // The vector is a temporary that is gone after this statement, so the text checked below rests
  // on what the banner took in during the call.
  banner.showResult(sampleEntries()[c.hand]);
  EXPECT_EQ(banner.text(), QString::fromUtf8(c.text));
  EXPECT_EQ(banner.shownHand(), static_cast<std::uint32_t>(c.hand + 1));
  banner.hide();
  // Hand numbers start at 1, which leaves 0 free to mean that no result is shown.
  EXPECT_EQ(banner.shownHand(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SampleGame, BannerText,
    // The tai items of a tai record on a line under its win, each set apart, the dealer's
    // run that the summary line joins to the last one ("花牌莊家 連2拉2") apart from it; a
    // double win's two winners each with their tai record, and the hand's one score
    // record once.
    testing::Values(BannerCase{"WinOffADiscard", 0, "第 1 局 東風東\np0 wins from p1: 1 台\n三元牌\np0 +6   p1 -6   p2 0   p3 0"},
                    BannerCase{"SelfDrawn", 2,
                               "第 3 局 東風西\np1 wins self-drawn (自摸): 1 台\n自摸  ·  莊家\np0 -7   p1 +21   p2 -7   p3 -7"},
                    BannerCase{"Drawn", 3, "第 4 局 東風西\n流局"},
                    BannerCase{"DoubleWin", 4,
                               "第 5 局 東風西\np2 wins from p1: 6 台\n花牌  ·  莊家  ·  連2拉2\n"
                               "p0 wins from p1: 6 台\n三元牌  ·  莊家  ·  連2拉2\np0 +11   p1 -22   p2 +11   p3 0"}),
    [](const testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

// Playback of the sample game: a hand's result is shown from its last step until the
// next hand starts. A drawn hand's last step is its last discard: the next step reads
// the drawn-hand line together with the next hand's header.
TEST(BannerText, ComesWithTheHandsLastStep) {
  REQUIRE_DISPLAY();
  // Takes the summary text away from the test's output. It is declared before the subject so that
  // it outlives it, since the subject writes to it while playing.
  std::ostringstream summary;
  Subject subject(kSampleLog, [](const std::string&) {});
  subject.setSummaryStream(summary);
  const auto entries = sampleEntries();
  ResultBanner banner;
  std::vector<std::uint64_t> shownAt;  // the line read at each step the banner is shown
  std::vector<std::uint32_t> hands;
  while (subject.run()) {
    // The position is worked out anew after each step. The last argument stays false while run()
    // still takes steps and is true in the call after the loop, where the log has been played out.
    const HandProgress progress = handProgress(subject, entries, false);
    if (progress.ended) {
      banner.showResult(entries[progress.hand]);
      shownAt.push_back(subject.lastLineNumber());
      hands.push_back(banner.shownHand());
    } else {
      banner.hide();
    }
  }
  EXPECT_EQ(shownAt, (std::vector<std::uint64_t>{69, 155, 252, 392, 496, 565}));
  EXPECT_EQ(hands, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  const HandProgress end = handProgress(subject, entries, true);
  // The end of playback is reported as the index after the last hand, together with the ended
  // flag, which is what the list treats as everything passed.
  EXPECT_EQ(end.hand, 6);
  EXPECT_TRUE(end.ended);
}

// Reads the position only and builds no widget, so it needs no display and runs without the skip.
TEST(BannerText, JumpsReachAHandBeforeOrAtItsEnd) {
  std::ostringstream summary;
  Subject subject(kSampleLog, [](const std::string&) {});
  subject.setSummaryStream(summary);
  const auto entries = sampleEntries();
  auto progress = [&] {
    const HandProgress p = handProgress(subject, entries, false);
    return std::make_pair(p.hand, p.ended);
  };
  // setRound() takes the index from 0 and stops at the hand's start. Only its last step counts as
  // ended, so a single step back from the end turns the flag off again.
  subject.setRound(4);
  EXPECT_EQ(progress(), std::make_pair(4, false));
  subject.goToHandEnd();
  EXPECT_EQ(progress(), std::make_pair(4, true));
  subject.stepBack();
  EXPECT_EQ(progress(), std::make_pair(4, false));
  subject.setRound(1);
  EXPECT_EQ(progress(), std::make_pair(1, false));
  subject.stepBack();  // into the first hand's last step
  EXPECT_EQ(progress(), std::make_pair(0, true));
}

// ---- The standings ------------------------------------------------------------------

TEST(Standings, RankTheSeatsByFinalScoreWithTiesSharingARank) {
  REQUIRE_DISPLAY();
  StandingsPanel panel;
  panel.setEntries(sampleEntries());
  // The columns are rank, seat, score, wins, self-drawn wins and discards that dealt a win. p2 and
  // p3 tie at -10 and share rank 2, in seat order, and the next rank is 4, not 3. p1 has 3 in the
  // last column: one for the first hand and two for the double win, which counts once per winner.
  const std::vector<QStringList> expected{{"1", "p0", "35", "3", "1", "0"},
                                          {"2", "p2", "-10", "1", "0", "1"},
                                          {"2", "p3", "-10", "1", "0", "0"},
                                          {"4", "p1", "-15", "1", "1", "3"}};
  for (int row = 0; row < 4; ++row) {
    QStringList shown;
    for (int column = 0; column < StandingsPanel::kColumnCount; ++column) shown << panel.item(row, column)->text();
    EXPECT_EQ(shown, expected[row]) << "row " << row << ": " << shown.join(' ').toStdString();
  }
}

// The panel's rows, a line of cells each.
std::vector<QStringList> rowsOf(const StandingsPanel& panel) {
  std::vector<QStringList> rows;
  for (int row = 0; row < 4; ++row) {
    QStringList shown;
    for (int column = 0; column < StandingsPanel::kColumnCount; ++column) shown << panel.item(row, column)->text();
    rows.push_back(shown);
  }
  return rows;
}

void expectStandingsOf(const StandingsPanel& panel, const std::vector<results::Entry>& entries, const std::string& what) {
  // Checks the panel in two ways: its tally against one worked out from the entries from scratch,
  // and its cells against those of a new panel given the same entries whole. A right tally with
  // outdated cells therefore fails too.
  const std::array<results::Standing, 4> expected = results::standings(entries);
  for (std::size_t i = 0; i < 4; ++i) {
    const results::Standing& s = panel.standings()[i];
    const results::Standing& e = expected[i];
    EXPECT_EQ(std::make_tuple(s.seat, s.rank, s.score, s.wins, s.selfDrawn, s.dealtIn),
              std::make_tuple(e.seat, e.rank, e.score, e.wins, e.selfDrawn, e.dealtIn))
        << what << ", place " << i;
  }
  StandingsPanel whole;
  whole.setEntries(entries);
  EXPECT_EQ(rowsOf(panel), rowsOf(whole)) << what;
}

// The sample game three times over (scores restart at each), then a hand cut off after
// its header and one seat line.
std::vector<results::Entry> threeGamesAndACutOffHand() {
  const std::string sample = readFile(kSampleLog);
  // Gives 3 × 6 = 18 whole hands and one cut-off entry, 19 in all. Games start at indexes 0, 6 and
  // 12.
  return entriesOf(sample + sample + sample +
                   ",\xAB\x6E\xAD\xB7\xAA\x46,3,0,3\n"
                   ",0,,,0A 1A 2A,,,,,\n");
}

TEST(Standings, HandsTakenInAFewAtATimeGiveTheStandingsOfTheWholeLog) {
  REQUIRE_DISPLAY();
  // Three games (scores restart), the last two hands without a score record (the score
  // is an earlier hand's), and a cut-off entry last.
  std::vector<results::Entry> all = threeGamesAndACutOffHand();
  ASSERT_EQ(all.size(), 19u);
  ASSERT_TRUE(all.back().cutOff);
  ASSERT_TRUE(all[12].gameStart);
  // These are the last two whole hands, so taking them in has to leave the score standing at an
  // earlier record while their wins still count.
  all[16].scores.reset();
  all[17].scores.reset();
  // The last game's scores differ from the first two's.
  for (std::size_t h = 12; h < 16; ++h) (*all[h].scores)[0] += 100;
  StandingsPanel grown;
  // Each call passes the whole log so far, not just the new hands. The counts cover an empty log,
  // steps into a new game (6 to 7 and 12 to 13), the hands without scores (17 and 18), a repeat
  // with nothing new (18 twice), and the cut-off entry alone (19).
  for (std::size_t count : {0, 1, 2, 5, 6, 7, 12, 13, 16, 17, 18, 18, 19}) {
    grown.addEntries(std::vector<results::Entry>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)));
    expectStandingsOf(grown, std::vector<results::Entry>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)),
                      std::to_string(count) + " entries taken in");
  }
  // p0 stands at -1 after the third and fourth hands of a game, and the last game's records were
  // raised by 100, which gives 99. The first two games' totals aren't added.
  EXPECT_EQ(grown.standings()[0].score, 99) << "the last score record's: hand 16's";
  // Unlike the score, wins add up over games: p0 wins 3 hands in each of the 3.
  EXPECT_EQ(grown.standings()[0].wins, 9u) << "every game's wins";

  // Fewer entries than taken are another log's; a log set whole replaces the tally.
  const std::vector<results::Entry> other(all.begin() + 12, all.begin() + 16);
  grown.addEntries(other);
  expectStandingsOf(grown, other, "another log of 4 hands taken over");
  // Going from 4 entries to 19 would look like growth to addEntries(), so replacing one log by a
  // longer one takes setEntries(), which drops the old tally.
  grown.setEntries(all);
  expectStandingsOf(grown, all, "a longer log set whole");
  grown.setEntries({});
  expectStandingsOf(grown, {}, "no log");
}

// ---- The chart ----------------------------------------------------------------------

std::vector<double> values(const QLineSeries* series, bool y = true) {
  std::vector<double> out;
  for (const QPointF& point : series->points()) out.push_back(y ? point.y() : point.x());
  return out;
}

TEST(ScoreChart, PointsAreTheScoresAfterEachHandKeptThroughADrawnHand) {
  REQUIRE_DISPLAY();
  ScoreChart chart;
  chart.setEntries(cutOffEntries());  // the cut-off entry is no hand
  EXPECT_EQ(chart.handCount(), 6);
  // Running totals of the changes: p0 goes +6, 0, -7, then the drawn hand, +11, +25, which gives
  // 6, 6, -1, -1, 10, 35. The drawn hand repeats the value before it, so every seat has a point at
  // each hand, and the hand axis counts from 1.
  const std::array<std::vector<double>, 4> expected{{{6, 6, -1, -1, 10, 35},
                                                     {-6, -6, 15, 15, -7, -15},
                                                     {0, -5, -12, -12, -1, -10},
                                                     {0, 5, -2, -2, -2, -10}}};
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(values(chart.seatSeries(seat)), expected[seat]) << "seat " << seat;
    EXPECT_EQ(values(chart.seatSeries(seat), false), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  }
}

TEST(ScoreChart, HandsBeforeTheFirstScoreRecordAreAtZero) {
  REQUIRE_DISPLAY();
  auto entries = sampleEntries();
  entries[0].scores.reset();
  ScoreChart chart;
  chart.setEntries(entries);
  // p1's first point is 0 as no record has come yet. The second is -6 although that hand doesn't
  // change p1's score, because a record holds the total and not the change.
  EXPECT_EQ(values(chart.seatSeries(1)), (std::vector<double>{0, -6, 15, 15, -7, -15}));
}

// What a chart shows: its lines, their marks, the marker and both axes.
void expectSameChart(const ScoreChart& chart, const ScoreChart& expected, const std::string& what) {
  EXPECT_EQ(chart.handCount(), expected.handCount()) << what;
  EXPECT_EQ(chart.shownCount(), expected.shownCount()) << what;
  EXPECT_EQ(chart.viewLow(), expected.viewLow()) << what;
  EXPECT_EQ(chart.viewHigh(), expected.viewHigh()) << what;
  EXPECT_EQ(chart.handTickInterval(), expected.handTickInterval()) << what;
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(chart.seatSeries(seat)->points(), expected.seatSeries(seat)->points()) << what << ", seat " << seat;
    EXPECT_EQ(chart.seatSeries(seat)->pointsVisible(), expected.seatSeries(seat)->pointsVisible()) << what;
  }
  EXPECT_EQ(chart.markerSeries()->points(), expected.markerSeries()->points()) << what;
  for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    const auto* axis = qobject_cast<const QValueAxis*>(chart.chart()->axes(orientation).front());
    const auto* other = qobject_cast<const QValueAxis*>(expected.chart()->axes(orientation).front());
    EXPECT_EQ(std::make_pair(axis->min(), axis->max()), std::make_pair(other->min(), other->max())) << what;
    EXPECT_EQ(axis->tickCount(), other->tickCount()) << what;
    EXPECT_EQ(axis->isVisible(), other->isVisible()) << what;
  }
  EXPECT_EQ(chart.chart()->legend()->isVisible(), expected.chart()->legend()->isVisible()) << what;
}

// The score axis's range and ticks as a chart showing `hands` hands of `entries` at once
// has them.
struct ScoreAxis {
  double min;
  double max;
  int ticks;
  // Compares the doubles exactly, with no tolerance: the same hands shown must lead to the very
  // same range, not a close one.
  bool operator==(const ScoreAxis&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ScoreAxis& a) {
  return out << a.min << ".." << a.max << " in " << a.ticks << " ticks";
}
ScoreAxis scoreAxis(const ScoreChart& chart) {
  const auto* y = qobject_cast<const QValueAxis*>(chart.chart()->axes(Qt::Vertical).front());
  return {y->min(), y->max(), y->tickCount()};
}

TEST(ScoreChart, ScoreAxisOfAPositionIsTheSameHoweverItWasReached) {
  REQUIRE_DISPLAY();
  // Two games (scores restart): ranges that a nice-numbers fit rounds to other tick
  // counts, shown in an order that goes back and forth between them.
  const std::string sample = readFile(kSampleLog);
  const std::vector<results::Entry> entries = entriesOf(sample + sample);
  ASSERT_EQ(entries.size(), 12u);
  // Thirteen places, as the count of hands shown runs from 0 to 12 with both ends included.
  std::array<ScoreAxis, 13> atOnce{};
  for (int hands = 0; hands <= 12; ++hands) {
    // A new chart for each count, so no earlier range can influence the expected axis.
    ScoreChart once;
    once.setEntries(entries);
    once.setShown(hands);
    atOnce[static_cast<std::size_t>(hands)] = scoreAxis(once);
  }
  ScoreChart stepped;
  stepped.setEntries(entries);
  for (int hands : {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 6, 1, 3, 12, 2, 7, 1, 5, 2, 6, 3}) {
    stepped.setShown(hands);
    EXPECT_EQ(scoreAxis(stepped), atOnce[static_cast<std::size_t>(hands)]) << hands << " hands shown";
  }
  // Taken in a hand at a time, as a followed log grows.
  ScoreChart grown;
  for (std::size_t count = 1; count <= entries.size(); ++count) {
    // This chart knows only the hands taken in, while the expected one holds all 12 and shows the
    // first few. Equal axes therefore mean that the range depends on the hands shown alone and
    // gives nothing away about later ones.
    grown.addEntries(std::vector<results::Entry>(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count)));
    EXPECT_EQ(scoreAxis(grown), atOnce[count]) << count << " hands taken in";
  }
}

TEST(ScoreChart, HandsAddedAtTheEndGiveTheChartOfTheWholeLog) {
  REQUIRE_DISPLAY();
  // Three games (scores restart), the first hand without a score record, and a cut-off
  // entry last: the scores carried from hand to hand and the ranges up to each hand.
  std::vector<results::Entry> all = threeGamesAndACutOffHand();
  ASSERT_EQ(all.size(), 19u);
  ASSERT_TRUE(all.back().cutOff);
  // With its record gone the first hand is at zero, a value that the growing chart must carry over
  // correctly from one call to the next.
  all[0].scores.reset();
  ScoreChart grown;
  grown.resize(700, 450);
  // As the window takes hands in: a few at a time, the marker following.
  for (std::size_t count : {0, 1, 2, 5, 6, 7, 12, 18, 19}) {
    grown.addEntries(std::vector<results::Entry>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)));
    // The marker goes to the newest entry: -1, no marker, for an empty log, and for 19 entries
    // index 18, the cut-off entry, which is past the 18 hands.
    grown.setCurrentHand(static_cast<int>(count) - 1);
  }
  grown.setCurrentHand(9);
  ScoreChart whole;
  whole.resize(700, 450);
  whole.setEntries(all);
  whole.setCurrentHand(9);
  expectSameChart(grown, whole, "grown to 18 hands");

  // Fewer entries than taken are another log's.
  const std::vector<results::Entry> other(all.begin(), all.begin() + 4);
  grown.addEntries(other);
  ScoreChart fresh;
  fresh.resize(700, 450);
  fresh.setEntries(other);
  fresh.setCurrentHand(9);  // beyond its hands: no marker, as in the chart taken over
  expectSameChart(grown, fresh, "another log of 4 hands");
}

// `hands` hands whose scores wander, a seat's score moving at each.
std::vector<results::Entry> wanderingScores(int hands) {
  std::vector<results::Entry> entries;
  std::array<std::int32_t, 4> scores{0, 0, 0, 0};
  for (int h = 0; h < hands; ++h) {
    results::Entry& entry = entries.emplace_back();
    entry.hand = static_cast<std::uint32_t>(h + 1);
    // Each step lies between -20 and 20 and follows from the hand's number alone, so every run
    // gets the same scores. Hand 0 moves seat 0 by -20, and hand 1 moves seat 1 by 7919 % 41 - 20
    // = -14. Only one seat moves at a time, so the four scores needn't add up to zero.
    scores[static_cast<std::size_t>(h % 4)] += (h * 7919) % 41 - 20;
    entry.scores = scores;
  }
  return entries;
}

TEST(ScoreChart, LinesOfHandsShownOneAtATimeAreThoseOfAChartShowingThemAtOnce) {
  REQUIRE_DISPLAY();
  // Thinned to the plot's width: a few hands a bucket, and the buckets' size changing
  // as more are shown (at 1,281 hands); steps back, a jump, and a zoom.
  const std::vector<results::Entry> entries = wanderingScores(3000);
  ScoreChart stepped;
  stepped.setEntries(entries);
  std::vector<int> shown;
  // Goes one hand at a time across the count at which the buckets change size, so points already
  // drawn have to be regrouped there.
  for (int hands = 1270; hands <= 1290; ++hands) shown.push_back(hands);
  for (int hands : {1289, 1285, 1200, 1201, 2999, 3000, 5, 6, 0, 1}) shown.push_back(hands);
  for (bool zoomed : {false, true}) {
    // The stepped chart is zoomed just once and must keep that range through every later
    // setShown(), while each new chart is zoomed before its count is set.
    if (zoomed) stepped.zoomHands(3, 1250);
    for (int hands : shown) {
      stepped.setShown(hands);
      ScoreChart once;
      once.setEntries(entries);
      if (zoomed) once.zoomHands(3, 1250);
      once.setShown(hands);
      for (int seat = 0; seat < 4; ++seat) {
        // Stops at the first difference, since with thousands of hands one mismatch would bring a
        // flood of further ones.
        ASSERT_EQ(stepped.seatSeries(seat)->points(), once.seatSeries(seat)->points())
            << hands << " hands shown" << (zoomed ? ", zoomed" : "") << ", seat " << seat;
      }
    }
  }
  EXPECT_LT(stepped.seatSeries(0)->count(), 1000);  // thinned: fewer points than hands
}

TEST(ScoreChart, MarkerStandsAtTheCurrentHand) {
  REQUIRE_DISPLAY();
  ScoreChart chart;
  chart.setEntries(sampleEntries());
  chart.setCurrentHand(3);
  ASSERT_EQ(chart.markerSeries()->count(), 2);
  // Hand index 3 is at 4 on the axis. Two points with the same place make the marker an upright
  // line.
  EXPECT_EQ(values(chart.markerSeries(), false), (std::vector<double>{4, 4}));
  chart.setCurrentHand(-1);
  EXPECT_EQ(chart.markerSeries()->count(), 0);
  for (QLegendMarker* legend : chart.chart()->legend()->markers(chart.markerSeries())) EXPECT_FALSE(legend->isVisible());
}

TEST(ScoreChart, HandLabelsAreAsManyAsFitInItsWidth) {
  REQUIRE_DISPLAY();
  std::string log;
  for (int i = 0; i < 7; ++i) log += readFile(kSampleLog);
  ScoreChart chart;
  chart.setEntries(entriesOf(log));
  ASSERT_EQ(chart.handCount(), 42);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  const QValueAxis* x = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Horizontal).front());
  const QFontMetricsF metrics(x->labelsFont());
  // The room for one label: the widest number, two digits here, and a gap as wide as two more
  // digits.
  const double room = metrics.horizontalAdvance("42") + metrics.horizontalAdvance("00");
  std::vector<int> intervals;
  for (int width : {260, 500, 1400}) {
    chart.resize(width, 400);
    // The chart takes on its new size only after events have been handled, so the test waits for
    // it and then handles what is still pending before it reads the interval and the plot area.
    QTRY_COMPARE(chart.chart()->size().width(), static_cast<double>(width));
    QApplication::processEvents();
    const int interval = chart.handTickInterval();
    const double plot = chart.chart()->plotArea().width();
    // The number of labels times their room must fit in the plot. With a label every 5 hands there
    // are 42 / 5 + 1 = 9 of them.
    EXPECT_LE((42 / interval + 1) * room, plot) << "width " << width << ", a label every " << interval;
    intervals.push_back(interval);
  }
  EXPECT_GT(intervals[0], intervals[1]);
  EXPECT_GE(intervals[1], intervals[2]);
  EXPECT_LE(intervals[2], 2);  // wide: every hand or every other
}

TEST(ScoreChart, ClickOnAHandChoosesIt) {
  REQUIRE_DISPLAY();
  ScoreChart chart;
  chart.setEntries(sampleEntries());
  chart.resize(800, 500);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  QSignalSpy chosen(&chart, &ScoreChart::handChosen);
  // A click takes the nearest hand: 2.0 is hand 2, index 1, and 4.8 goes to hand 5, index 4.
  for (double hand : {2.0, 4.8}) {
    // The point passes through three coordinate systems: axis values to the chart item, the item
    // to the scene, and the scene to the view's viewport, which is where the click is sent.
    const QPointF inChart = chart.chart()->mapToPosition(QPointF(hand, 0), chart.seatSeries(0));
    const QPoint inView = chart.mapFromScene(chart.chart()->mapToScene(inChart));
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, inView);
  }
  // Outside the plot area: the title.
  QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, QPoint(400, 8));
  ASSERT_EQ(chosen.count(), 2);
  EXPECT_EQ(chosen[0].front().toInt(), 1);
  EXPECT_EQ(chosen[1].front().toInt(), 4);
}

struct ExportCase {
  const char* name;
  // A path relative to the test's temporary folder. Its ending picks the format.
  const char* file;
  bool written;
};
// A failing case prints its name, not its bytes.
void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

class ChartExport : public testing::TestWithParam<ExportCase> {};

TEST_P(ChartExport, WritesTheFormatItsNameAsksFor) {
  REQUIRE_DISPLAY();
  const ExportCase& c = GetParam();
  QTemporaryDir folder;
  ScoreChart chart;
  chart.setEntries(sampleEntries());
  const QString path = folder.filePath(c.file);
  QString error;
  EXPECT_EQ(chart.exportTo(path, error), c.written) << error.toStdString();
  EXPECT_EQ(QFile::exists(path), c.written);
  if (!c.written) {
    // A failure must name the full path first, so the message can be shown as it is.
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    return;
  }
  EXPECT_TRUE(error.isEmpty());
  if (path.endsWith(".svg", Qt::CaseInsensitive)) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    // The title has to be found as text, so the SVG must keep its text as characters rather than
    // as drawn outlines.
    EXPECT_TRUE(svg.contains("Scores after each hand"));
  } else {
    const QImage image(path, "PNG");
    ASSERT_FALSE(image.isNull());
    // The picture has a fixed size: the chart here was neither shown nor resized.
    EXPECT_EQ(image.size(), QSize(800, 500));
  }
  // Nothing else is left in the folder (no temporary file).
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{c.file});
}

INSTANTIATE_TEST_SUITE_P(Formats, ChartExport,
                         testing::Values(ExportCase{"Png", "scores.png", true},
                                         ExportCase{"Svg", "scores.svg", true},
                                         ExportCase{"UpperCaseExtension", "scores.SVG", true},
                                         ExportCase{"OtherExtension", "scores.jpg", false},
                                         ExportCase{"NoExtension", "scores", false},
                                         ExportCase{"MissingFolder", "no/such/folder/scores.png", false}),
                         [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

// Shares its name with the parameterised suite above without a clash, as those tests are
// registered under the prefix Formats/.
TEST(ChartExport, FailedExportLeavesTheOldFile) {
  REQUIRE_DISPLAY();
  QTemporaryDir folder;
  const QString path = folder.filePath("scores.png");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old picture");
  }
  // Root isn't held back by permission bits, so the export would succeed there and the test would
  // prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "runs as a user other than root only: root writes in any folder";
  ScoreChart chart;
  chart.setEntries(sampleEntries());
  // Only the folder loses its write permission, while the old picture stays writable. The failure
  // expected here thus belongs to an export that first makes a new file beside the old one; one
  // that wrote straight into the old file would have destroyed it.
  QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QString error;
  const bool written = chart.exportTo(path, error);
  // Given back straight after the export and before any check, so that a failed assertion can't
  // leave a folder that QTemporaryDir is unable to remove.
  QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(written);
  EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old picture"));
}

TEST(ChartExport, FolderUnderThePicturesNameStays) {
  REQUIRE_DISPLAY();
  QTemporaryDir folder;
  const QString path = folder.filePath("scores.svg");
  // A folder takes the picture's name, so the export gets as far as putting the finished file in
  // place and can't. The folder must survive, and the check at the end shows that nothing is left
  // beside it.
  ASSERT_TRUE(QDir(folder.path()).mkdir("scores.svg"));
  ScoreChart chart;
  chart.setEntries(sampleEntries());
  QString error;
  EXPECT_FALSE(chart.exportTo(path, error));
  EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"scores.svg"});
}

}  // namespace

// The file has its own main because the widgets need a QApplication before the tests run. The
// result is handed on as the exit status.
int main(int argc, char** argv) {
  return window_fixture::runWindowTests(argc, argv, "results-window-tests");
}
