#include "analysis/waits.h"

#include "tiles/tiles.h"

namespace analysis {
namespace {

constexpr std::size_t kPlayingKinds = tiles::kPlayingKinds;
// Kinds below this index belong to the three suits of nine, where runs are made.
constexpr std::size_t kSuitedKinds = 27;

using Counts = std::array<int, kPlayingKinds>;

// Whether the tiles split wholly into sets (pongs and runs). At the lowest kind left,
// c tiles need c mod 3 runs starting there (three equal runs are three pongs as well),
// the rest pongs, so one pass from the lowest kind decides it.
bool allSets(Counts counts) {
  for (std::size_t i = 0; i < kPlayingKinds; ++i) {
    const int runs = counts[i] % 3;
    if (runs == 0) continue;
    const bool runFits = i < kSuitedKinds && i % 9 <= 6;
    if (!runFits || counts[i + 1] < runs || counts[i + 2] < runs) return false;
    counts[i + 1] -= runs;
    counts[i + 2] -= runs;
  }
  return true;
}

// Whether the tiles are some sets and one pair.
bool complete(const Counts& counts) {
  for (std::size_t pair = 0; pair < kPlayingKinds; ++pair) {
    if (counts[pair] < 2) continue;
    Counts rest = counts;
    rest[pair] -= 2;
    if (allSets(rest)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::size_t> waits(const std::array<int, 42>& concealed) {
  static_assert(tiles::kTileCount == 42);
  std::vector<std::size_t> found;
  long long size = 0;
  for (std::size_t i = 0; i < concealed.size(); ++i) {
    if (concealed[i] < 0) return found;
    if (i >= kPlayingKinds && concealed[i] > 0) return found;  // a bonus tile in the hand
    size += concealed[i];
  }
  if (size % 3 != 1) return found;
  Counts counts{};
  for (std::size_t i = 0; i < kPlayingKinds; ++i) counts[i] = concealed[i];
  for (std::size_t kind = 0; kind < kPlayingKinds; ++kind) {
    if (counts[kind] >= 4) continue;
    ++counts[kind];
    if (complete(counts)) found.push_back(kind);
    --counts[kind];
  }
  return found;
}

}  // namespace analysis
