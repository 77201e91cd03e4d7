#include "tools/simulate/game.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>
#include <vector>

#include "tiles/tiles.h"
#include "tiles/words.h"
#include "tools/simulate/rules.h"

namespace simulate {

namespace {

constexpr int kWallSize = 144;
constexpr int kDealt = 16;          // tiles dealt to each seat
constexpr int kDrawable = 64;       // tiles drawn in a hand before it is a draw
constexpr int kSets = 5;            // a complete hand: five sets and a pair
constexpr int kStake = 5;           // points a paying seat gives for a win, plus one a tai
constexpr int kMaxHands = 1000;     // a game always ends long before this
constexpr int kMaxTurn = 99;        // the highest turn number the log format files

// Wind characters in Big5, east to north: the wind text is round wind, 風, dealer's place.
constexpr std::array<std::string_view, 4> kWindChars = {"\xAA\x46", "\xAB\x6E", "\xA6\xE8", "\xA5\x5F"};

// Index of each action word in GameStats::words.
enum Word { kDraw, kDiscard, kChow, kPong, kKong, kAddedKong, kConcealedKong, kReady, kWin, kSelfDrawnWin };
constexpr std::array<std::string_view, 10> kWordBytes = {
    words::kDraw, words::kDiscard,       words::kChow,  words::kPong, words::kKong,
    words::kAddedKong, words::kConcealedKong, words::kReady, words::kWin, words::kSelfDrawnWin};

// A small deterministic generator (splitmix64): the same seed gives the same game on
// every platform, which the standard distributions do not promise.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in 0 .. n-1, without modulo bias.
  int below(int n) {
    const std::uint64_t bound = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t x;
    do x = next();
    while (x >= limit);
    return static_cast<int>(x % bound);
  }

 private:
  std::uint64_t state_;
};

struct Seat {
  std::vector<int> hand;  // concealed tiles, kept sorted
  std::vector<int> chowCodes;
  std::vector<int> chowLows;  // lowest kind of each chow, for scoring
  std::vector<int> pongs;
  std::vector<int> kongs;
  std::vector<int> concealedKongs;
  std::vector<int> bonus;
  bool ready = false;

  int setsNeeded() const {
    return kSets - static_cast<int>(chowLows.size() + pongs.size() + kongs.size() + concealedKongs.size());
  }
};

void removeTiles(std::vector<int>& hand, int tile, int count) {
  for (int i = 0; i < count; ++i) {
    auto at = std::find(hand.begin(), hand.end(), tile);
    assert(at != hand.end());
    hand.erase(at);
  }
}

void addTile(std::vector<int>& hand, int tile) {
  hand.insert(std::upper_bound(hand.begin(), hand.end(), tile), tile);
}

// The chow code of the log: suit, lowest rank and the order in which the meld shows its
// tiles. The claimed tile is shown in the middle: order 0 shows r r+1 r+2, order 1 shows
// r r+2 r+1, order 2 shows r+1 r r+2.
int chowCode(int low, int claimed) {
  const int order = claimed == low + 1 ? 0 : claimed == low + 2 ? 1 : 2;
  return suitOf(low) * 21 + (low % 9) * 3 + order;
}

// How much a tile does for the rest of the hand: copies of it and close neighbours in its
// suit. The computer players throw away what does least.
int usefulness(const Counts& c, int kind) {
  int value = 3 * c[kind];
  if (kind < kFirstDragon) {
    const int rank = kind % 9;
    for (int d = -2; d <= 2; ++d) {
      if (d == 0 || rank + d < 0 || rank + d > 8) continue;
      value += c[kind + d] * (d == -1 || d == 1 ? 2 : 1);
    }
    if (rank == 0 || rank == 8) --value;
  }
  return value;
}

class HandPlay {
 public:
  struct Result {
    bool dealerKeeps = false;
  };

  HandPlay(Random& random, std::string& out, GameStats& stats, std::array<int, 4>& scores, int roundWind,
           int dealerPlace, int dealer, int run)
      : random_(random),
        out_(out),
        stats_(stats),
        scores_(scores),
        roundWind_(roundWind),
        dealerPlace_(dealerPlace),
        dealer_(dealer),
        run_(run) {}

  Result play() {
    deal();
    int seat = dealer_;
    enum { kFromWall, kAfterClaim, kAfterKong } start = kFromWall;
    turn_ = 1;
    for (;;) {
      assert(turn_ <= kMaxTurn);
      int discard = -1;
      if (start == kAfterClaim) {
        discard = discardPhase(seat);
      } else {
        int drawn = -1;
        if (!drawFromWall(seat, drawn)) return drawnHand();
        const Outcome outcome = ownTurn(seat, drawn, start == kAfterKong);
        if (outcome == kEmptyWall) return drawnHand();
        if (outcome == kWon) return {seat == dealer_};
        discard = discard_;
      }
      // Claims on the discard: wins first, then a kong or pong, then the next seat's chow.
      std::vector<int> winners;
      for (int k = 1; k < 4; ++k) {
        const int other = (seat + k) % 4;
        Counts c = countTiles(seats_[other].hand);
        ++c[discard];
        if (isComplete(c)) winners.push_back(other);
      }
      if (!winners.empty()) {
        ++turn_;
        for (int w : winners) {
          addTile(seats_[w].hand, discard);
          record(w, kWin, discard);
        }
        settle(winners, seat, discard, false, false);
        return {std::find(winners.begin(), winners.end(), dealer_) != winners.end()};
      }
      int claimer = -1;
      for (int k = 1; k < 4 && claimer < 0; ++k) {
        const int other = (seat + k) % 4;
        Seat& s = seats_[other];
        const int have = static_cast<int>(std::count(s.hand.begin(), s.hand.end(), discard));
        if (have == 3 && remain_ > 0 && wantsExposedKong(s, discard)) {
          removeTiles(s.hand, discard, 3);
          s.kongs.push_back(discard);
          ++turn_;
          record(other, kKong, discard);
          claimer = other;
          start = kAfterKong;
        } else if (have >= 2 && wantsPong(s, discard)) {
          removeTiles(s.hand, discard, 2);
          s.pongs.push_back(discard);
          ++turn_;
          record(other, kPong, discard);
          claimer = other;
          start = kAfterClaim;
        }
      }
      if (claimer < 0) {
        const int next = (seat + 1) % 4;
        const int low = chowToClaim(seats_[next], discard);
        if (low >= 0) {
          Seat& s = seats_[next];
          for (int k = low; k < low + 3; ++k)
            if (k != discard) removeTiles(s.hand, k, 1);
          s.chowLows.push_back(low);
          s.chowCodes.push_back(chowCode(low, discard));
          ++turn_;
          record(next, kChow, discard);
          claimer = next;
          start = kAfterClaim;
        }
      }
      // A claim has opened the next turn already; otherwise the next seat draws in it.
      if (claimer >= 0) {
        seat = claimer;
      } else {
        seat = (seat + 1) % 4;
        start = kFromWall;
        ++turn_;
      }
    }
  }

 private:
  enum Outcome { kDiscarded, kWon, kEmptyWall };

  void deal() {
    wall_.clear();
    for (int kind = 0; kind < kKinds; ++kind)
      for (int i = 0; i < 4; ++i) wall_.push_back(kind);
    for (int b = 0; b < kBonusTiles; ++b) wall_.push_back(kFirstBonus + b);
    for (int i = kWallSize - 1; i > 0; --i) std::swap(wall_[i], wall_[random_.below(i + 1)]);
    next_ = 0;
    remain_ = kDrawable;
    // Four tiles at a time, from the dealer round the table, as at a real table.
    for (int block = 0; block < kDealt / 4; ++block)
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) seats_[(dealer_ + k) % 4].hand.push_back(wall_[next_++]);
    // Bonus tiles are set aside and replaced, again from the dealer round.
    for (int k = 0; k < 4; ++k) {
      Seat& s = seats_[(dealer_ + k) % 4];
      for (;;) {
        auto bonus = std::find_if(s.hand.begin(), s.hand.end(), isBonus);
        if (bonus == s.hand.end()) break;
        s.bonus.push_back(*bonus);
        s.hand.erase(bonus);
        s.hand.push_back(wall_[next_++]);
        --remain_;
      }
      std::sort(s.hand.begin(), s.hand.end());
    }
    out_ += ',';
    out_ += kWindChars[roundWind_];
    out_ += words::kWind;
    out_ += kWindChars[dealerPlace_];
    // The dealer is East: the seat winds go round with the deal.
    out_ += ',' + std::to_string(dealer_) + ',' + std::to_string(run_) + ',' + std::to_string(dealer_);
    endLine();
    for (int s = 0; s < 4; ++s) {
      out_ += ',' + std::to_string(s) + ",,,";
      holdings(seats_[s]);
      endLine();
    }
  }

  // Draws for the seat, setting aside bonus tiles and drawing again for each. False when
  // the wall runs out first.
  bool drawFromWall(int seat, int& drawn) {
    Seat& s = seats_[seat];
    for (;;) {
      if (remain_ == 0) return false;
      const int tile = wall_[next_++];
      --remain_;
      record(seat, kDraw, tile);
      if (!isBonus(tile)) {
        drawn = tile;
        return true;
      }
      s.bonus.push_back(tile);
    }
  }

  // The seat has drawn: it wins if it can, declares kongs it wants (drawing again after
  // each), then discards.
  Outcome ownTurn(int seat, int drawn, bool afterKong) {
    Seat& s = seats_[seat];
    for (;;) {
      std::vector<int> full = s.hand;
      addTile(full, drawn);
      const Counts c = countTiles(full);
      if (isComplete(c)) {
        s.hand = full;
        record(seat, kSelfDrawnWin, drawn);
        settle({seat}, -1, drawn, true, afterKong);
        return kWon;
      }
      int kong = -1;
      bool added = false;
      if (remain_ > 0) {
        for (int k = 0; k < kKinds && kong < 0; ++k) {
          if (c[k] == 4 && wantsConcealedKong(s, c, k)) kong = k;
          if (c[k] >= 1 && std::find(s.pongs.begin(), s.pongs.end(), k) != s.pongs.end()) kong = k, added = true;
        }
      }
      if (kong < 0) {
        s.hand = full;
        discard_ = chooseDiscard(s);
        finishDiscard(seat);
        return kDiscarded;
      }
      s.hand = full;
      if (added) {
        removeTiles(s.hand, kong, 1);
        s.pongs.erase(std::find(s.pongs.begin(), s.pongs.end(), kong));
        s.kongs.push_back(kong);
        record(seat, kAddedKong, kong);
      } else {
        removeTiles(s.hand, kong, 4);
        s.concealedKongs.push_back(kong);
        record(seat, kConcealedKong, kong);
      }
      if (!drawFromWall(seat, drawn)) return kEmptyWall;
      afterKong = true;
    }
  }

  // After a chow or pong the seat holds one tile too many and discards.
  int discardPhase(int seat) {
    discard_ = chooseDiscard(seats_[seat]);
    finishDiscard(seat);
    return discard_;
  }

  void finishDiscard(int seat) {
    Seat& s = seats_[seat];
    removeTiles(s.hand, discard_, 1);
    record(seat, kDiscard, discard_);
    if (!s.ready && shanten(countTiles(s.hand), s.setsNeeded()) == 0) {
      s.ready = true;
      record(seat, kReady, -1);
    }
  }

  int chooseDiscard(const Seat& s) {
    const Counts c = countTiles(s.hand);
    int best = -1, bestScore = 0;
    for (int k = 0; k < kKinds; ++k) {
      if (c[k] == 0) continue;
      Counts after = c;
      --after[k];
      const int score = shanten(after, s.setsNeeded()) * 1000 + usefulness(after, k) * 10 + random_.below(10);
      if (best < 0 || score < bestScore) best = k, bestScore = score;
    }
    return best;
  }

  // The best shanten the seat can reach by discarding one tile from `c`.
  static int shantenAfterDiscard(const Counts& c, int setsNeeded) {
    int best = 2 * kSets;
    for (int k = 0; k < kKinds; ++k)
      if (c[k]) {
        Counts after = c;
        --after[k];
        best = std::min(best, shanten(after, setsNeeded));
      }
    return best;
  }

  bool isValuable(int kind, int seat) const {
    return (kind >= kFirstDragon && kind < kFirstWind) || kind == kFirstWind + roundWind_ ||
           kind == kFirstWind + windOf(seat);
  }

  int windOf(int seat) const { return (seat - dealer_ + 4) % 4; }
  int seatIndex(const Seat& s) const { return static_cast<int>(&s - seats_.data()); }

  bool wantsPong(const Seat& s, int tile) const {
    const Counts c = countTiles(s.hand);
    const int now = shanten(c, s.setsNeeded());
    Counts after = c;
    after[tile] -= 2;
    const int then = shantenAfterDiscard(after, s.setsNeeded() - 1);
    return then < now || (then == now && isValuable(tile, seatIndex(s)));
  }

  bool wantsExposedKong(const Seat& s, int tile) const {
    const Counts c = countTiles(s.hand);
    Counts after = c;
    after[tile] -= 3;
    return shanten(after, s.setsNeeded() - 1) <= shanten(c, s.setsNeeded());
  }

  bool wantsConcealedKong(const Seat& s, const Counts& full, int kind) const {
    Counts after = full;
    after[kind] -= 4;
    return shanten(after, s.setsNeeded() - 1) <= shantenAfterDiscard(full, s.setsNeeded());
  }

  // The lowest kind of the chow the seat wants to make with the tile, or -1.
  int chowToClaim(const Seat& s, int tile) const {
    if (tile >= kFirstDragon) return -1;
    const Counts c = countTiles(s.hand);
    const int now = shanten(c, s.setsNeeded());
    int best = -1, bestShanten = now;
    for (int low = tile - 2; low <= tile; ++low) {
      if (low < 0 || low / 9 != tile / 9 || low % 9 > 6) continue;
      Counts after = c;
      bool possible = true;
      for (int k = low; k < low + 3; ++k)
        if (k != tile && after[k]-- == 0) possible = false;
      if (!possible) continue;
      const int then = shantenAfterDiscard(after, s.setsNeeded() - 1);
      if (then < bestShanten) best = low, bestShanten = then;
    }
    return best;
  }

  // Tai lines for each winner, then the score record with the running scores.
  void settle(const std::vector<int>& winners, int discarder, int tile, bool selfDrawn, bool afterKong) {
    if (winners.size() > 1) ++stats_.doubleWins;
    const int dealerExtra = 1 + 2 * run_;
    for (int w : winners) {
      const Seat& s = seats_[w];
      WinFacts facts;
      facts.concealed = countTiles(s.hand);
      facts.chows = s.chowLows;
      facts.pongs = s.pongs;
      facts.kongs = s.kongs;
      facts.concealedKongs = s.concealedKongs;
      facts.bonus = s.bonus;
      facts.winningTile = tile;
      facts.selfDrawn = selfDrawn;
      facts.lastTile = remain_ == 0;
      facts.afterKong = afterKong;
      facts.seatWind = windOf(w);
      facts.roundWind = roundWind_;
      Score score = scoreWin(facts);
      std::vector<int> payers;
      if (selfDrawn)
        for (int k = 1; k < 4; ++k) payers.push_back((w + k) % 4);
      else
        payers.push_back(discarder);
      int total = 0;
      bool dealerPays = false;
      for (int p : payers) {
        const bool withDealer = w == dealer_ || p == dealer_;
        dealerPays = dealerPays || withDealer;
        const int tai = score.tai + (withDealer ? dealerExtra : 0);
        total += tai;
        scores_[p] -= kStake + tai;
        scores_[w] += kStake + tai;
      }
      // The viewer appends "莊家 連N拉N" itself when the dealer has a run; without one the
      // text names the dealer's tai here.
      if (dealerPays && run_ == 0) {
        if (score.tai == 0)
          score.text = words::kDealer;
        else
          score.text += ' ' + std::string(words::kDealer);
      }
      line(words::kTai);
      out_ += ',' + std::to_string(score.tai) + ',' + std::to_string(w) + ',' + std::to_string(total) + ',';
      if (!selfDrawn) out_ += std::to_string(discarder);
      out_ += ',';
      out_ += score.text;
      endLine();
    }
    line(words::kScore);
    for (int v : scores_) out_ += ',' + std::to_string(v);
    endLine();
  }

  Result drawnHand() {
    ++stats_.drawnHands;
    line(words::kDrawnHand);
    endLine();
    return {true};
  }

  // One action record: the turn, the seat, the word, the tile and the seat's holdings.
  void record(int seat, Word word, int tile) {
    ++stats_.words[word];
    line(std::to_string(turn_));
    out_ += ',' + std::to_string(seat) + ',';
    out_ += kWordBytes[word];
    out_ += ',';
    if (tile >= 0) out_ += tiles::kCodes[tile];
    out_ += ',';
    holdings(seats_[seat]);
    endLine();
  }

  // Fields 4 to 9: hand, chows, pongs, exposed kongs, concealed kongs, bonus ranks.
  void holdings(const Seat& s) {
    list(s.hand, true);
    out_ += ',';
    list(s.chowCodes, false);
    out_ += ',';
    list(s.pongs, false);
    out_ += ',';
    list(s.kongs, false);
    out_ += ',';
    list(s.concealedKongs, false);
    out_ += ',';
    for (std::size_t i = 0; i < s.bonus.size(); ++i) {
      if (i) out_ += ' ';
      out_ += std::to_string(s.bonus[i] - kFirstBonus);
    }
  }

  void list(const std::vector<int>& values, bool asCodes) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) out_ += ' ';
      if (asCodes)
        out_ += tiles::kCodes[values[i]];
      else
        out_ += std::to_string(values[i]);
    }
  }

  void line(std::string_view first) { out_ += first; }
  void endLine() { out_ += "\r\n"; }

  Random& random_;
  std::string& out_;
  GameStats& stats_;
  std::array<int, 4>& scores_;
  const int roundWind_;
  const int dealerPlace_;
  const int dealer_;
  const int run_;
  std::array<Seat, 4> seats_;
  std::vector<int> wall_;
  int next_ = 0;
  int remain_ = kDrawable;
  int turn_ = 0;
  int discard_ = -1;
};

}  // namespace

std::string playGame(const GameOptions& options, GameStats* stats) {
  assert(options.windRounds >= 1 && options.windRounds <= 4 && options.maxHands >= 0);
  GameStats ignored;
  GameStats& counted = stats ? *stats : ignored;
  counted = GameStats{};
  Random random(options.seed);
  std::string out;
  std::array<int, 4> scores{0, 0, 0, 0};
  int dealer = random.below(4);  // the dice choose the first dealer
  int roundWind = 0, dealerPlace = 0, run = 0;
  while (roundWind < options.windRounds && counted.hands < kMaxHands &&
         (options.maxHands == 0 || counted.hands < options.maxHands)) {
    HandPlay hand(random, out, counted, scores, roundWind, dealerPlace, dealer, run);
    const HandPlay::Result result = hand.play();
    ++counted.hands;
    if (result.dealerKeeps) {
      ++run;
    } else {
      run = 0;
      dealer = (dealer + 1) % 4;
      if (++dealerPlace == 4) dealerPlace = 0, ++roundWind;
    }
  }
  return out;
}

}  // namespace simulate
