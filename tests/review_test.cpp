// The review room: shanten and accepted kinds of known hands, the fast calculator against
// a slow search on random hands, and the decisions of a fixture log.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "replay/game_log.h"
#include "review/decisions.h"
#include "review/shanten.h"
#include "tiles/text.h"
#include "tiles/tiles.h"

namespace {

using review::Counts;
using review::KindSet;

Counts countsOf(std::string_view codes) {
  Counts c{};
  text::forEachWord(codes, [&](std::string_view code) {
    const int k = review::kindOf(code);
    if (k >= 0 && static_cast<std::size_t>(k) < review::kKinds) ++c[static_cast<std::size_t>(k)];
  });
  return c;
}

KindSet kindsOf(std::string_view codes) {
  KindSet set = 0;
  text::forEachWord(codes, [&](std::string_view code) { set |= KindSet{1} << review::kindOf(code); });
  return set;
}

std::string codesOf(KindSet set) {
  std::string out;
  for (; set != 0; set &= set - 1) {
    if (!out.empty()) out += ' ';
    out += tiles::kCodes[static_cast<std::size_t>(std::countr_zero(set))];
  }
  return out;
}

Counts fullLimits() {
  Counts l;
  l.fill(4);
  return l;
}

// The limits a seat's melds leave: 4 less their copies.
Counts limitsAfter(std::string_view meldTiles) {
  Counts l = fullLimits();
  const Counts used = countsOf(meldTiles);
  for (std::size_t k = 0; k < l.size(); ++k) l[k] -= used[k];
  return l;
}

struct KnownHand {
  const char* what;
  const char* hand;
  const char* meldTiles;  // the tiles of the seat's own melds (a concealed kong as four)
  int sets;
  int shanten;
  const char* accepts;
};

// Each worked out by hand.
const KnownHand kKnownHands[] = {
    {"ready on a single tile", "0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 0C 1C 2C 0D", "", 5, 0, "0D"},
    {"complete", "0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 0C 1C 2C 0D 0D", "", 5, -1, ""},
    // Four sets and a two-way-less pair of runs: 2C makes the fifth set, 0D or 2E the pair.
    {"one away", "0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 0C 1C 0D 2E", "", 5, 1, "2C 0D 2E"},
    {"two-sided wait with melds shown", "0A 1A 2A 4B 4B 6C 7C", "3E 3E 3E 1D 1D 1D 5A 6A 7A", 2, 0, "5C 8C"},
    // A pong of 8C shown leaves one 8C, which the run 6C 7C 8C still may hold.
    {"wait beside a pong shown", "0A 1A 2A 4B 4B 6C 7C", "8C 8C 8C 1D 1D 1D 5A 6A 7A", 2, 0, "5C 8C"},
    // A kong of 8C shown leaves none: only 5C completes.
    {"wait beside a kong shown", "0A 1A 2A 4B 4B 6C 7C", "8C 8C 8C 8C 1D 1D 1D 5A 6A 7A", 2, 0, "5C"},
    // Two pongs and five pairs of honours: three pairs must become pongs.
    {"honours only", "0D 0D 0D 1D 1D 2D 2D 0E 0E 1E 1E 2E 2E 3E 3E 3E", "", 5, 2, "1D 2D 0E 1E 2E"},
    {"long run", "0A 1A 2A 3A 4A 5A 6A 7A 8A 0B", "", 3, 0, "0B"},
    // Four of 0A and one set to make: a run from 0A with a pair of 0A lacks 1A and 2A; a
    // pong of 0A with any other pair lacks two of that kind. A fifth 0A never counts.
    {"a kind held four times", "0A 0A 0A 0A", "", 1, 1, "1A 2A 3A 4A 5A 6A 7A 8A 0B 1B 2B 3B 4B 5B 6B 7B 8B 0C 1C 2C 3C 4C 5C 6C 7C 8C 0D 1D 2D 0E 1E 2E 3E"},
    // A run to finish and a pair to make: 3C or 6C finish the run, 3E pairs (a pair of
    // 0A, 1A or 2A would take a third copy). With a pong of 0E shown, the last 0E can pair
    // with nothing.
    {"a pair the melds leave short", "0A 1A 2A 4C 5C 3E 0E", "0E 0E 0E 5B 5B 5B 6B 6B 6B", 2, 1, "3C 6C 3E"},
    {"one tile left", "5C", "", 0, 0, "5C"},
};

TEST(ShantenTest, KnownHandsHaveTheirShantenAndAcceptedKinds) {
  review::ShantenCalculator calculator;
  for (const KnownHand& known : kKnownHands) {
    SCOPED_TRACE(known.what);
    const review::Evaluation e = calculator.evaluate(countsOf(known.hand), limitsAfter(known.meldTiles), known.sets);
    ASSERT_TRUE(e.possible());
    EXPECT_EQ(e.shanten(), known.shanten);
    EXPECT_EQ(codesOf(e.accepts), codesOf(kindsOf(known.accepts)));
  }
}

// ---- The slow search: every complete hand, set by set, cut only where it already lacks
// as many tiles as the best found.

std::vector<std::array<int, 3>> everySet() {
  std::vector<std::array<int, 3>> sets;
  for (int k = 0; k < 34; ++k) sets.push_back({k, k, k});
  for (int suit = 0; suit < 3; ++suit) {
    for (int r = 0; r <= 6; ++r) sets.push_back({suit * 9 + r, suit * 9 + r + 1, suit * 9 + r + 2});
  }
  return sets;
}

int lackOf(int inComplete, int held) { return std::max(0, inComplete - held); }

void search(const Counts& hand, const Counts& limits, const std::vector<std::array<int, 3>>& sets, std::size_t from,
            int left, Counts& complete, int lacking, int& best) {
  if (left == 0) {
    for (std::size_t x = 0; x < 34; ++x) {
      if (complete[x] + 2 > limits[x]) continue;
      const int more = lackOf(complete[x] + 2, hand[x]) - lackOf(complete[x], hand[x]);
      best = std::min(best, lacking + more);
    }
    return;
  }
  for (std::size_t i = from; i < sets.size(); ++i) {
    int more = 0;
    bool fits = true;
    for (const int k : sets[i]) {
      const auto x = static_cast<std::size_t>(k);
      ++complete[x];
      fits = fits && complete[x] <= limits[x];
    }
    if (fits) {
      // (Counted after all three are in: a pong adds three to one kind.)
      Counts before = complete;
      for (const int k : sets[i]) --before[static_cast<std::size_t>(k)];
      for (std::size_t x = 0; x < 34; ++x) more += lackOf(complete[x], hand[x]) - lackOf(before[x], hand[x]);
      if (lacking + more < best) search(hand, limits, sets, i, left - 1, complete, lacking + more, best);
    }
    for (const int k : sets[i]) --complete[static_cast<std::size_t>(k)];
  }
}

int slowLacking(const Counts& hand, const Counts& limits, int sets) {
  static const std::vector<std::array<int, 3>> all = everySet();
  Counts complete{};
  int best = 1000;
  search(hand, limits, all, 0, sets, complete, 0, best);
  return best;
}

KindSet slowAccepts(Counts hand, const Counts& limits, int sets) {
  const int now = slowLacking(hand, limits, sets);
  KindSet accepts = 0;
  for (std::size_t x = 0; x < 34; ++x) {
    ++hand[x];
    if (slowLacking(hand, limits, sets) < now) accepts |= KindSet{1} << x;
    --hand[x];
  }
  return accepts;
}

// A random seat: m melds taken from a shuffled wall (pongs, runs and kongs), then a hand
// of 3k + 1 or 3k + 2 tiles from what is left.
struct RandomSeat {
  Counts hand{};
  Counts limits{};
  int sets = 0;
};

RandomSeat randomSeat(std::mt19937& random, bool longHand) {
  std::vector<int> wall;
  for (int k = 0; k < 34; ++k)
    for (int n = 0; n < 4; ++n) wall.push_back(k);
  std::shuffle(wall.begin(), wall.end(), random);
  RandomSeat seat;
  seat.limits = fullLimits();
  Counts left;
  left.fill(4);
  const int melds = std::uniform_int_distribution<int>(0, 4)(random);
  for (int m = 0; m < melds; ++m) {
    const int kind = std::uniform_int_distribution<int>(0, 33)(random);
    const int shape = std::uniform_int_distribution<int>(0, 2)(random);
    std::vector<int> tiles;
    if (shape == 0 || kind >= 27 || kind % 9 > 6) {
      tiles.assign(shape == 2 ? 4 : 3, kind);
    } else {
      tiles = {kind, kind + 1, kind + 2};
    }
    bool fits = true;
    for (const int t : tiles) fits = fits && left[static_cast<std::size_t>(t)]-- > 0;
    if (!fits) {
      for (const int t : tiles) ++left[static_cast<std::size_t>(t)];
      continue;
    }
    for (const int t : tiles) --seat.limits[static_cast<std::size_t>(t)];
    ++seat.sets;
  }
  seat.sets = 5 - seat.sets;
  const int size = 3 * seat.sets + (longHand ? 2 : 1);
  for (const int t : wall) {
    int held = 0;
    for (const int n : seat.hand) held += n;
    if (held == size) break;
    if (left[static_cast<std::size_t>(t)] == 0) continue;
    --left[static_cast<std::size_t>(t)];
    ++seat.hand[static_cast<std::size_t>(t)];
  }
  return seat;
}

// Near-complete hands as well as uniform ones: a complete hand with a few tiles swapped.
RandomSeat nearlyComplete(std::mt19937& random) {
  RandomSeat seat;
  seat.limits = fullLimits();
  seat.sets = std::uniform_int_distribution<int>(1, 5)(random);
  const std::vector<std::array<int, 3>> sets = everySet();
  for (int s = 0; s < seat.sets;) {
    const auto& set = sets[std::uniform_int_distribution<std::size_t>(0, sets.size() - 1)(random)];
    bool fits = true;
    for (const int k : set) fits = fits && seat.hand[static_cast<std::size_t>(k)] + 1 <= 4;
    if (set[0] == set[1]) fits = seat.hand[static_cast<std::size_t>(set[0])] + 3 <= 4;
    if (!fits) continue;
    for (const int k : set) ++seat.hand[static_cast<std::size_t>(k)];
    ++s;
  }
  const int swaps = std::uniform_int_distribution<int>(0, 3)(random);
  std::uniform_int_distribution<int> anyKind(0, 33);
  for (int i = 0; i < swaps + 1; ++i) {
    const int k = anyKind(random);
    if (seat.hand[static_cast<std::size_t>(k)] < 4) ++seat.hand[static_cast<std::size_t>(k)];
  }
  for (int i = 0; i < swaps; ++i) {
    const int k = anyKind(random);
    if (seat.hand[static_cast<std::size_t>(k)] > 0) --seat.hand[static_cast<std::size_t>(k)];
  }
  return seat;
}

TEST(ShantenTest, FastShantenAgreesWithTheSlowSearchOnRandomHands) {
  std::mt19937 random(25);
  review::ShantenCalculator calculator;
  for (int i = 0; i < 400; ++i) {
    const RandomSeat seat = i % 2 ? randomSeat(random, i % 4 == 1) : nearlyComplete(random);
    const review::Evaluation fast = calculator.evaluate(seat.hand, seat.limits, seat.sets);
    std::string hand;
    for (std::size_t k = 0; k < 34; ++k) {
      for (int n = 0; n < seat.hand[k]; ++n) hand += std::string(tiles::kCodes[k]) + ' ';
    }
    SCOPED_TRACE("hand " + hand + "sets " + std::to_string(seat.sets));
    ASSERT_EQ(fast.lacking, slowLacking(seat.hand, seat.limits, seat.sets));
    // The accepted kinds by their definition, one added tile at a time (on fewer hands:
    // each costs 35 searches).
    if (i % 4 < 2) {
      EXPECT_EQ(codesOf(fast.accepts), codesOf(slowAccepts(seat.hand, seat.limits, seat.sets)));
    }
  }
}

// ---- Decisions of a fixture log.

std::string fixture(const char* name) { return std::string(TEST_DATA_DIR) + "/review/" + name; }

std::vector<review::Decision> reviewFile(const std::string& path, bool scoring = true) {
  GameLog log;
  EXPECT_TRUE(log.loadFile(path));
  review::Reviewer reviewer;
  reviewer.setScoring(scoring);
  std::vector<review::Decision> all;
  for (std::uint32_t h = 0; h < log.handCount(); ++h) {
    reviewer.reviewHand(log, h, [&](const review::Decision& d) { all.push_back(d); });
  }
  return all;
}

TEST(ReviewTest, FixtureLogHasEachKindOfLossAndEachUnreadableDecision) {
  const std::vector<review::Decision> all = reviewFile(fixture("losses.csv"));
  struct Expected {
    std::uint64_t line;
    int seat;
    const char* loss;  // or the start of the reason it is unreadable
    int shantenLost;
    int acceptedLost;
    const char* best;
    bool ready;
  };
  const Expected expected[] = {
      {7, 0, "shanten", 1, 0, "7C 0D 2E", false},
      {9, 1, "none", 0, 0, "0D", false},
      {12, 2, "declined", 0, 3, "6B", false},
      {14, 3, "none", 0, 0, "0E 3E", false},
      // 0D is seen twice by now (the seat's own and seat 1's discard), 2E and 7C once.
      {16, 0, "acceptance", 0, 1, "0D", false},
      {18, 1, "the hand holds a bonus tile", 0, 0, "", true},
      {19, 2, "the hand holds 16 tiles", 0, 0, "", false},
      {21, 3, "the hand and the tile discarded are not what the seat held after line 20", 0, 0, "", false},
  };
  ASSERT_EQ(all.size(), std::size(expected));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const review::Decision& d = all[i];
    const Expected& e = expected[i];
    SCOPED_TRACE("line " + std::to_string(e.line));
    EXPECT_EQ(d.line, e.line);
    EXPECT_EQ(d.seat, e.seat);
    EXPECT_EQ(d.hand, 1u);
    EXPECT_EQ(d.ready, e.ready);
    if (d.scored()) {
      EXPECT_EQ(review::lossName(d.loss), e.loss);
      EXPECT_EQ(d.shantenLost, e.shantenLost);
      EXPECT_EQ(d.acceptedLost, e.acceptedLost);
      EXPECT_EQ(codesOf(d.best), e.best);
    } else {
      EXPECT_EQ(d.unreadable.rfind(e.loss, 0), 0u) << d.unreadable;
    }
  }
  // The first decision counts what seat 0 sees: its own hand only, nothing discarded yet.
  const review::Decision& first = all[0];
  EXPECT_EQ(first.unseen[static_cast<std::size_t>(review::kindOf("0A"))], 3);
  EXPECT_EQ(first.unseen[static_cast<std::size_t>(review::kindOf("6A"))], 4);
  const review::Option& zeroD = first.options[std::size_t{15}];
  EXPECT_EQ(tiles::kCodes[static_cast<std::size_t>(zeroD.kind)], "0D");
  EXPECT_EQ(zeroD.shanten, 1);
  EXPECT_EQ(codesOf(zeroD.accepts), "2C 7C 2E");
  EXPECT_EQ(zeroD.accepted, 4 + 3 + 3);
}

TEST(ReviewTest, ClaimedDiscardsAndMeldsCountAsTheTableShowsThem) {
  // Seat 1 pongs seat 0's 5C and shows it; seat 2 holds a concealed kong of 1D, of which
  // seat 1 sees two faces; seat 0's 2B lies unclaimed.
  const std::string log =
      ",\xAA\x46\xAD\xB7\xAA\x46,0,0,0\n"
      ",0,,,0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 8C 8C 0D 2E,,,,,\n"
      ",1,,,6A 6A 6A 7B 7B 7B 3C 4C 6C 7C 8C 1E 5C 5C 3E 3E,,,,,\n"
      ",2,,,1D 1D 1D 1D 8B 8B 8B 6B 6B 0E 0E 0E 1E 1E 2D 2D,,,,,\n"
      ",3,,,7A 7A 2C 2C 5A 5B 6C 6C 4C 4C 8C 0C 3E 2B 6A 1C,,,,,\n"
      "1,0,\xBA\x4E,2B,0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 8C 8C 0D 2E,,,,,\n"
      "1,0,\xA5\xE1,2B,0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 8C 8C 0D 2E,,,,,\n"
      "2,1,\xBA\x4E,0D,6A 6A 6A 7B 7B 7B 3C 4C 6C 7C 8C 1E 5C 5C 3E 3E,,,,,\n"
      "2,1,\xA5\xE1,1E,6A 6A 6A 7B 7B 7B 3C 4C 6C 7C 8C 0D 5C 5C 3E 3E,,,,,\n"
      "3,2,\xBA\x4E,8A,1D 1D 1D 1D 8B 8B 8B 6B 6B 0E 0E 0E 1E 1E 2D 2D,,,,,\n"
      "3,2,\xB7\x74\xBA\x62,1D,8B 8B 8B 6B 6B 0E 0E 0E 1E 1E 2D 2D 8A,,,,28,\n"
      "3,2,\xBA\x4E,6B,8B 8B 8B 6B 6B 0E 0E 0E 1E 1E 2D 2D 8A,,,,28,\n"
      "3,2,\xA5\xE1,8A,8B 8B 8B 6B 6B 6B 0E 0E 0E 1E 1E 2D 2D,,,,28,\n"
      "4,0,\xBA\x4E,5C,0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 8C 8C 0D 2E,,,,,\n"
      "4,0,\xA5\xE1,5C,0A 1A 2A 3A 4A 5A 0B 1B 2B 3B 4B 5B 8C 8C 0D 2E,,,,,\n"
      "5,1,\xB8\x49,5C,6A 6A 6A 7B 7B 7B 3C 4C 6C 7C 8C 0D 3E 3E,,23,,,\n"
      "5,1,\xA5\xE1,0D,6A 6A 6A 7B 7B 7B 3C 4C 6C 7C 8C 3E 3E,,23,,,\n"
      "\xAC\x79\xA7\xBD\n";
  GameLog game;
  ASSERT_TRUE(game.load(log));
  review::Reviewer reviewer;
  std::vector<review::Decision> all;
  reviewer.reviewHand(game, 0, [&](const review::Decision& d) { all.push_back(d); });
  ASSERT_EQ(all.size(), 5u);
  const review::Decision& pongDiscard = all[4];
  ASSERT_TRUE(pongDiscard.scored()) << pongDiscard.unreadable;
  EXPECT_EQ(pongDiscard.seat, 1);
  ASSERT_EQ(pongDiscard.melds.size(), 1u);
  EXPECT_EQ(pongDiscard.melds[0], (std::vector<int>{23, 23, 23}));
  const auto unseen = [&](const char* code) { return pongDiscard.unseen[static_cast<std::size_t>(review::kindOf(code))]; };
  EXPECT_EQ(unseen("5C"), 1);  // the pong shown; the discard it claimed is not counted again
  EXPECT_EQ(unseen("1D"), 2);  // two faces of seat 2's concealed kong
  EXPECT_EQ(unseen("2B"), 3);  // seat 0's discard, unclaimed
  EXPECT_EQ(unseen("8A"), 3);  // seat 2's discard
  EXPECT_EQ(unseen("1E"), 3);  // its own discard
  EXPECT_EQ(unseen("0D"), 3);  // in its hand
  // Seat 2's decision with its concealed kong: four sets to make, 6B limited by nothing.
  const review::Decision& kongSeat = all[2];
  ASSERT_TRUE(kongSeat.scored()) << kongSeat.unreadable;
  ASSERT_EQ(kongSeat.melds.size(), 1u);
  EXPECT_EQ(kongSeat.melds[0].size(), 4u);
  EXPECT_EQ(kongSeat.unseen[static_cast<std::size_t>(review::kindOf("1D"))], 0);
}

// The order losses are listed in costliest first, pair by pair.
TEST(ReviewTest, CostlierPutsDeclinedWinsThenShantenThenTilesThenTheEarlierLine) {
  struct Listed {
    bool declined;
    int shantenLost;
    int acceptedLost;
    std::uint64_t line;
  };
  const struct {
    Listed a, b;
    bool costlier;
  } cases[] = {
      {{true, 0, 0, 9}, {false, 2, 5, 1}, true},    // a complete hand let go comes first
      {{false, 2, 0, 9}, {false, 1, 5, 1}, true},   // then more shanten lost
      {{false, 1, 3, 9}, {false, 1, 2, 1}, true},   // then more tiles lost
      {{false, 1, 2, 1}, {false, 1, 2, 9}, true},   // then the earlier line
      {{false, 1, 2, 9}, {false, 1, 2, 9}, false},  // never before itself
      {{false, 0, 4, 1}, {false, 1, 0, 9}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(review::costlier(c.a, c.b), c.costlier) << c.a.line << " vs " << c.b.line;
    if (c.costlier) {
      EXPECT_FALSE(review::costlier(c.b, c.a)) << c.a.line << " vs " << c.b.line;
    }
  }
}

TEST(ReviewTest, ReadingWithoutScoringGivesTheSameDecisions) {
  // The reading alone (for training rows) must keep the same decisions readable, with the
  // same hand, melds, discard and unseen tiles, and leave the options unset.
  for (const std::string& path : {fixture("losses.csv"), std::string(TEST_DATA_DIR) + "/../../assets/logs/full_game.csv",
                                 std::string(TEST_DATA_DIR) + "/faulty.csv"}) {
    SCOPED_TRACE(path);
    const std::vector<review::Decision> scored = reviewFile(path);
    const std::vector<review::Decision> read = reviewFile(path, false);
    ASSERT_EQ(read.size(), scored.size());
    ASSERT_FALSE(read.empty());
    for (std::size_t i = 0; i < read.size(); ++i) {
      const review::Decision& a = scored[i];
      const review::Decision& b = read[i];
      EXPECT_EQ(b.line, a.line);
      EXPECT_EQ(b.seat, a.seat);
      EXPECT_EQ(b.unreadable, a.unreadable);
      EXPECT_EQ(b.tiles, a.tiles);
      EXPECT_EQ(b.melds, a.melds);
      EXPECT_EQ(b.discard, a.discard);
      EXPECT_EQ(b.unseen, a.unseen);
      EXPECT_TRUE(b.options.empty());
    }
  }
}

}  // namespace
