/*
 * Tells whether a hand is complete, how far it is from complete, and what a win is worth. Two
 * backtracking searches over tile counts do the work. The first splits a hand exactly into sets
 * and one pair, and serves isComplete and scoreWin; the second tolerates half-built sets and loose
 * tiles, and serves shanten. shanten searches each suit and the honors apart, then merges the
 * results, and a memo that outlives the call keeps what each group gave. Both searches edit one
 * count array in place, so every branch must put back what it took.
 */
#include "tools/simulate/rules.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <unordered_map>

namespace simulate {

namespace {

// Scoring words, Big5 bytes with their meaning beside them.
constexpr std::string_view kSelfDrawn = "\xA6\xDB\xBA\x4E";                       // 自摸
constexpr std::string_view kConcealedHand = "\xAA\xF9\xB2\x4D";                  // 門清
constexpr std::string_view kOwnFlower = "\xAA\xE1\xB5\x50";                      // 花牌
constexpr std::string_view kFlowerKong = "\xAA\xE1\xBA\x62";                     // 花槓
constexpr std::string_view kDragonSet = "\xA4\x54\xA4\xB8\xB5\x50";              // 三元牌
constexpr std::string_view kRoundWind = "\xB0\xE9\xAD\xB7";                      // 圈風
constexpr std::string_view kSeatWind = "\xAA\xF9\xAD\xB7";                       // 門風
constexpr std::string_view kAllPongs = "\xB8\x49\xB8\x49\xAD\x4A";               // 碰碰胡
constexpr std::string_view kAllChows = "\xA5\xAD\xAD\x4A";                       // 平胡
constexpr std::string_view kHalfFlush = "\xB2\x56\xA4\x40\xA6\xE2";              // 混一色
constexpr std::string_view kFullFlush = "\xB2\x4D\xA4\x40\xA6\xE2";              // 清一色
constexpr std::string_view kLastTileDrawn = "\xAE\xFC\xA9\xB3\xBC\xB4\xA4\xEB";  // 海底撈月
constexpr std::string_view kLastDiscard = "\xAA\x65\xA9\xB3\xBC\xB4\xB3\xBD";    // 河底撈魚
constexpr std::string_view kKongFlower = "\xBA\x62\xA4\x57\xB6\x7D\xAA\xE1";     // 槓上開花
constexpr std::string_view kThreeConcealed = "\xA4\x54\xB7\x74\xA8\xE8";         // 三暗刻
constexpr std::string_view kFourConcealed = "\xA5\x7C\xB7\x74\xA8\xE8";          // 四暗刻
constexpr std::string_view kFiveConcealed = "\xA4\xAD\xB7\x74\xA8\xE8";          // 五暗刻
constexpr std::string_view kBigDragons = "\xA4\x6A\xA4\x54\xA4\xB8";             // 大三元
constexpr std::string_view kSmallDragons = "\xA4\x70\xA4\x54\xA4\xB8";           // 小三元
constexpr std::string_view kNoTai = "\xB5\x4C\xA5\x78";                          // 無台

// Leaves `kind` untouched when no tile is left, which collectReadings takes as the sign that every
// tile has found a place.
bool firstKind(const Counts& counts, int& kind) {
  for (int k = 0; k < kKinds; ++k)
    if (counts[k] > 0) {
      kind = k;
      return true;
    }
  return false;
}

// The rank test keeps a run inside its suit: k = 7 is rank 7 counted from 0, and k + 2 = 9 would
// already be the next suit's first tile. Tested before the counts, it also keeps the indexes in
// range.
bool canRun(const Counts& c, int k) {
  return k < kFirstDragon && k % 9 <= 6 && c[k] > 0 && c[k + 1] > 0 && c[k + 2] > 0;
}

// Works on the lowest kind left. Nothing lies below it, so it can be in the pair, in a pong or at
// the start of a run, and trying these three covers every split. The same reading may be added
// twice: 1 1 1 2 3 is found as pair then run and as run then pair. Callers must accept duplicates.
void collectReadings(Counts& c, Reading& current, std::vector<Reading>& out) {
  int k = 0;
  if (!firstKind(c, k)) {
    if (current.pair >= 0) out.push_back(current);
    return;
  }
  if (current.pair < 0 && c[k] >= 2) {
    c[k] -= 2;
    current.pair = k;
    collectReadings(c, current, out);
    current.pair = -1;
    c[k] += 2;
  }
  if (c[k] >= 3) {
    c[k] -= 3;
    current.pongs.push_back(k);
    collectReadings(c, current, out);
    current.pongs.pop_back();
    c[k] += 3;
  }
  if (canRun(c, k)) {
    --c[k], --c[k + 1], --c[k + 2];
    current.chows.push_back(k);
    collectReadings(c, current, out);
    current.chows.pop_back();
    ++c[k], ++c[k + 1], ++c[k + 2];
  }
}

// A way to cut one group of kinds (a numbered suit, or the honors) into sets, partial
// sets (pairs and runs missing one tile) and possibly the hand's pair.
struct Cut {
  int sets;
  int partials;
  int head;  // 1 when the cut holds the hand's pair
};

// Tries every use of the lowest tile left at or after `from`; positions before it are already
// empty. Each call removes at least one tile, so the recursion ends, and `a` is back to its old
// counts on return.
void exploreGroup(std::array<int, 9>& a, int n, bool runs, int from, Cut cut, std::vector<Cut>& out) {
  int i = from;
  while (i < n && a[i] == 0) ++i;
  if (i == n) {
    out.push_back(cut);
    return;
  }
  if (a[i] >= 3) {
    a[i] -= 3;
    exploreGroup(a, n, runs, i, {cut.sets + 1, cut.partials, cut.head}, out);
    a[i] += 3;
  }
  if (runs && i + 2 < n && a[i + 1] && a[i + 2]) {
    --a[i], --a[i + 1], --a[i + 2];
    exploreGroup(a, n, runs, i, {cut.sets + 1, cut.partials, cut.head}, out);
    ++a[i], ++a[i + 1], ++a[i + 2];
  }
  // A pair is tried both as the hand's pair and as the start of a triplet, because which is better
  // depends on the other groups. Once `head` is set, further pairs can count as partials but not
  // as a second head.
  if (a[i] >= 2) {
    a[i] -= 2;
    if (!cut.head) exploreGroup(a, n, runs, i, {cut.sets, cut.partials, 1}, out);
    exploreGroup(a, n, runs, i, {cut.sets, cut.partials + 1, cut.head}, out);
    a[i] += 2;
  }
  // Gap 1 pairs neighbours such as 4 5, gap 2 a run missing its middle such as 4 6. Honors have no
  // runs, so the loop does not start for them.
  for (int gap = 1; runs && gap <= 2; ++gap)
    if (i + gap < n && a[i + gap]) {
      --a[i], --a[i + gap];
      exploreGroup(a, n, runs, i, {cut.sets, cut.partials + 1, cut.head}, out);
      ++a[i], ++a[i + gap];
    }
  // This branch is open to any tile, so every path reaches the end and each group yields at least
  // one cut, even if nothing in it fits together.
  --a[i];  // the tile stays on its own
  exploreGroup(a, n, runs, i, cut, out);
  ++a[i];
}

// Keeps the cuts that no other cut beats in sets, partials and pair at once.
std::vector<Cut> bestCuts(const std::vector<Cut>& cuts) {
  std::vector<Cut> kept;
  for (const Cut& c : cuts) {
    bool beaten = false;
    // Cuts with and without the pair are not compared, since combine may need the one without it
    // when another group supplies the pair.
    for (const Cut& d : cuts)
      if (d.head == c.head && d.sets >= c.sets && d.partials >= c.partials &&
          (d.sets > c.sets || d.partials > c.partials)) {
        beaten = true;
        break;
      }
    if (beaten) continue;
    bool seen = false;
    // Equal cuts do not beat each other, so repeats have to be dropped here.
    for (const Cut& k : kept) seen = seen || (k.sets == c.sets && k.partials == c.partials && k.head == c.head);
    if (!seen) kept.push_back(c);
  }
  return kept;
}

// The best cuts of one group, remembered by the group's counts: the same suit patterns
// come back again and again during a game.
const std::vector<Cut>& groupCuts(const Counts& counts, int first, int n, bool runs) {
  static std::unordered_map<std::uint32_t, std::vector<Cut>> memo;
  // The counts become base-5 digits, which needs each count to be 0 to 4. The leading 1 or 2
  // separates suits from honors: nine digits after 1 give 1953125 to 3906249, seven after 2 give
  // 156250 to 234374, so no key is shared.
  std::uint32_t key = runs ? 1 : 2;
  std::array<int, 9> a{};
  for (int i = 0; i < n; ++i) {
    a[i] = counts[first + i];
    key = key * 5 + static_cast<std::uint32_t>(a[i]);
  }
  auto found = memo.find(key);
  if (found != memo.end()) return found->second;
  std::vector<Cut> cuts;
  exploreGroup(a, n, runs, 0, {0, 0, 0}, cuts);
  // References to elements of an unordered_map survive later insertions, so the returned one stays
  // valid as the memo grows.
  return memo.emplace(key, bestCuts(cuts)).first->second;
}

// Joins each cut of one part with each of the other, refusing two pairs. Pruning after every join
// keeps the lists short for the next one.
std::vector<Cut> combine(const std::vector<Cut>& x, const std::vector<Cut>& y) {
  std::vector<Cut> both;
  for (const Cut& a : x)
    for (const Cut& b : y)
      if (a.head + b.head <= 1) both.push_back({a.sets + b.sets, a.partials + b.partials, a.head + b.head});
  return bestCuts(both);
}

void appendWord(Score& score, std::string_view word, int tai) {
  if (!score.text.empty()) score.text += ' ';
  score.text += word;
  score.tai += tai;
}

}  // namespace

Counts countTiles(const std::vector<int>& tiles) {
  Counts counts{};
  for (int t : tiles)
    if (t >= 0 && t < kKinds) ++counts[t];
  return counts;
}

int tileTotal(const Counts& counts) {
  int total = 0;
  for (int c : counts) total += c;
  return total;
}

// Melds are not in the counts, so no fixed size is expected: 17 tiles, or 14 after one meld, both
// leave 2 when divided by 3, as sets plus a pair must.
bool isComplete(const Counts& counts) {
  if (tileTotal(counts) % 3 != 2) return false;
  return !readings(counts).empty();
}

std::vector<Reading> readings(const Counts& counts) {
  std::vector<Reading> out;
  if (tileTotal(counts) % 3 != 2) return out;
  Counts c = counts;
  Reading current;
  collectReadings(c, current, out);
  return out;
}

// Gives -1 for a complete hand and 0 for one that waits for a single tile. `setsNeeded` must leave
// out the sets already melded. With 5 needed, 4 sets, a partial and the pair give 10 - 8 - 1 - 1 =
// 0.
int shanten(const Counts& counts, int setsNeeded) {
  std::vector<Cut> cuts = groupCuts(counts, 0, 9, true);
  cuts = combine(cuts, groupCuts(counts, 9, 9, true));
  cuts = combine(cuts, groupCuts(counts, 18, 9, true));
  cuts = combine(cuts, groupCuts(counts, kFirstDragon, 7, false));
  int best = 2 * setsNeeded;
  for (const Cut& c : cuts) {
    const int sets = std::min(c.sets, setsNeeded);
    // Partials beyond the sets still missing bring the hand no closer: with 3 sets and 4 partials
    // for 5 sets, 2 of the partials count.
    const int partials = std::min(c.partials, setsNeeded - sets);
    best = std::min(best, 2 * setsNeeded - 2 * sets - partials - c.head);
  }
  return best;
}

// `concealed` must already hold the winning tile, whether drawn or claimed, or there is no reading
// to score. Each reading is scored in full and the highest tai is kept; on a tie the earlier
// reading stays.
Score scoreWin(const WinFacts& f) {
  std::vector<Reading> all = readings(f.concealed);
  assert(!all.empty());
  // Concealed kongs do not open the hand, so they are not tested here.
  const bool concealed = f.chows.empty() && f.pongs.empty() && f.kongs.empty();

  // Suits of every tile the hand shows, for the flushes.
  Counts every = f.concealed;
  for (int k : f.chows) ++every[k], ++every[k + 1], ++every[k + 2];
  for (int k : f.pongs) every[k] += 3;
  for (int k : f.kongs) every[k] += 4;
  for (int k : f.concealedKongs) every[k] += 4;
  bool suits[4] = {false, false, false, false};
  for (int k = 0; k < kKinds; ++k)
    if (every[k]) suits[suitOf(k)] = true;
  // A hand made of honors alone gives 0 here and so takes neither flush.
  const int numbered = suits[0] + suits[1] + suits[2];

  Score best;
  bool first = true;
  for (const Reading& r : all) {
    std::vector<int> triplets = r.pongs;  // every set of three or four alike
    triplets.insert(triplets.end(), f.pongs.begin(), f.pongs.end());
    triplets.insert(triplets.end(), f.kongs.begin(), f.kongs.end());
    triplets.insert(triplets.end(), f.concealedKongs.begin(), f.concealedKongs.end());
    const int runs = static_cast<int>(r.chows.size() + f.chows.size());

    Score s;
    if (f.selfDrawn) appendWord(s, kSelfDrawn, 1);
    if (concealed) appendWord(s, kConcealedHand, 1);
    int dragonSets = 0;
    bool roundWind = false, seatWind = false;
    for (int k : triplets) {
      if (k >= kFirstDragon && k < kFirstWind) ++dragonSets;
      // One triplet can count twice: when the round wind is also the seat's wind, both words are
      // added.
      if (k == kFirstWind + f.roundWind) roundWind = true;
      if (k == kFirstWind + f.seatWind) seatWind = true;
    }
    const bool dragonPair = r.pair >= kFirstDragon && r.pair < kFirstWind;
    // The three cases exclude each other, so the larger awards replace the tai for single dragon
    // sets. Two sets without a dragon pair give 2, with it 4.
    if (dragonSets == 3)
      appendWord(s, kBigDragons, 8);
    else if (dragonSets == 2 && dragonPair)
      appendWord(s, kSmallDragons, 4);
    else if (dragonSets > 0)
      appendWord(s, kDragonSet, dragonSets);
    if (roundWind) appendWord(s, kRoundWind, 1);
    if (seatWind) appendWord(s, kSeatWind, 1);
    int ownFlowers = 0;
    int seasons = 0, flowers = 0;
    for (int b : f.bonus) {
      const int rank = b - kFirstBonus;
      // Ranks 0 to 3 and 4 to 7 each hold one tile for every seat, so seat wind 1 owns ranks 1 and
      // 5. A full group of four pays 2 more on top.
      if (rank % 4 == f.seatWind) ++ownFlowers;
      (rank < 4 ? seasons : flowers)++;
    }
    if (ownFlowers) appendWord(s, kOwnFlower, ownFlowers);
    if (seasons == 4) appendWord(s, kFlowerKong, 2);
    if (flowers == 4) appendWord(s, kFlowerKong, 2);
    if (runs == 0) appendWord(s, kAllPongs, 4);
    if (triplets.empty() && !isHonor(r.pair) && f.bonus.empty() && !f.selfDrawn) appendWord(s, kAllChows, 2);
    if (numbered == 1 && !suits[3]) appendWord(s, kFullFlush, 8);
    if (numbered == 1 && suits[3]) appendWord(s, kHalfFlush, 4);
    // Concealed triplets: those in the hand, less one completed by another seat's discard.
    int hidden = static_cast<int>(r.pongs.size() + f.concealedKongs.size());
    if (!f.selfDrawn && std::find(r.pongs.begin(), r.pongs.end(), f.winningTile) != r.pongs.end()) --hidden;
    if (hidden >= 5)
      appendWord(s, kFiveConcealed, 8);
    else if (hidden == 4)
      appendWord(s, kFourConcealed, 5);
    else if (hidden == 3)
      appendWord(s, kThreeConcealed, 2);
    if (f.lastTile) appendWord(s, f.selfDrawn ? kLastTileDrawn : kLastDiscard, 1);
    if (f.afterKong) appendWord(s, kKongFlower, 1);
    if (first || s.tai > best.tai) best = s;
    first = false;
  }
  // The tai stays 0 here, and settle relies on that: it replaces this text, instead of adding to
  // it, when the dealer's word is due.
  if (best.text.empty()) best.text = kNoTai;
  return best;
}

}  // namespace simulate
