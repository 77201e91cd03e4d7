// In-process figures for the engine: loading, replaying, jumps, and one frame of a full
// table on the offscreen OpenGL context. The log is named by MAHJONG_BENCH_LOG (the
// bench/run script makes a large one); without it the bundled sample game is used.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "player/player.h"
#include "draw/canvas.h"
#include "gl/gl_canvas.h"
#include "gl/offscreen.h"
#include "draw/table_view.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

std::string logPath() {
  const char* path = std::getenv("MAHJONG_BENCH_LOG");
  return path && *path ? path : "test2.csv";
}

std::unique_ptr<Subject> load() {
  auto subject = std::make_unique<Subject>(logPath(), [](const std::string&) {});
  subject->setSummaryStream(text::nullStream());
  return subject;
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    auto subject = load();
    benchmark::DoNotOptimize(subject->roundCount);
  }
  state.counters["lines"] = static_cast<double>(load()->logs.totalLines());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_ReplayToTheEnd(benchmark::State& state) {
  std::uint64_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto subject = load();
    state.ResumeTiming();
    while (subject->run()) ++records;
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayToTheEnd)->Unit(benchmark::kMillisecond);

// The hand with the most turn groups, and its last turn.
std::pair<std::uint32_t, std::uint32_t> longestHand(const Subject& subject) {
  std::uint32_t best = 0, turns = 0;
  for (std::uint32_t h = 0; h < subject.roundCount; ++h) {
    if (subject.logs.turnGroupCount(h) > turns) {
      turns = subject.logs.turnGroupCount(h);
      best = h;
    }
  }
  return {best, turns > 0 ? turns - 1 : 0};
}

void BM_TurnJumpToTheLastTurnOfTheLongestHand(benchmark::State& state) {
  auto subject = load();
  const auto [hand, lastTurn] = longestHand(*subject);
  subject->setRound(hand);
  for (auto _ : state) subject->setTurn(lastTurn);
}
BENCHMARK(BM_TurnJumpToTheLastTurnOfTheLongestHand)->Unit(benchmark::kMicrosecond);

void BM_HandJumpToTheLastHand(benchmark::State& state) {
  auto subject = load();
  const std::uint32_t last = subject->roundCount > 0 ? subject->roundCount - 1 : 0;
  for (auto _ : state) subject->setRound(last);
}
BENCHMARK(BM_HandJumpToTheLastHand)->Unit(benchmark::kMicrosecond);

// A full table: four 16-tile hands, melds, bonus tiles and three rows of discards each.
void BM_FrameOfAFullTable(benchmark::State& state) {
  std::string error;
  auto context = OffscreenContext::create(584, 563, error);
  if (!context) {
    state.SkipWithError(("no OpenGL: " + error).c_str());
    return;
  }
  TextureApp::initTextures();
  Subject subject("bench", "");
  for (std::size_t s = 0; s < 4; ++s) {
    Player& p = *subject.players[s];
    p.position = static_cast<std::int32_t>(s);
    p.wind = static_cast<std::int32_t>(s);
    p.init("0A 1A 2A 3A 4A 5A 6A 7A 8A 0B 1B 2B 3B 4B 5B 6B", "0 1 2");
    p.setDoor("0 22", "9", "30", "27");
    Player::DiscardRef latest;
    for (int i = 0; i < 27; ++i) p.discardTile(tiles::kCodes[static_cast<std::size_t>(i)], latest);
  }
  GlCanvas canvas;
  ScopedCanvas scope(canvas);
  for (auto _ : state) {
    beginFrame(canvas);
    drawTable(subject, TableView{}, CueFacts{}, TextureApp::pictures());
    glFinish();
  }
}
BENCHMARK(BM_FrameOfAFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
