#pragma once
// Shanten and accepted kinds of 16-tile hands: how many tiles a concealed hand lacks of k
// sets and a pair, and which kinds would bring it closer.
//
// A complete hand C of 3k + 2 tiles is k sets (pongs, or runs of three in the suits A, B
// and C; the dragons and winds make pongs and pairs only) and one pair, holding no more of
// a kind than its limit (4 less the copies in the seat's own melds). For a hand H,
// d = min over C of the sum over kinds of max(0, C[x] - H[x]); the shanten is d - 1.
//
// A kind x is accepted by H when shanten(H + x) < shanten(H), which is exactly when some
// C that reaches the minimum holds more x than H does: the calculator finds those kinds in
// the same pass as the shanten.
//
// The work splits by suit, since a set never crosses one and the limits are per kind: the
// three suits and the honours (D and E together) each get a small table of the least
// tiles they lack for every number of sets and with or without the pair, and the kinds
// that may be missing at that least; the tables of the four groups are then joined. A
// group's table is computed once per pattern of counts and limits and kept, so that the
// options of a decision, which each change one group, reuse the other three.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace review {

// The 34 playing kinds, catalogue 0..33 (tiles::kCodes).
inline constexpr std::size_t kKinds = 34;
// The most sets a hand needs: five, with no melds shown.
inline constexpr int kMostSets = 5;

using Counts = std::array<int, kKinds>;
// A set of kinds, bit x for catalogue index x.
using KindSet = std::uint64_t;

// The least tiles a hand lacks and the kinds it would accept; `lacking` < 0 when no
// complete hand fits the limits at all.
struct Evaluation {
  int lacking = -1;
  KindSet accepts = 0;
  // shanten = lacking - 1
  int shanten() const { return lacking - 1; }
  bool possible() const { return lacking >= 0; }
};

class ShantenCalculator {
 public:
  // Keeps at most about this many group tables; past it the kept ones are dropped and
  // computed again as needed, so memory stays bounded on any log.
  static constexpr std::size_t kMostKept = std::size_t{1} << 20;

  ShantenCalculator() = default;
  ShantenCalculator(const ShantenCalculator&) = delete;
  ShantenCalculator& operator=(const ShantenCalculator&) = delete;

  // `hand`: counts of the playing kinds (any value from 0; above a kind's limit counts as
  // the limit). `limits`: the most of each kind a complete hand may hold, 0..4.
  // `sets`: k, 0..kMostSets.
  Evaluation evaluate(const Counts& hand, const Counts& limits, int sets);

  // The table of one group: for s sets (0..kMostSets) and p pairs (0 or 1), the least
  // tiles lacking (kImpossible when none fits) and the group's kinds (bit i for its i-th
  // kind) that some least configuration holds more of than the hand.
  static constexpr std::uint8_t kImpossible = 0xFF;
  struct GroupTable {
    std::array<std::uint8_t, (kMostSets + 1) * 2> lacking;
    std::array<std::uint16_t, (kMostSets + 1) * 2> missing;
  };
  // Group g: 0, 1, 2 the suits A, B, C (9 kinds, runs allowed); 3 the honours (7 kinds).
  static constexpr int kGroups = 4;
  static constexpr std::size_t groupStart(int g) { return static_cast<std::size_t>(g) * 9; }
  static constexpr std::size_t groupSize(int g) { return g < 3 ? 9 : 7; }
  static constexpr int groupOf(std::size_t kind) { return kind < 27 ? static_cast<int>(kind / 9) : 3; }
  const GroupTable& group(int g, const Counts& hand, const Counts& limits);

  // A joined table of several groups: for s sets and p pairs, the least lacking and the
  // kinds (catalogue bits) missing at that least.
  struct Joined {
    std::array<std::uint8_t, (kMostSets + 1) * 2> lacking;
    std::array<KindSet, (kMostSets + 1) * 2> missing;
  };
  static Joined single(const GroupTable& table, int g);
  static Joined join(const Joined& a, const Joined& b, int sets);
  // The whole hand's evaluation from a join of the other groups and one more group.
  static Evaluation finish(const Joined& rest, const GroupTable& table, int g, int sets);

  std::size_t kept() const { return tables_.size(); }

 private:
  std::unordered_map<std::uint64_t, GroupTable> tables_;
};

// Computes a group's table afresh (what the calculator keeps). `counts` and `limits` hold
// `size` kinds; `runs` whether they make runs.
ShantenCalculator::GroupTable computeGroup(const int* counts, const int* limits, std::size_t size, bool runs);

}  // namespace review
