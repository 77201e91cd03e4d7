// Figures for the review of decisions: whole decisions a second on simulated games (every
// option with its shanten and accepted kinds, the goal being at least 20,000 on one
// core), and the time of one shanten evaluation on random hands.
//
// The games are simulated in memory (MAHJONG_BENCH_GAMES of them, 40 by default), or the
// log named by MAHJONG_BENCH_LOG is read.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "replay/game_log.h"
#include "review/decisions.h"
#include "review/shanten.h"
#include "tools/simulate/game.h"

namespace {

GameLog& benchLog() {
  static GameLog log = [] {
    GameLog loaded;
    const char* path = std::getenv("MAHJONG_BENCH_LOG");
    if (path && *path) {
      loaded.loadFile(path);
      return loaded;
    }
    const char* games = std::getenv("MAHJONG_BENCH_GAMES");
    const int count = games && *games ? std::atoi(games) : 40;
    std::string bytes;
    for (int g = 0; g < count; ++g) {
      simulate::GameOptions options;
      options.seed = static_cast<std::uint64_t>(g) + 1;
      bytes += simulate::playGame(options);
    }
    loaded.load(bytes);
    return loaded;
  }();
  return log;
}

// Every decision of the log, reviewed start to end with one reviewer (its tables warm
// after the first pass, as they are after the first few hands of any long log).
void BM_ReviewDecisions(benchmark::State& state) {
  const GameLog& log = benchLog();
  review::Reviewer reviewer;
  std::uint64_t decisions = 0;
  for (auto _ : state) {
    for (std::uint32_t h = 0; h < log.handCount(); ++h) {
      reviewer.reviewHand(log, h, [&](const review::Decision& d) {
        benchmark::DoNotOptimize(d.best);
        ++decisions;
      });
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(decisions));
  state.counters["decisions_per_second"] =
      benchmark::Counter(static_cast<double>(decisions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReviewDecisions)->Unit(benchmark::kMillisecond);

// The same from a cold start: a new reviewer (empty tables) for each pass.
void BM_ReviewDecisionsColdTables(benchmark::State& state) {
  const GameLog& log = benchLog();
  std::uint64_t decisions = 0;
  for (auto _ : state) {
    review::Reviewer reviewer;
    for (std::uint32_t h = 0; h < log.handCount(); ++h) {
      reviewer.reviewHand(log, h, [&](const review::Decision&) { ++decisions; });
    }
  }
  state.counters["decisions_per_second"] =
      benchmark::Counter(static_cast<double>(decisions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReviewDecisionsColdTables)->Unit(benchmark::kMillisecond);

// Hands of 17 - 3m tiles drawn uniformly from the 136 playing tiles (m = state.range(0)
// melds, which take no tiles here and limit nothing).
std::vector<review::Counts> randomHands(int melds, std::size_t count) {
  std::mt19937_64 random(2027);
  std::vector<int> wall;
  for (int k = 0; k < 34; ++k)
    for (int n = 0; n < 4; ++n) wall.push_back(k);
  std::vector<review::Counts> hands(count);
  for (review::Counts& hand : hands) {
    hand.fill(0);
    for (int i = 0; i < 17 - 3 * melds; ++i) {
      std::uniform_int_distribution<std::size_t> pick(static_cast<std::size_t>(i), wall.size() - 1);
      std::swap(wall[static_cast<std::size_t>(i)], wall[pick(random)]);
      ++hand[static_cast<std::size_t>(wall[static_cast<std::size_t>(i)])];
    }
  }
  return hands;
}

// One whole evaluation (shanten and accepted kinds) per hand, the group tables warm.
void BM_ShantenOfRandomHand(benchmark::State& state) {
  const int melds = static_cast<int>(state.range(0));
  const std::vector<review::Counts> hands = randomHands(melds, 1 << 16);
  review::Counts limits;
  limits.fill(4);
  review::ShantenCalculator calculator;
  for (const review::Counts& h : hands) benchmark::DoNotOptimize(calculator.evaluate(h, limits, 5 - melds));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calculator.evaluate(hands[i], limits, 5 - melds));
    i = (i + 1) & (hands.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShantenOfRandomHand)->DenseRange(0, 4)->Unit(benchmark::kNanosecond);

// The same with nothing kept: every evaluation computes its four group tables afresh.
void BM_ShantenOfRandomHandNothingKept(benchmark::State& state) {
  const std::vector<review::Counts> hands = randomHands(0, 1 << 12);
  std::size_t i = 0;
  for (auto _ : state) {
    const review::Counts& h = hands[i];
    for (int g = 0; g < review::ShantenCalculator::kGroups; ++g) {
      int counts[9];
      int limits[9];
      const std::size_t start = review::ShantenCalculator::groupStart(g);
      for (std::size_t k = 0; k < review::ShantenCalculator::groupSize(g); ++k) {
        counts[k] = h[start + k];
        limits[k] = 4;
      }
      benchmark::DoNotOptimize(review::computeGroup(counts, limits, review::ShantenCalculator::groupSize(g), g < 3));
    }
    i = (i + 1) & (hands.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShantenOfRandomHandNothingKept)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
