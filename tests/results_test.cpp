// The results model, read from small logs of every way a hand can end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/game_log.h"
#include "replay/scoring.h"
#include "results/results.h"
#include "results/standings_tally.h"
#include "tiles/words.h"

namespace {

using results::Ending;

// Builds small logs in memory, has them read into results entries, and checks the endings, wins,
// changes, standings and summary tai that come out. The builders below make one record each,
// except seats(), which makes four; lines() ends each piece with a line break and read() loads the
// whole text. The expected line numbers follow from that layout, so a record added to a log shifts
// those after it. The tai table calls scoring::summaryTai directly, with no log.
const std::string kWind(words::kWind);
const std::string kTai(words::kTai);

std::string lines(std::initializer_list<std::string> ls) {
  std::string out;
  for (const auto& l : ls) out += l + "\n";
  return out;
}

std::string header(int dealer, int run) { return ",E" + kWind + "E," + std::to_string(dealer) + "," + std::to_string(run) + ",0"; }
std::string seat(int s) { return std::string(",") += std::to_string(s) + ",,,1A 2A,,,,,"; }
std::string act(int turn, int s, std::string_view word, const std::string& tile = "1A") {
  return std::to_string(turn) + "," + std::to_string(s) + "," + std::string(word) + "," + tile + ",1A 2A,,,,,";
}
std::string seats() { return seat(0) + "\n" + seat(1) + "\n" + seat(2) + "\n" + seat(3); }

std::vector<results::Entry> read(const std::string& log) {
  GameLog g;
  EXPECT_TRUE(g.load(log));
  return results::readResults(g);
}

TEST(Results, EveryEndingOfAHand) {
  const std::string selfDrawnText = std::string(words::kSelfDrawnWin) + " x";
  // The hands share one log because changes and line numbers carry on from hand to hand. The hands
  // take 9, 9, 11, 7, 7 and 6 lines.
  const std::string log =
      lines({header(0, 0), seats(), act(1, 0, words::kDiscard, "3A"), act(1, 1, words::kWin, "3A"),
             kTai + ",2,,2,,pinghu", "score,-2,2,0,0",  // hand 1: a win off seat 0's discard
             header(1, 0), seats(), act(1, 1, words::kDraw, "4A"), act(1, 1, words::kSelfDrawnWin, "4A"),
             kTai + ",1,,3,," + selfDrawnText, "score,-3,5,-1,-1",  // hand 2: self-drawn
             header(1, 1), seats(), act(1, 2, words::kDiscard, "5A"), act(1, 3, words::kWin, "5A"),
             act(1, 0, words::kWin, "5A"), kTai + ",1,,1,,a", kTai + ",2,,2,,b",
             "score,1,5,-4,-2",  // hand 3: a double win
             header(1, 2), seats(), act(1, 1, words::kDiscard, "6A"), std::string(words::kDrawnHand),  // hand 4
             header(2, 0), seats(), act(1, 2, words::kDiscard, "7A"), "score,1,5,-4,3",  // hand 5: no win
             header(3, 0), seats(), act(1, 3, words::kDiscard, "8A")});  // cut off
  const auto entries = read(log);
  ASSERT_EQ(entries.size(), 6u);
  // A score record with no win before it gives kUnknown; a log that stops before an end line gives
  // kNone.
  const Ending endings[] = {Ending::kWin, Ending::kSelfDrawn, Ending::kDoubleWin,
                            Ending::kDrawn, Ending::kUnknown, Ending::kNone};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(entries[i].ending, endings[i]) << i;
    EXPECT_EQ(entries[i].hand, i + 1);
  }

  const results::Entry& win = entries[0];
  EXPECT_EQ(win.wind, "E" + kWind + "E");
  EXPECT_EQ(win.dealer, 0);
  EXPECT_EQ(win.run, 0);
  ASSERT_EQ(win.wins.size(), 1u);
  EXPECT_EQ(win.wins[0].winner, 1);
  EXPECT_EQ(win.wins[0].from, 0);
  EXPECT_EQ(win.wins[0].baseTai, 2);
  EXPECT_EQ(win.wins[0].tai, 2);
  EXPECT_EQ(win.wins[0].summaryText, "pinghu");
  EXPECT_EQ(win.wins[0].line, 7u);
  EXPECT_EQ(win.firstLine, 1u);
  EXPECT_EQ(win.lastLine, 9u);
  EXPECT_EQ(win.scores, (std::array<std::int32_t, 4>{-2, 2, 0, 0}));
  // There is no earlier score record, so the first hand's changes count from zero and equal its
  // scores.
  EXPECT_EQ(win.changes, (std::array<std::int64_t, 4>{-2, 2, 0, 0}));

  const results::Win& selfDrawn = entries[1].wins.at(0);
  EXPECT_EQ(selfDrawn.from, std::nullopt);
  EXPECT_EQ(selfDrawn.tai, 1);  // no extra tai on the dealer's account
  // The new scores less the previous ones: -3 - -2 = -1, 5 - 2 = 3, and -1 - 0 = -1 for the other
  // two seats.
  EXPECT_EQ(entries[1].changes, (std::array<std::int64_t, 4>{-1, 3, -1, -1}));

  // Each win of a double win has its own tai record and its own discarder.
  const auto& doubleWin = entries[2].wins;
  ASSERT_EQ(doubleWin.size(), 2u);
  // Wins keep the order of their lines in the log, not seat order, and the tai records are matched
  // to them in that same order: "a" to seat 3, "b" to seat 0.
  EXPECT_EQ(doubleWin[0].winner, 3);
  EXPECT_EQ(doubleWin[1].winner, 0);
  EXPECT_EQ(doubleWin[0].from, 2);
  // The line just before this win is seat 3's win, yet the discarder is still seat 2.
  EXPECT_EQ(doubleWin[1].from, 2);
  EXPECT_EQ(doubleWin[0].text, "a");
  EXPECT_EQ(doubleWin[1].baseTai, 2);

  EXPECT_EQ(entries[3].scores, std::nullopt);  // a drawn hand has no score record
  EXPECT_TRUE(entries[3].wins.empty());
  // Changes count from the last score record applied, across the drawn hand; the scores
  // need not sum to zero.
  EXPECT_EQ(entries[4].changes, (std::array<std::int64_t, 4>{0, 0, 0, 5}));

  const results::Entry& cut = entries[5];
  EXPECT_TRUE(cut.cutOff);
  EXPECT_EQ(cut.dealer, 3);
  // The first five hands take 9 + 9 + 11 + 7 + 7 = 43 lines.
  EXPECT_EQ(cut.firstLine, 44u);
  // With no end line, the entry ends at the last line of the log.
  EXPECT_EQ(cut.lastLine, 49u);
  EXPECT_EQ(cut.scores, std::nullopt);
}

// A log of several games: each 東風東 header with a run count of 0 after the first hand
// starts a game, and changes count from 0 again there.
TEST(Results, ChangesCountFromTheLastScoresOfTheSameGame) {
  const std::string east(words::kFirstHandWind);
  const auto head = [](const std::string& wind, int run) { return "," + wind + ",0," + std::to_string(run) + ",0"; };
  const std::string south = "\xAB\x6E" + kWind + "\xAA\x46";  // 南風東
  const auto entries = read(lines({head(east, 0), seats(), "score,5,-5,0,0",     // game 1
                                   head(east, 1), seats(), "score,8,-8,0,0",     // a run: same game
                                   head(east, 0), seats(), "score,2,-2,0,0",     // game 2
                                   head(south, 0), seats(), std::string(words::kDrawnHand),
                                   head(east, 0), seats(), std::string(words::kDrawnHand),  // game 3
                                   head(south, 0), seats(), "score,1,-1,0,0"}));
  ASSERT_EQ(entries.size(), 6u);
  const bool starts[] = {true, false, true, false, true, false};
  const std::array<std::int64_t, 4> changes[] = {{5, -5, 0, 0}, {3, -3, 0, 0}, {2, -2, 0, 0},
                                                 {0, 0, 0, 0},  {0, 0, 0, 0},  {1, -1, 0, 0}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].gameStart, starts[i]) << i;
    if (entries[i].changes) {
      EXPECT_EQ(*entries[i].changes, changes[i]) << i;
    }
  }
  EXPECT_FALSE(entries[3].changes);
}

// The reader hands entries on one at a time and keeps none: a sink that stops it, and
// the calls that go on from there, give the entries readResults gives, their changes
// counted from a score record handed on (and let go) long before.
TEST(Results, TheReaderHandsOnEachEntryAndGoesOnWhereItStopped) {
  GameLog g;
  ASSERT_TRUE(g.load(lines({header(0, 0), seats(), "score,5,-5,0,0", header(1, 0), seats(),
                            std::string(words::kDrawnHand), header(2, 0), seats(), std::string(words::kDrawnHand),
                            header(3, 0), seats(), "score,8,-8,0,0", header(0, 1), seats()})));
  const std::vector<results::Entry> whole = results::readResults(g);
  ASSERT_EQ(whole.size(), 5u);  // four hands and the cut-off lines
  results::Reader reader;
  std::vector<results::Entry> streamed;
  for (int call = 0; call < 10 && streamed.size() < whole.size(); ++call) {
    // One entry a call: the sink stops the reading after it.
    EXPECT_EQ(reader.readMore(g,
                              [&](results::Entry& entry) {
                                streamed.push_back(std::move(entry));
                                return false;
                              }),
              1u);
  }
  EXPECT_EQ(reader.readMore(g, [](results::Entry&) { return true; }), 0u);
  ASSERT_EQ(streamed.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(streamed[i].hand, whole[i].hand);
    EXPECT_EQ(streamed[i].cutOff, whole[i].cutOff);
    EXPECT_EQ(streamed[i].ending, whole[i].ending);
    EXPECT_EQ(streamed[i].changes, whole[i].changes) << i;
  }
  EXPECT_EQ(*streamed[3].changes, (std::array<std::int64_t, 4>{3, -3, 0, 0}));
}

TEST(Results, StandingsRankByTheLastScoresAndCountWinsAndDealIns) {
  const auto entries = read(lines({header(0, 0), seats(), act(1, 0, words::kDiscard), act(1, 1, words::kWin),
                                   act(1, 2, words::kWin), kTai + ",1,,1,,a", kTai + ",1,,1,,b", "score,-4,2,2,0",
                                   header(0, 0), seats(), act(1, 3, words::kSelfDrawnWin), kTai + ",1,,3,,c",
                                   "score,-5,1,1,3"}));
  const auto table = results::standings(entries);
  // The final scores are -5, 1, 1 and 3, so seat 3 leads and seat 0 is last. The tied seats stand
  // in seat order.
  const std::int32_t seatsInOrder[] = {3, 1, 2, 0};
  // A tie uses up the ranks it covers, so the seat after two seconds is fourth.
  const std::int32_t ranks[] = {1, 2, 2, 4};  // seats 1 and 2 tie
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i].seat, seatsInOrder[i]) << i;
    EXPECT_EQ(table[i].rank, ranks[i]) << i;
  }
  EXPECT_EQ(table[0].selfDrawn, 1u);
  EXPECT_EQ(table[3].dealtIn, 2u);  // seat 0 gave both wins of the double win
  EXPECT_EQ(table[1].wins, 1u);
}

// The tally the window keeps as a log grows ranks as the standings of the whole list do,
// from the scores a slice starts with until a score record replaces them.
TEST(Results, ATallyTakingEntriesInGivesTheStandingsOfTheListSoFar) {
  const auto entries = read(lines({header(0, 0), seats(), act(1, 0, words::kDiscard), std::string(words::kDrawnHand),
                                   header(0, 1), seats(), act(1, 0, words::kDiscard), act(1, 1, words::kWin),
                                   kTai + ",1,,1,,a", "score,-5,1,1,3"}));
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_FALSE(entries[0].scores);
  const std::array<std::int32_t, 4> start = {7, -7, 0, 0};
  auto fields = [](const std::array<results::Standing, 4>& table) {
    std::vector<std::int64_t> out;
    for (const results::Standing& s : table) out.insert(out.end(), {s.seat, s.rank, s.score, s.wins, s.selfDrawn, s.dealtIn});
    return out;
  };
  results::StandingsTally tally(start);
  for (std::size_t n = 0; n <= entries.size(); ++n) {
    const std::vector<results::Entry> taken(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n));
    tally.addEntries(taken);
    EXPECT_EQ(tally.taken(), n);
    EXPECT_EQ(fields(tally.standings()), fields(results::standings(taken, start))) << n << " entries";
  }
  EXPECT_EQ(tally.standings()[0].seat, 3);  // the score record's best
  EXPECT_EQ(tally.standings()[3].dealtIn, 1u);
  tally.setEntries({entries.front()});
  EXPECT_EQ(fields(tally.standings()), fields(results::standings({entries.front()}, start)));
  EXPECT_EQ(tally.standings()[0].score, 7) << "the start scores, as no score record came yet";
  EXPECT_EQ(tally.standings()[0].seat, 0);
}

// A win on an added kong's tile (robbing the kong) is won from the seat that added it,
// not from the discard before.
TEST(Results, AWinOnAnAddedKongIsWonFromTheKongsSeat) {
  const auto entries = read(lines({header(0, 0), seats(), act(1, 3, words::kDiscard, "2A"),
                                   act(2, 0, words::kAddedKong, "5A"), act(2, 1, words::kWin, "5A"),
                                   kTai + ",1,,1,,a", "score,-1,1,0,0"}));
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].wins.size(), 1u);
  EXPECT_EQ(entries[0].wins[0].winner, 1);
  EXPECT_EQ(entries[0].wins[0].from, 0);
}

// Seats that tie for first place share rank 1, and the next seat is third.
TEST(Results, ATieForFirstPlaceSharesTheFirstRank) {
  const auto entries = read(lines({header(0, 0), seats(), act(1, 0, words::kDiscard), act(1, 1, words::kWin),
                                   kTai + ",1,,1,,a", "score,3,3,-2,-4"}));
  const auto table = results::standings(entries);
  const std::int32_t ranks[] = {1, 1, 3, 4};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(table[i].rank, ranks[i]) << i;
  EXPECT_EQ(table[2].seat, 2);
  EXPECT_EQ(table[3].seat, 3);
}

TEST(Results, TheSummaryTaiAddsTheDealerRunAsTheSummaryLineDoes) {
  const std::string selfDrawn(words::kSelfDrawnWin);
  // What the summary line appends for a run of 2. It is expected only where the total holds extra
  // tai that the scoring text does not already explain.
  const std::string annotation = std::string(words::kDealerRun) + "2" + std::string(words::kPull) + "2";
  // The first name labels a failure; base, total, scoring and run are the inputs, and tai and text
  // the expected result.
  const struct {
    const char* what;
    std::int32_t base, total;
    std::string scoring;
    std::int32_t run;
    std::int64_t tai;
    std::string text;
  } cases[] = {
      {"base equals total", 3, 3, "x", 2, 3, "x"},
      {"total above base on a discard", 3, 5, "x", 2, 5, "x" + annotation},
      {"total above base without a run", 3, 5, "x", 0, 5, "x"},
      {"self-drawn with extra", 2, 8, selfDrawn, 2, 4, selfDrawn + annotation},
      {"self-drawn naming the dealer", 2, 8, selfDrawn + std::string(words::kDealer), 2, 2,
       selfDrawn + std::string(words::kDealer)},
      {"self-drawn without extra", 2, 6, selfDrawn, 2, 2, selfDrawn},
  };
  // On a discard win the shown tai is the total. The self-drawn rows fit a total of three times
  // the base plus any extra: 8 - 3 × 2 = 2, shown as 2 + 2 = 4, while 6 leaves nothing over and
  // shows 2. A text naming the dealer keeps the base of 2.
  for (const auto& c : cases) {
    const scoring::SummaryTai shown = scoring::summaryTai(c.base, c.total, c.scoring, c.run);
    EXPECT_EQ(shown.tai, c.tai) << c.what;
    EXPECT_EQ(shown.text, c.text) << c.what;
  }
}

// Two wins but one tai record, whose base is not a number. The record goes to the first win, and
// the second is left without one.
TEST(Results, UnreadableTaiNumbersAndMissingTaiRecordsGiveNone) {
  const auto entries = read(lines({header(0, 0), seats(), act(1, 0, words::kDiscard), act(1, 1, words::kWin),
                                   act(1, 2, words::kWin), kTai + ",x,,2,,t", "score,0,0,0,0"}));
  ASSERT_EQ(entries.size(), 1u);
  const auto& wins = entries[0].wins;
  ASSERT_EQ(wins.size(), 2u);
  EXPECT_TRUE(wins[0].hasTaiRecord);
  EXPECT_EQ(wins[0].baseTai, std::nullopt);
  // The two numbers are read separately, so an unreadable base does not lose the total.
  EXPECT_EQ(wins[0].totalTai, 2);
  EXPECT_EQ(wins[0].tai, std::nullopt);  // the summary line is not printed for it
  EXPECT_FALSE(wins[1].hasTaiRecord);
  EXPECT_EQ(wins[1].summaryText, std::nullopt);
}

}  // namespace
