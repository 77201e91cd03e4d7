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

// The playing kinds of `concealed` into `counts`; false when it waits on nothing (a
// negative count, a bonus tile, a size that is not 3k + 1).
bool readConcealed(const std::array<int, 42>& concealed, Counts& counts) {
  long long size = 0;
  for (std::size_t i = 0; i < concealed.size(); ++i) {
    if (concealed[i] < 0) return false;
    if (i >= kPlayingKinds && concealed[i] > 0) return false;  // a bonus tile in the hand
    size += concealed[i];
  }
  if (size % 3 != 1) return false;
  for (std::size_t i = 0; i < kPlayingKinds; ++i) counts[i] = concealed[i];
  return true;
}

// Whether one more tile of `kind` completes `counts` (left as it was).
bool completedBy(Counts& counts, std::size_t kind) {
  if (counts[kind] >= 4) return false;
  ++counts[kind];
  const bool done = complete(counts);
  --counts[kind];
  return done;
}

}  // namespace

std::vector<std::size_t> waits(const std::array<int, 42>& concealed) {
  static_assert(tiles::kTileCount == 42);
  std::vector<std::size_t> found;
  Counts counts{};
  if (!readConcealed(concealed, counts)) return found;
  for (std::size_t kind = 0; kind < kPlayingKinds; ++kind) {
    if (completedBy(counts, kind)) found.push_back(kind);
  }
  return found;
}

bool waitsOn(const std::array<int, 42>& concealed, std::size_t kind) {
  Counts counts{};
  return kind < kPlayingKinds && readConcealed(concealed, counts) && completedBy(counts, kind);
}

}  // namespace analysis
