/*
 * Finds how few tiles a hand lacks for a given number of sets and one pair, and which kinds would
 * bring it closer. The kinds fall into four groups that no set crosses: computeGroup solves one
 * group for each count of sets and pair, and group keeps the solved tables for reuse. single turns
 * a table's bits into hand-wide kinds, join adds up two parts, and finish matches the last group
 * with the rest for the exact target. Throughout, the least lacking wins and ties merge their
 * missing kinds. One hand must use the same `sets` in its joins and its finish.
 */
#include "review/shanten.h"

#include <algorithm>
#include <cassert>

namespace review {
namespace {

constexpr std::uint8_t kNo = ShantenCalculator::kImpossible;
constexpr int kSlots = (kMostSets + 1) * 2;
// Three sets with the pair is slot 7, three sets without it slot 6.
constexpr int slot(int sets, int pairs) { return sets * 2 + pairs; }

// Partial configurations of a group, kind by kind from its lowest: the runs that began at
// the two kinds before (they still need this kind, and the one before also the next), the
// sets begun so far and whether the pair is placed.
struct Partial {
  // Tiles still to be added; kNo means no configuration reaches this state.
  std::uint8_t lacking = kNo;
  std::uint16_t missing = 0;
};
using Layer = std::array<std::array<std::array<Partial, kSlots>, 5>, 5>;  // [runs from i-1][runs from i-2][slot]

// On a tie the kinds are united, since a tile that helps either of two equally near configurations
// brings the hand closer.
void keepLeast(Partial& at, int lacking, std::uint16_t missing) {
  if (lacking < at.lacking) {
    at.lacking = static_cast<std::uint8_t>(lacking);
    at.missing = missing;
  } else if (lacking == at.lacking) {
    at.missing |= missing;
  }
}

}  // namespace

ShantenCalculator::GroupTable computeGroup(const int* counts, const int* limits, std::size_t size, bool runs) {
  Layer layer;
  for (auto& a : layer)
    for (auto& b : a) b.fill(Partial{});
  layer[0][0][slot(0, 0)] = Partial{0, 0};
  for (std::size_t i = 0; i < size; ++i) {
    Layer next;
    for (auto& a : next)
      for (auto& b : a) b.fill(Partial{});
    const int limit = std::clamp(limits[i], 0, 4);
    // Copies held above the limit are dropped, so a configuration cannot count on tiles the limit
    // rules out.
    const int held = std::min(std::max(counts[i], 0), limit);
    // A run must end inside the group: with nine kinds the last one starts at i = 6. This also
    // leaves no run open after the last kind.
    const bool runStarts = runs && i + 2 < size;
    for (int r1 = 0; r1 <= 4; ++r1) {
      for (int r2 = 0; r1 + r2 <= limit && r2 <= 4; ++r2) {
        for (int s = 0; s <= kMostSets; ++s) {
          for (int p = 0; p <= 1; ++p) {
            const Partial& from = layer[static_cast<std::size_t>(r1)][static_cast<std::size_t>(r2)][static_cast<std::size_t>(slot(s, p))];
            if (from.lacking == kNo) continue;
            const int carried = r1 + r2;
            for (int pong = 0; pong <= 1; ++pong) {
              for (int pair = 0; pair <= 1 - p; ++pair) {
                for (int r = 0; r <= (runStarts ? 4 : 0); ++r) {
                  // Both loops over runs may stop at the limit because use grows with r. A pong
                  // with the pair needs five copies, so the limit of four excludes it.
                  const int use = carried + r + 3 * pong + 2 * pair;
                  if (use > limit) break;
                  const int sets = s + r + pong;
                  if (sets > kMostSets) break;
                  // Spare tiles cost nothing. With 2 held and a limit of 4, one carried run and a
                  // pong use 4 and lack 2.
                  const int lack = use > held ? use - held : 0;
                  const std::uint16_t bit = use > held ? static_cast<std::uint16_t>(1u << i) : 0;
                  // Runs from the kind before move to the second index; those from two kinds
                  // before are completed here and drop out.
                  keepLeast(next[static_cast<std::size_t>(r)][static_cast<std::size_t>(r1)][static_cast<std::size_t>(slot(sets, p + pair))],
                            from.lacking + lack, static_cast<std::uint16_t>(from.missing | bit));
                }
              }
            }
          }
        }
      }
    }
    layer = next;
  }
  ShantenCalculator::GroupTable table{};
  for (int k = 0; k < kSlots; ++k) {
    const Partial& end = layer[0][0][static_cast<std::size_t>(k)];
    table.lacking[static_cast<std::size_t>(k)] = end.lacking;
    table.missing[static_cast<std::size_t>(k)] = end.lacking == kNo ? 0 : end.missing;
  }
  return table;
}

const ShantenCalculator::GroupTable& ShantenCalculator::group(int g, const Counts& hand, const Counts& limits) {
  const std::size_t start = groupStart(g);
  const std::size_t size = groupSize(g);
  // Each kind as (held, limit) with held <= limit: 15 pairs, a base-15 digit.
  std::uint64_t key = static_cast<std::uint64_t>(g);
  int counts[9];
  int caps[9];
  for (std::size_t i = 0; i < size; ++i) {
    const int limit = std::clamp(limits[start + i], 0, 4);
    const int held = std::min(std::max(hand[start + i], 0), limit);
    counts[i] = held;
    caps[i] = limit;
    // The held values of a limit start at limit * (limit + 1) / 2: limit 4 with 2 held gives 10 +
    // 2 = 12.
    key = key * 15 + static_cast<std::uint64_t>(limit * (limit + 1) / 2 + held);
  }
  const auto found = tables_.find(key);
  if (found != tables_.end()) return found->second;
  // Clearing ends every reference handed out earlier, so a caller must finish with or copy one
  // table before asking for the next.
  if (tables_.size() >= kMostKept) tables_.clear();
  return tables_.emplace(key, computeGroup(counts, caps, size, g < 3)).first->second;
}

ShantenCalculator::Joined ShantenCalculator::single(const GroupTable& table, int g) {
  Joined out{};
  const std::size_t shift = groupStart(g);
  for (int k = 0; k < kSlots; ++k) {
    out.lacking[static_cast<std::size_t>(k)] = table.lacking[static_cast<std::size_t>(k)];
    out.missing[static_cast<std::size_t>(k)] = static_cast<KindSet>(table.missing[static_cast<std::size_t>(k)]) << shift;
  }
  return out;
}

// Tries each split of sets and pair between the two parts, keeping totals within `sets` and one
// pair. Neither the order nor the grouping of joins changes the result, which lets score prepare
// the other three groups in any order.
ShantenCalculator::Joined ShantenCalculator::join(const Joined& a, const Joined& b, int sets) {
  Joined out{};
  out.lacking.fill(kNo);
  out.missing.fill(0);
  for (int sa = 0; sa <= sets; ++sa) {
    for (int pa = 0; pa <= 1; ++pa) {
      const std::uint8_t la = a.lacking[static_cast<std::size_t>(slot(sa, pa))];
      if (la == kNo) continue;
      for (int sb = 0; sa + sb <= sets; ++sb) {
        for (int pb = 0; pa + pb <= 1; ++pb) {
          const std::uint8_t lb = b.lacking[static_cast<std::size_t>(slot(sb, pb))];
          if (lb == kNo) continue;
          const std::size_t at = static_cast<std::size_t>(slot(sa + sb, pa + pb));
          const int total = la + lb;
          const KindSet missing = a.missing[static_cast<std::size_t>(slot(sa, pa))] | b.missing[static_cast<std::size_t>(slot(sb, pb))];
          if (total < out.lacking[at]) {
            out.lacking[at] = static_cast<std::uint8_t>(total);
            out.missing[at] = missing;
          } else if (total == out.lacking[at]) {
            out.missing[at] |= missing;
          }
        }
      }
    }
  }
  return out;
}

Evaluation ShantenCalculator::finish(const Joined& rest, const GroupTable& table, int g, int sets) {
  int least = kNo;
  KindSet missing = 0;
  const std::size_t shift = groupStart(g);
  for (int s = 0; s <= sets; ++s) {
    for (int p = 0; p <= 1; ++p) {
      const std::uint8_t lg = table.lacking[static_cast<std::size_t>(slot(s, p))];
      // The rest must supply exactly the sets and the pair this group does not: of 5 sets, 2 here
      // with the pair leave 3 there without it.
      const std::uint8_t lr = rest.lacking[static_cast<std::size_t>(slot(sets - s, 1 - p))];
      if (lg == kNo || lr == kNo) continue;
      const int total = lg + lr;
      const KindSet m = rest.missing[static_cast<std::size_t>(slot(sets - s, 1 - p))] |
                        static_cast<KindSet>(table.missing[static_cast<std::size_t>(slot(s, p))]) << shift;
      if (total < least) {
        least = total;
        missing = m;
      } else if (total == least) {
        missing |= m;
      }
    }
  }
  Evaluation e;
  // When no split works, the evaluation stays as constructed, which score checks through
  // possible().
  if (least != kNo) {
    e.lacking = least;
    e.accepts = missing;
  }
  return e;
}

Evaluation ShantenCalculator::evaluate(const Counts& hand, const Counts& limits, int sets) {
  assert(sets >= 0 && sets <= kMostSets);
  // single copies the table, so the later group calls may clear the kept ones.
  Joined rest = single(group(0, hand, limits), 0);
  rest = join(rest, single(group(1, hand, limits), 1), sets);
  rest = join(rest, single(group(2, hand, limits), 2), sets);
  return finish(rest, group(3, hand, limits), 3, sets);
}

}  // namespace review
