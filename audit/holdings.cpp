#include "audit/holdings.h"

#include <algorithm>
#include <iterator>

#include "analysis/waits.h"
#include "audit/record_cursor.h"
#include "tiles/text.h"
#include "tiles/tile.h"

namespace audit {

namespace {

// Into `out`, whose room is used again.
void sortedNumbers(std::string_view listText, int low, int high, std::vector<int>& out) {
  out.clear();
  std::size_t n = 0;
  text::forEachWord(listText, [&](std::string_view piece) {
    if (++n > kMaxEntries) return;
    auto v = text::parseDecimal(piece);
    if (v && *v >= low && *v <= high) out.push_back(*v);
  });
  std::sort(out.begin(), out.end());
}

}  // namespace

std::string codeOf(int tile) {
  return tile >= 0 && tile < kKinds ? std::string(tiles::kCodes[static_cast<std::size_t>(tile)]) : std::string("?");
}

std::optional<std::array<int, 3>> chowTiles(int code) {
  if (code < 0 || code >= 63) return std::nullopt;
  const int suit = code / 21, low = (code % 21) / 3;
  return std::array<int, 3>{suit * 9 + low, suit * 9 + low + 1, suit * 9 + low + 2};
}

void readHoldings(const Record& r, Holdings& h) {
  h.hand = {};
  h.handSize = 0;
  h.bonus.clear();
  std::size_t n = 0;
  text::forEachWord(r.field(4), [&](std::string_view code) {
    if (++n > kMaxEntries) return;
    const int t = tileIndex(code);
    ++h.handSize;
    if (t != kNoTile) ++h.hand[static_cast<std::size_t>(t)];
  });
  sortedNumbers(r.field(5), 0, 125, h.melds[0]);
  for (std::size_t i = 1; i < 4; ++i) sortedNumbers(r.field(5 + i), 0, kKinds - 1, h.melds[i]);
  n = 0;
  text::forEachWord(r.field(9), [&](std::string_view rank) {
    if (++n > kMaxEntries) return;
    if (rank.size() == 1 && rank[0] >= '0' && rank[0] <= '7') h.bonus.push_back(kFirstBonus + (rank[0] - '0'));
  });
  std::sort(h.bonus.begin(), h.bonus.end());
  // What the seat shows, counted once here rather than at every record's sight check.
  h.seen = h.hand;
  for (int code : h.melds[0]) {
    if (auto run = chowTiles(code))
      for (int t : *run) ++h.seen[static_cast<std::size_t>(t)];
  }
  for (int t : h.melds[1]) h.seen[static_cast<std::size_t>(t)] += h.keptPong(t) ? 0 : 3;
  for (int t : h.melds[2]) h.seen[static_cast<std::size_t>(t)] += 4;
  for (int t : h.melds[3]) h.seen[static_cast<std::size_t>(t)] += 4;
  for (int t : h.bonus) ++h.seen[static_cast<std::size_t>(t)];
}

Holdings readHoldings(const Record& r) {
  Holdings h;
  readHoldings(r, h);
  return h;
}

std::optional<std::vector<int>> gained(const std::vector<int>& before, const std::vector<int>& after) {
  std::vector<int> added, dropped;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(dropped));
  if (!dropped.empty()) return std::nullopt;
  return added;
}

std::string describeDifference(const Counts& expected, const Counts& actual) {
  std::string missing, extra;
  for (int t = 0; t < kKinds; ++t) {
    const int d = actual[static_cast<std::size_t>(t)] - expected[static_cast<std::size_t>(t)];
    // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an
    // overlapping copy (a false -Wrestrict).
    for (int i = 0; i < -d; ++i) {
      if (!missing.empty()) missing += ' ';
      missing += codeOf(t);
    }
    for (int i = 0; i < d; ++i) {
      if (!extra.empty()) extra += ' ';
      extra += codeOf(t);
    }
  }
  std::string out;
  if (!missing.empty()) out += "lacks " + missing;
  if (!extra.empty()) out += std::string(out.empty() ? "" : " and ") + "holds " + extra + " too many";
  return out;
}

bool completesWith(const Counts& hand, int winning) {
  if (winning < 0 || winning >= kKinds || hand[static_cast<std::size_t>(winning)] == 0) return false;
  Counts before = hand;
  --before[static_cast<std::size_t>(winning)];
  const std::vector<std::size_t> kinds = analysis::waits(before);
  return std::find(kinds.begin(), kinds.end(), static_cast<std::size_t>(winning)) != kinds.end();
}

}  // namespace audit
