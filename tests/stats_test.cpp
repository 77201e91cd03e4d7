// The stats room: intervals and comparisons against values worked out by hand (with
// 30-digit arithmetic), the figures of small logs, and partials that read back exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/game_log.h"
#include "results/results.h"
#include "stats/stats.h"
#include "tiles/words.h"

namespace {

constexpr double kClose = 1e-13;

void expectNear(const std::optional<double>& actual, std::optional<double> expected, const char* what) {
  ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
  if (expected) {
    EXPECT_NEAR(*actual, *expected, kClose) << what;
  }
}

TEST(StatsIntervals, WilsonScoreIntervalsMatchHandWorkedValues) {
  const struct {
    std::uint64_t k, n;
    std::optional<double> low, high;
  } cases[] = {
      {0, 0, std::nullopt, std::nullopt},  // no denominator: no rate
      {0, 10, 0.0, 0.2775327998628892},
      {1, 10, 0.017876213095072907, 0.40415002679523846},
      {5, 10, 0.236593090512564, 0.763406909487436},
      {10, 10, 0.7224672001371108, 1.0},
      {2, 8, 0.071479212752109018, 0.59072456968983109},
  };
  for (const auto& c : cases) {
    const stats::Estimate e = stats::rate(c.k, c.n);
    const std::string what = std::to_string(c.k) + " of " + std::to_string(c.n);
    EXPECT_EQ(e.n, c.n) << what;
    if (c.n == 0) {
      EXPECT_FALSE(e.value) << what;
    } else {
      EXPECT_EQ(e.value, static_cast<double>(c.k) / static_cast<double>(c.n)) << what;
    }
    expectNear(e.low, c.low, what.c_str());
    expectNear(e.high, c.high, what.c_str());
  }
  // The ends are exact, not a rounding away from them.
  EXPECT_EQ(stats::rate(0, 7).low, 0.0);
  EXPECT_EQ(stats::rate(7, 7).high, 1.0);
}

TEST(StatsIntervals, MeansHaveNormalIntervalsFromTheSampleVariance) {
  const auto moments = [](std::initializer_list<std::int64_t> values) {
    stats::Moments m;
    for (const std::int64_t v : values) m.add(v);
    return m;
  };
  // 2 and 6: mean 4, s = √8, s/√n = 2.
  const stats::Estimate two = stats::mean(moments({2, 6}));
  EXPECT_EQ(two.value, 4.0);
  expectNear(two.low, 0.080072030919892, "2, 6");
  expectNear(two.high, 7.919927969080108, "2, 6");
  // One value: a mean, but no interval; none: no mean.
  const stats::Estimate one = stats::mean(moments({-3}));
  EXPECT_EQ(one.value, -3.0);
  EXPECT_FALSE(one.low);
  EXPECT_FALSE(one.high);
  EXPECT_FALSE(stats::mean(moments({})).value);
  // Equal values: a zero-width interval, never a variance below 0.
  const stats::Estimate same = stats::mean(moments({5, 5, 5}));
  EXPECT_EQ(same.low, 5.0);
  EXPECT_EQ(same.high, 5.0);
  // Large values stay exact in the sums.
  const stats::Estimate big = stats::mean(moments({4000000000, -4000000000}));
  EXPECT_EQ(big.value, 0.0);
  expectNear(big.high, 1.959963984540054 * 4000000000.0, "large");
}

TEST(StatsIntervals, ComparisonsMatchHandWorkedValues) {
  // 2 of 8 against 2 of 4.
  const stats::Difference rates = stats::compareRates(2, 8, 2, 4);
  EXPECT_EQ(rates.difference, -0.25);
  expectNear(rates.low, -0.82456537261081212, "rates");
  expectNear(rates.high, 0.32456537261081212, "rates");
  expectNear(rates.p, 0.38647623077123266, "rates");
  // No spread on either side: no interval, no p.
  const stats::Difference none = stats::compareRates(0, 5, 0, 9);
  EXPECT_EQ(none.difference, 0.0);
  EXPECT_FALSE(none.low);
  EXPECT_FALSE(none.p);
  EXPECT_FALSE(stats::compareRates(1, 0, 1, 3).difference);

  // Means 0.25 (variance 316/56, n 8) against 1.25 (variance 59/12, n 4).
  stats::Moments a, b;
  for (const std::int64_t v : {-1, -1, 0, 5, -3, 0, 0, 2}) a.add(v);
  for (const std::int64_t v : {2, 4, 0, -1}) b.add(v);
  const stats::Difference means = stats::compareMeans(a, b);
  EXPECT_EQ(means.difference, -1.0);
  expectNear(means.low, -3.7260582444140917, "means");
  expectNear(means.high, 1.7260582444140917, "means");
  expectNear(means.p, 0.4721571691891612, "means");
  stats::Moments single;
  single.add(3);
  EXPECT_FALSE(stats::compareMeans(a, single).p);  // one value has no variance
}

TEST(StatsOutput, NumbersAreTheShortestTextThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {0.25, "0.25"}, {4, "4"},
               {-0.0, "0"},  {1e-20, "1e-20"},                {-2.5, "-2.5"}};
  for (const auto& c : cases) EXPECT_EQ(stats::number(c.value), c.text) << c.text;
}

// A log of two games: a double win, a self-drawn win, a drawn hand with a dealer run, a
// win without a tai record, a tai record whose total is no number, ready records.
std::vector<results::Entry> twoGames() {
  const std::string east(words::kFirstHandWind);
  const std::string south = "\xAA\x46" + std::string(words::kWind) + "\xAB\x6E";
  const auto head = [](const std::string& wind, int dealer, int run) {
    return "," + wind + "," + std::to_string(dealer) + "," + std::to_string(run) + ",0\n";
  };
  std::string seats;
  for (int s = 0; s < 4; ++s) (seats += ',') += std::to_string(s) + ",,,1A,,,,,\n";
  const auto act = [](int turn, int seat, std::string_view word) {
    return std::to_string(turn) + "," + std::to_string(seat) + "," + std::string(word) + ",1A,1A,,,,,\n";
  };
  const std::string tai(words::kTai);
  const std::string log =
      head(east, 0, 0) + seats + act(1, 0, words::kReady) + act(1, 1, words::kDiscard) + act(2, 2, words::kWin) +
      act(2, 3, words::kWin) + tai + ",2,2,4,1,x\n" + tai + ",1,3,2,1,y\n" + "score,-1,-6,4,3\n" +  //
      head(south, 1, 0) + seats + act(1, 1, words::kSelfDrawnWin) + tai + ",1,1,3,,z\n" + "score,-2,-3,3,2\n" +
      head(south, 1, 1) + seats + act(1, 2, words::kReady) + act(1, 2, words::kReady) +
      std::string(words::kDrawnHand) + "\n" +  //
      head(east, 2, 0) + seats + act(1, 3, words::kDiscard) + act(2, 0, words::kWin) + "score,5,0,0,-5\n" +
      head(south, 3, 0) + seats + act(1, 0, words::kDiscard) + act(2, 1, words::kWin) + tai + ",3,1,x,0,z\n" +
      "score,2,3,0,-5\n";
  GameLog game;
  EXPECT_TRUE(game.load(log));
  return results::readResults(game);
}

TEST(StatsFigures, EveryFigureOfTwoGamesInOneLog) {
  stats::Sums sums;
  stats::addLog(sums, twoGames());
  EXPECT_EQ(sums.files, 1u);
  EXPECT_EQ(sums.games, 2u);
  EXPECT_EQ(sums.hands, 5u);
  EXPECT_EQ(sums.drawn, 1u);
  const struct {
    std::uint64_t wins, selfDrawn, wonHands, dealIns, ready, dealerHands, dealerRepeats, taiN;
    std::int64_t taiSum, scoreSum, scoreSquares;
    std::array<std::uint64_t, 4> placements;
  } seats[] = {
      // Game 1 ends -2,-3,3,2; game 2 ends 2,3,0,-5 (changes from 0 again at its start).
      {1, 0, 1, 1, 1, 1, 0, 0, 0, -1 - 1 + 5 - 3, 1 + 1 + 25 + 9, {0, 1, 1, 0}},
      {1, 1, 2, 1, 0, 2, 1, 1, 3, -6 + 3 + 3, 36 + 9 + 9, {1, 0, 0, 1}},
      {1, 0, 1, 0, 1, 1, 0, 1, 4, 4 - 1, 16 + 1, {1, 0, 1, 0}},
      {1, 0, 1, 1, 0, 1, 0, 1, 2, 3 - 1 - 5, 9 + 1 + 25, {0, 1, 0, 1}},
  };
  for (std::size_t s = 0; s < 4; ++s) {
    const stats::SeatSums& got = sums.seats[s];
    EXPECT_EQ(got.wins, seats[s].wins) << s;
    EXPECT_EQ(got.selfDrawn, seats[s].selfDrawn) << s;
    EXPECT_EQ(got.wonHands, seats[s].wonHands) << s;
    EXPECT_EQ(got.dealIns, seats[s].dealIns) << s;  // the double win off seat 1 counts once
    EXPECT_EQ(got.ready, seats[s].ready) << s;      // two ready records, one hand
    EXPECT_EQ(got.dealerHands, seats[s].dealerHands) << s;
    EXPECT_EQ(got.dealerRepeats, seats[s].dealerRepeats) << s;
    EXPECT_EQ(got.tai.n, seats[s].taiN) << s;
    EXPECT_TRUE(got.tai.sum == seats[s].taiSum) << s;
    EXPECT_EQ(got.score.n, 5u) << s;  // every hand, 0 for the drawn one
    EXPECT_TRUE(got.score.sum == seats[s].scoreSum) << s;
    EXPECT_TRUE(got.score.squares == seats[s].scoreSquares) << s;
    EXPECT_EQ(got.placements, seats[s].placements) << s;
  }
  // The window counts the hands its list shows: the first two make one game, cut there.
  stats::Sums shown;
  stats::addLog(shown, twoGames(), 2);
  EXPECT_EQ(shown.hands, 2u);
  EXPECT_EQ(shown.games, 1u);
  EXPECT_EQ(shown.seats[2].placements, (std::array<std::uint64_t, 4>{1, 0, 0, 0}));
}

// The window's count of the hands shown, moved on a hand at a time, back and far: the
// same sums as counting those hands afresh, across checkpoints and games cut short.
TEST(StatsFigures, ACountKeptFromStepToStepEqualsAFreshCount) {
  const std::vector<results::Entry> game = twoGames();
  std::vector<results::Entry> entries;
  for (int i = 0; i < 700; ++i) entries.insert(entries.end(), game.begin(), game.end());  // 3,500 hands
  entries.push_back(game.front());
  entries.back().cutOff = true;  // the hand being read: no hand
  stats::LogCounter counter;
  const std::size_t moves[] = {0, 1, 2, 3, 4, 5, 6, 1023, 1024, 1025, 2049, 1030, 1024, 1023, 0, 3, 3499, 3500, 3501,
                               SIZE_MAX, 2, 2048, 2047, 2049};
  for (const std::size_t hands : moves) {
    stats::Sums fresh;
    stats::addLog(fresh, entries, hands);
    EXPECT_EQ(counter.countTo(entries, hands), fresh) << hands;
  }
  // Forward a few hands at a time over the first thousands.
  counter.reset();
  for (std::size_t hands = 0; hands <= 2100; hands += 7) {
    stats::Sums fresh;
    stats::addLog(fresh, entries, hands);
    ASSERT_EQ(counter.countTo(entries, hands), fresh) << hands;
  }
}

TEST(StatsPartials, ReadBackToTheSameSumsAndRefuseWhatIsNotOne) {
  stats::Sums sums;
  stats::addLog(sums, twoGames());
  stats::addLog(sums, twoGames());
  stats::Sums back;
  std::string problem;
  ASSERT_TRUE(stats::readPartial(stats::partial(sums), back, problem)) << problem;
  EXPECT_EQ(back, sums);
  // Two partials one after another add up.
  stats::Sums twice;
  ASSERT_TRUE(stats::readPartial(stats::partial(sums) + stats::partial(sums), twice, problem)) << problem;
  stats::Sums expected = sums;
  stats::add(expected, sums);
  EXPECT_EQ(twice, expected);

  const std::string good = stats::partial(sums);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string text;
  } bad[] = {
      {"empty", ""},
      {"not JSON", "files 3"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"another kind of JSON", "[1,2]"},
      {"a later version", replaced("\"version\":1", "\"version\":2")},
      {"a missing field", replaced("\"ready\":", "\"readiness\":")},
      {"a negative count", replaced("\"hands\":10", "\"hands\":-10")},
      {"placements that are not the games", replaced("\"placements\":[", "\"placements\":[1")},
      {"a fraction", replaced("\"drawn\":2", "\"drawn\":2.5")},
      {"a second partial that is bad", good + "{}"},
  };
  for (const auto& c : bad) {
    stats::Sums untouched;
    std::string why;
    EXPECT_FALSE(stats::readPartial(c.text, untouched, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(untouched, stats::Sums{}) << c.what;
  }
}

}  // namespace
