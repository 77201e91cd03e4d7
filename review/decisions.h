#pragma once
// The review of a player's decisions: for every discard of a log, the shanten and the
// accepted tiles of each tile the seat could have let go, which of them were best, and
// what the discard it made cost.
//
// A decision is a discard (丟) record. Its hand is read from the records, not from the
// table: the record's hand text and its tile, which must be what the seat's previous
// record left it holding (after a draw, the draw's hand text and the tile drawn; after a
// chow or pong, that record's hand text). The table around it (the melds every seat shows
// and the discards nobody claimed) is followed from the records of the hand, so that the
// tiles the seat cannot see are counted as the Unseen Tiles dock counts them. Each hand is
// read on its own: nothing carries over from the hand before.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "review/shanten.h"

class GameLog;

namespace review {

enum class Loss { kNone, kAcceptance, kShanten, kDeclined };
// "none", "acceptance", "shanten" or "declined".
std::string_view lossName(Loss loss);

// Whether loss `a` is listed before loss `b` when losses go costliest first: a complete
// hand let go, then more shanten lost, then more accepted tiles lost, then the earlier
// line. `L` is any listing of a loss with declined, shantenLost, acceptedLost and line.
template <typename L>
bool costlier(const L& a, const L& b) {
  if (a.declined != b.declined) return a.declined;
  if (a.shantenLost != b.shantenLost) return a.shantenLost > b.shantenLost;
  if (a.acceptedLost != b.acceptedLost) return a.acceptedLost > b.acceptedLost;
  return a.line < b.line;
}

// One tile the seat could discard.
struct Option {
  int kind = 0;          // catalogue index
  int shanten = 0;       // of the hand without one of it
  KindSet accepts = 0;   // the kinds that would lower that shanten
  int accepted = 0;      // the unseen copies of those kinds
};

struct Decision {
  std::uint32_t hand = 0;  // counted from 1
  std::uint32_t turn = 0;  // the record's turn group
  std::uint64_t line = 0;  // its 1-based line
  int seat = 0;
  bool ready = false;      // after the seat's ready (聽) record in this hand
  // Where the record and the seat's record before it lie in the hand, in replay order:
  // turn group << 32 | place in the group. `before` is ~0 without a record before it.
  std::uint64_t place = 0;
  std::uint64_t before = ~std::uint64_t{0};
  // Why it is not scored; empty for a scored decision. The fields below are set only
  // for a scored one.
  std::string unreadable;

  Counts tiles{};                     // the concealed hand before the discard
  std::vector<std::vector<int>> melds;  // each meld the seat shows, in catalogue order (a concealed kong as four)
  int discard = -1;                   // the tile discarded
  Counts unseen{};                    // copies the seat cannot see, by kind
  int shanten = 0;                    // the best option's
  std::vector<Option> options;        // one per kind held, in catalogue order
  KindSet best = 0;                   // the best options' kinds
  Loss loss = Loss::kNone;
  int shantenLost = 0;
  int acceptedLost = 0;

  bool scored() const { return unreadable.empty(); }
  // The option of the tile discarded (a scored decision has one).
  const Option& chosen() const;
  // Ranked best first: least shanten, then most accepted, then catalogue order.
  std::vector<Option> ranked() const;
};

// A seat's decisions added up.
struct SeatTotals {
  std::uint64_t decisions = 0;
  std::uint64_t unreadable = 0;
  std::uint64_t agreed = 0;  // scored decisions whose discard was a best one
  std::uint64_t shantenLosses = 0;
  std::uint64_t acceptanceLosses = 0;
  std::uint64_t declined = 0;
  std::uint64_t acceptedLost = 0;  // tiles lost by the acceptance losses
  void add(const Decision& d);
  // The totals of more decisions of the seat (another run of hands).
  void add(const SeatTotals& more);
};

// One line of a hand, as the loader filed it.
struct HandLine {
  std::string_view text;
  std::uint64_t line = 0;
  std::uint32_t turn = 0;
  std::uint32_t index = 0;  // place in its turn group
};

class Reviewer {
 public:
  using Visit = std::function<void(const Decision&)>;

  Reviewer();
  ~Reviewer();
  Reviewer(const Reviewer&) = delete;
  Reviewer& operator=(const Reviewer&) = delete;

  // The decisions of one hand (`hand` counted from 1), its lines in replay order; each
  // is passed to `visit` in that order. The lines' text must outlive the call only.
  void reviewHand(std::uint32_t hand, const std::vector<HandLine>& lines, const Visit& visit);
  // The same for hand `index` (from 0) of a log, read from it line by line.
  void reviewHand(const GameLog& log, std::uint32_t index, const Visit& visit);
  // The same a line at a time: beginHand, then each line in replay order. What the
  // review keeps of a hand is its table, not its lines.
  void beginHand(std::uint32_t hand);
  void reviewLine(const HandLine& line, const Visit& visit);

  // Without scoring, a readable decision comes with its hand, melds, discard and unseen
  // tiles but no options (`shanten` and on left unset), for readers that want the
  // decisions alone. The set of readable decisions is the same: the scoring turns one down
  // only when no complete hand fits the seat's limits, which at most five melds of the
  // seat's own never bring about.
  void setScoring(bool on) { scoring_ = on; }

  // Scores a hand of 17 - 3m tiles with `melds` of the seat shown: its options, best and
  // loss for the discard `discard` (the fields of `d` from `shanten` on). False when the
  // hand has no shanten (another size, or no complete hand fits).
  bool score(Decision& d);

  ShantenCalculator& calculator() { return calculator_; }

  // While reviewHand visits a decision: what each seat shows on the table just before
  // the discard, by kind, as the Unseen Tiles dock reads the table: `faces`, the meld
  // tiles face up (a concealed kong shows two, its own seat's too), and `discards`, the
  // discards nobody claimed. All zero outside a visit.
  void tableAtDecision(std::array<Counts, 4>& faces, std::array<Counts, 4>& discards) const;

 private:
  struct Table;

  ShantenCalculator calculator_;
  bool scoring_ = true;
  std::unique_ptr<Table> table_;     // the hand being read
  const Table* visiting_ = nullptr;  // the hand's table while a decision is visited
};

// The lines of hand `index` (from 0) of a log, in replay order.
std::vector<HandLine> handLines(const GameLog& log, std::uint32_t index);

// The catalogue index of a tile code, -1 for anything else. Inline: every tile of every
// hand text read goes through it.
inline int kindOf(std::string_view code) {
  if (code.size() != 2) return -1;
  const int rank = code[0] - '0';
  constexpr int kRanks[6] = {9, 9, 9, 3, 4, 8};
  constexpr int kFirst[6] = {0, 9, 18, 27, 30, 34};
  const int suit = code[1] - 'A';
  if (suit < 0 || suit >= 6 || rank < 0 || rank >= kRanks[suit]) return -1;
  return kFirst[suit] + rank;
}

}  // namespace review
