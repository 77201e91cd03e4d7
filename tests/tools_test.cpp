// The game simulator: its logs follow the log format, keep every tile in one place, play
// by the rules, come out the same for the same seed, and replay in the engine without a
// message.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "replay/subject.h"
#include "tiles/tiles.h"
#include "tiles/words.h"
#include "tools/simulate/game.h"
#include "tools/simulate/rules.h"

namespace {

using simulate::GameOptions;
using simulate::playGame;

// Cuts the text at every delimiter and keeps the empty pieces, so n delimiters give n + 1 pieces
// and an empty text gives one empty piece. Callers may therefore read field 0 without a size
// check, and a text that ends in the delimiter gets an empty last piece.
std::vector<std::string> splitAt(std::string_view text, char delimiter) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == delimiter)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Drops the empty pieces that splitAt keeps, so an empty field reads as an empty list and a run of
// spaces counts as one separator.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string& piece : splitAt(text, ' '))
    if (!piece.empty()) out.push_back(piece);
  return out;
}

// The position in tiles::kCodes is the tile number used throughout the checker: below 34 a playing
// tile, from 34 to 41 a bonus tile. An unknown code gives -1.
int codeIndex(std::string_view code) {
  for (std::size_t i = 0; i < tiles::kCodes.size(); ++i)
    if (tiles::kCodes[i] == code) return static_cast<int>(i);
  return -1;
}

// Text without leading digits reads as 0 and trailing characters are ignored, so a caller that
// needs a strict number has to test the text as well.
int number(const std::string& text) { return std::atoi(text.c_str()); }

// Complete: n sets and a pair. Written here again, apart from the simulator's own rules,
// so that a fault there cannot hide itself.
bool completes(std::array<int, 34> c, bool pairTaken) {
  // Works on the lowest kind still held. No lower tile is left to join it, so it must belong to
  // the pair, to a pong or to a run that starts here; trying those three covers every reading. The
  // counts are a copy, so a deeper call cannot disturb this one.
  int k = 0;
  while (k < 34 && c[k] == 0) ++k;
  // All tiles are used up. Without a pair the hand is not complete, so an empty hand on its own
  // gives false.
  if (k == 34) return pairTaken;
  // A successful pair may still be the wrong choice, so the tiles go back before the next try.
  // Counts 3, 3, 3, 2 on the first four kinds work out as a pair of the first, one run from it and
  // two runs from the second.
  if (!pairTaken && c[k] >= 2) {
    c[k] -= 2;
    if (completes(c, true)) return true;
    c[k] += 2;
  }
  if (c[k] >= 3) {
    c[k] -= 3;
    if (completes(c, pairTaken)) return true;
    c[k] += 3;
  }
  // Kinds from 27 up form no runs, and a run has to start at one of the first seven places of its
  // suit; otherwise it would spill into the next suit.
  if (k < 27 && k % 9 <= 6 && c[k + 1] && c[k + 2]) {
    --c[k], --c[k + 1], --c[k + 2];
    if (completes(c, pairTaken)) return true;
  }
  return false;
}

// The three kinds of a chow code, and the tile shown in the middle (the claimed one).
std::array<int, 3> chowKinds(int code) {
  // The code is suit * 21 + low * 3 + order. Code 62 gives suit 2, low 6 and order 2, so base is
  // 24 and the result is 25, 24, 26: the lowest tile was claimed and stands in the middle.
  const int suit = code / 21, low = (code % 21) / 3, order = code % 3;
  const int base = suit * 9 + low;
  if (order == 0) return {base, base + 1, base + 2};
  if (order == 1) return {base, base + 2, base + 1};
  return {base + 1, base, base + 2};
}

// What one seat holds as its latest record gives it.
struct Holdings {
  // Tile numbers in the order of the log. A tile just drawn is not among them; it waits in drawn.
  std::vector<int> hand;
  std::vector<int> chows, pongs, kongs, concealedKongs, bonus;
  int drawn = -1;  // the tile of a draw record, until the seat's next record

  // Bonus tiles are not melds. Concealed kongs count, because they too take the place of a set in
  // the hand.
  int meldCount() const {
    return static_cast<int>(chows.size() + pongs.size() + kongs.size() + concealedKongs.size());
  }
};

// Walks a whole log the way a careful reader of the format would, and reports the first
// thing that breaks the format or the game's rules.
class LogChecker {
 public:
  // Empty when the log is sound; otherwise "line N: what is wrong".
  std::string check(const std::string& log) {
    // Feeds the log line by line to a state machine and stops at the first problem. State, scores
    // and counts stay in the object afterwards, so each log needs a fresh checker.
    if (log.empty()) return "empty log";
    if (log.size() < 2 || log.substr(log.size() - 2) != "\r\n") return "the log does not end with CR LF";
    std::vector<std::string> lines = splitAt(log, '\n');
    // The text ends with a line feed, so splitAt leaves one empty piece that is not a line.
    lines.pop_back();  // after the last line end
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Set before any test of the line, because at() puts it in the message; lines count from 1.
      lineNumber_ = i + 1;
      if (lines[i].empty() || lines[i].back() != '\r') return at("a line does not end with CR LF");
      lines[i].pop_back();
      if (lines[i].find('\r') != std::string::npos) return at("a CR inside a line");
      const std::string problem = line(splitAt(lines[i], ','));
      if (!problem.empty()) return at(problem);
    }
    // A log may stop only after a score record or a drawn-hand line, the two that lead back to
    // this state. A log cut at a line end is caught here.
    if (state_ != kBetweenHands) return "the last hand has no end line";
    return {};
  }

  int hands = 0;
  int wins = 0;
  std::map<std::string, int> wordCounts;

 private:
  enum State { kBetweenHands, kSeatLines, kPlaying, kTaiLines };

  std::string at(const std::string& problem) const { return "line " + std::to_string(lineNumber_) + ": " + problem; }

  // The state decides which kinds of line may come next, and each handler moves the state on. A
  // score record straight after play, with no tai line, falls through to actionRecord and fails
  // there on its field count.
  std::string line(const std::vector<std::string>& f) {
    switch (state_) {
      case kBetweenHands: return header(f);
      case kSeatLines: return seatLine(f);
      case kPlaying:
        if (f[0] == words::kDrawnHand) return drawnHand(f);
        if (f[0] == words::kTai) return taiLine(f);
        return actionRecord(f);
      case kTaiLines:
        if (f[0] == words::kTai) return taiLine(f);
        if (f[0] == words::kScore) return scoreRecord(f);
        return "a tai line is followed by neither a tai line nor the score record";
    }
    return "unreachable";
  }

  std::string header(const std::vector<std::string>& f) {
    if (f.size() != 5 || !f[0].empty()) return "a hand does not start with a five-field header";
    // The wind text is three characters of two bytes each, so the middle one starts at byte 2.
    if (f[1].size() != 6 || f[1].substr(2, 2) != words::kWind) return "the wind text is not wind, 風, wind";
    const int dealer = number(f[2]), run = number(f[3]);
    if (dealer < 0 || dealer > 3 || run < 0) return "dealer or run count out of range";
    if (number(f[4]) != dealer) return "the East seat is not the dealer";
    if (hands > 0) {
      // The dealer keeps the deal (run + 1) after winning or a drawn hand, else it passes on.
      const bool keeps = lastDealerKept_;
      // lastDealerKept_ was set by the ending of the hand before. From dealer 3 with run 1, a kept
      // deal must show dealer 3 and run 2, and a passed one dealer 0 and run 0.
      if (keeps && (dealer != dealer_ || run != run_ + 1)) return "the dealer should have kept the deal";
      if (!keeps && (dealer != (dealer_ + 1) % 4 || run != 0)) return "the deal should have passed on";
      // The text must stay the same when the deal is kept and must change when it passes.
      if (keeps != (f[1] == windText_)) return "the wind text does not follow the deal";
    }
    // Stored only after the comparisons above, which need the values of the hand before. The
    // scores are not reset, since they run on from hand to hand.
    dealer_ = dealer, run_ = run, windText_ = f[1];
    seats_ = {};
    seen_ = 0;
    // Of 144 tiles, 64 are dealt to the hands and 16 are never drawn, which leaves 64. Dealt bonus
    // tiles are taken off as the seat lines are read.
    remain_ = 64;
    turn_ = 0;
    discards_.clear();
    winners_.clear();
    sharedWinningTiles_ = 0;
    state_ = kSeatLines;
    ++hands;
    return {};
  }

  std::string seatLine(const std::vector<std::string>& f) {
    if (f.size() != 10 || !f[0].empty()) return "a seat line does not have ten fields and an empty field 0";
    const int seat = number(f[1]);
    // seen_ runs from 0 to 3 here, so this test also keeps the index into seats_ in range.
    if (seat != seen_) return "seat lines are not in seat order";
    const std::string problem = readHoldings(seats_[seat], f);
    if (!problem.empty()) return problem;
    if (seats_[seat].hand.size() != 16 || seats_[seat].meldCount() != 0) return "a seat is not dealt 16 tiles";
    // A seat shows its bonus tiles on top of 16 playing tiles, so each bonus tile has cost the
    // wall one more.
    remain_ -= static_cast<int>(seats_[seat].bonus.size());
    // The count of tiles can only add up once all four seats are known, so the first conservation
    // check waits for the last seat line.
    if (++seen_ == 4) {
      state_ = kPlaying;
      return conservation();
    }
    return {};
  }

  // Replaces everything in h, including the drawn tile, with fields 4 to 9 of a record. The caller
  // must have checked that there are ten fields. On a problem h is left partly filled.
  std::string readHoldings(Holdings& h, const std::vector<std::string>& f) {
    h = Holdings{};
    for (const std::string& code : words(f[4])) {
      const int index = codeIndex(code);
      if (index < 0 || index >= 34) return "not a playing tile in a hand: " + code;
      h.hand.push_back(index);
    }
    for (const std::string& code : words(f[5])) {
      const int n = number(code);
      // Three suits, seven lowest tiles and three orders make 63 codes, 0 to 62; chowKinds relies
      // on this range.
      if (n < 0 || n > 62) return "chow code out of range: " + code;
      h.chows.push_back(n);
    }
    for (auto [field, list] : {std::pair{6, &h.pongs}, {7, &h.kongs}, {8, &h.concealedKongs}})
      for (const std::string& entry : words(f[field])) {
        const int n = number(entry);
        // Turning the number back into text refuses what atoi lets through, such as "07" or "7x".
        if (n < 0 || n >= 34 || std::to_string(n) != entry) return "meld entry out of range: " + entry;
        list->push_back(n);
      }
    for (const std::string& rank : words(f[9])) {
      if (rank.size() != 1 || rank[0] < '0' || rank[0] > '7') return "bonus rank out of range: " + rank;
      // Ranks 0 to 7 become tile numbers 34 to 41, after the playing tiles.
      h.bonus.push_back(34 + rank[0] - '0');
    }
    return {};
  }

  std::string actionRecord(const std::vector<std::string>& f) {
    if (f.size() != 10) return "an action record does not have ten fields";
    if (f[0].empty() || f[0].find_first_not_of("0123456789") != std::string::npos) return "bad turn number";
    const int turn = number(f[0]);
    // Equal numbers are allowed, as several records may belong to one turn; only a step back is an
    // error.
    if (turn < turn_ || turn < 1 || turn > 99) return "turn numbers must rise from 1 and stay below 100";
    turn_ = turn;
    const int seat = number(f[1]);
    if (f[1].size() != 1 || seat < 0 || seat > 3) return "bad seat number";
    const std::string word = f[2];
    ++wordCounts[word];
    Holdings& h = seats_[seat];
    // readHoldings overwrites h below, so the checks that compare old and new holdings, and the
    // one on the drawn tile, need this copy.
    const Holdings before = h;
    if (word == words::kReady) {
      // Ignored by the viewer, but it must still say the truth: the seat is one tile from
      // complete, and it holds what it held.
      Holdings stated;
      // Read into a separate object, so that the seat keeps its drawn tile and its holdings when
      // the record is ready.
      const std::string problem = readHoldings(stated, f);
      if (!problem.empty()) return problem;
      if (stated.hand != h.hand || stated.bonus != h.bonus || stated.meldCount() != h.meldCount())
        return "a ready record with other holdings";
      std::array<int, 34> c{};
      for (int t : h.hand) ++c[t];
      // Adds one tile of each kind in turn and takes it off again if the hand stays incomplete.
      // Melds are finished sets already, so only the tiles in the hand need to work out.
      for (int t = 0; t < 34; ++t) {
        ++c[t];
        if (completes(c, false)) return {};
        --c[t];
      }
      return "a ready record for a hand that no tile completes";
    }
    const std::string problem = readHoldings(h, f);
    if (!problem.empty()) return problem;
    const int tile = codeIndex(f[3]);
    // Every meld counts as three tiles, a kong too. A seat thus stands at 16 between turns and
    // after a draw, whose tile is not in the hand yet, at 17 after a chow or pong, and at 17 on a
    // win.
    const int size = static_cast<int>(h.hand.size()) + 3 * h.meldCount();
    // With no discard on the table this gives -1, which matches no tile number.
    const auto latest = [&]() { return discards_.empty() ? -1 : discards_.back(); };
    if (h.bonus.size() < before.bonus.size()) return "bonus tiles went away";

    if (word == words::kDraw) {
      if (tile < 0) return "a draw without a tile";
      // Bonus tiles are accepted as draws too, and they also come out of the wall.
      if (--remain_ < 0) return "drew from an empty wall";
      if (size != 16) return "wrong hand size after a draw";
      // Kept apart from the hand so that conservation() can count it, and so that a self-drawn win
      // can be matched with it. The seat's next record other than a ready record clears it.
      h.drawn = tile;
    } else if (word == words::kDiscard) {
      if (tile < 0 || tile >= 34) return "a discard without a playing tile";
      if (size != 16) return "wrong hand size after a discard";
      discards_.push_back(tile);
      discarder_ = seat;
    } else if (word == words::kChow || word == words::kPong || word == words::kKong) {
      if (tile != latest() || discarder_ == seat) return "a claim of a tile that is not another seat's latest discard";
      // A chow may come only from the seat before: after a discard by seat 3, only seat 0 may
      // chow.
      if (word == words::kChow && seat != (discarder_ + 1) % 4) return "a chow not from the seat before";
      // A chow or pong takes two tiles from the hand and adds a meld, so 16 becomes 17 until the
      // discard. A kong takes three, and its meld counts as three, so the size stays 16.
      const int wanted = word == words::kKong ? 16 : 17;
      if (size != wanted) return "wrong hand size after a claim";
      if (word == words::kChow) {
        if (h.chows.size() != before.chows.size() + 1) return "a chow without a new chow code";
        // Only the last chow code is compared, so a new chow has to be appended to the list.
        if (chowKinds(h.chows.back())[1] != tile) return "the claimed tile is not in the middle of its chow";
      }
      if (word == words::kPong && h.pongs.back() != tile) return "a pong of another tile";
      if (word == words::kKong && h.kongs.back() != tile) return "a kong of another tile";
      // Without this, conservation() would count the tile both on the table and in the meld.
      discards_.pop_back();  // the claimed tile is in the meld now
    } else if (word == words::kAddedKong || word == words::kConcealedKong) {
      if (size != 16) return "wrong hand size after a kong of the seat's own";
      // The pong is looked for in the old holdings, because the new record should list the tile as
      // a kong.
      if (word == words::kAddedKong &&
          (h.kongs.empty() || h.kongs.back() != tile ||
           std::find(before.pongs.begin(), before.pongs.end(), tile) == before.pongs.end()))
        return "an added kong without its pong";
      if (word == words::kConcealedKong && (h.concealedKongs.empty() || h.concealedKongs.back() != tile))
        return "a concealed kong of another tile";
    } else if (word == words::kWin || word == words::kSelfDrawnWin) {
      if (size != 17) return "a win without 17 tiles";
      std::array<int, 34> c{};
      for (int t : h.hand) ++c[t];
      if (!completes(c, false)) return "a win without a complete hand";
      if (word == words::kWin) {
        // A second winner on the same discard finds it already in the first winner's hand.
        if (winners_.empty()) {
          if (tile != latest() || discarder_ == seat) return "a win on a tile that is not the latest discard";
          // The winning tile is part of the winner's 17 tiles, so it leaves the table here, and is
          // remembered for any further winner on the same discard.
          discards_.pop_back();
          winningTile_ = tile;
        } else if (tile != winningTile_ || !selfDrawnWinsNone()) {
          return "a second win on another tile";
        } else {
          // Each further winner's hand shows the same tile again. conservation() takes these extra
          // copies off.
          ++sharedWinningTiles_;  // one tile, shown in every winner's hand
        }
      } else if (before.drawn != tile) {
        return "a self-drawn win on a tile not just drawn";
      }
      // The order of the wins matters: the tai lines must follow in the same order.
      winners_.push_back(seat);
      selfDrawn_ = word == words::kSelfDrawnWin;
      ++wins;
    } else {
      return "unknown action word";
    }
    return conservation();
  }

  // Every tile in exactly one place: the seats' holdings, the discards still on the table,
  // and the wall (the tiles left to draw and the sixteen that are never drawn).
  std::string conservation() const {
    // Checks the copies of each kind as well as the total, so one tile swapped for another is
    // noticed when it makes a copy too many. With three bonus tiles dealt, 67 are placed and 61
    // are left; with the 16 undrawn that makes 144.
    std::array<int, 42> count{};
    int placed = 0;
    const auto put = [&](int tile, int times) { count[tile] += times, placed += times; };
    for (const Holdings& h : seats_) {
      for (int t : h.hand) put(t, 1);
      for (int code : h.chows)
        for (int t : chowKinds(code)) put(t, 1);
      for (int t : h.pongs) put(t, 3);
      for (int t : h.kongs) put(t, 4);
      for (int t : h.concealedKongs) put(t, 4);
      for (int t : h.bonus) put(t, 1);
      if (h.drawn >= 0) put(h.drawn, 1);
    }
    for (int t : discards_) put(t, 1);
    // With two winners on one discard both hands hold the tile, so one copy too many was placed
    // above.
    if (sharedWinningTiles_) put(winningTile_, -sharedWinningTiles_);
    for (int t = 0; t < 42; ++t)
      if (count[t] > (t < 34 ? 4 : 1)) return "more than every copy of " + std::string(tiles::kCodes[t]);
    if (placed + remain_ + 16 != 144)
      return "tiles lost or made: " + std::to_string(placed) + " placed, " + std::to_string(remain_) + " left";
    return {};
  }

  // Asked only when the hand already has a winner. selfDrawn_ is not reset by a header, so before
  // the first win it may still describe an earlier hand.
  bool selfDrawnWinsNone() const { return !selfDrawn_; }

  std::string drawnHand(const std::vector<std::string>& f) {
    if (f.size() != 1) return "the drawn-hand line has more than its word";
    if (remain_ != 0) return "a drawn hand with tiles left to draw";
    if (!winners_.empty()) return "a drawn hand after a win";
    // No score record follows a drawn hand, so the next header is checked straight against this.
    lastDealerKept_ = true;
    state_ = kBetweenHands;
    return {};
  }

  std::string taiLine(const std::vector<std::string>& f) {
    if (f.size() != 6) return "a tai line does not have six fields";
    if (f[2] == words::kReady) return "field 2 of a tai line reads as the ready word";
    // The nth tai line belongs to the nth winner. The bounds test below also refuses a tai line in
    // a hand without any winner.
    const std::size_t index = taiLines_++;
    if (index >= winners_.size()) return "more tai lines than winners";
    if (number(f[2]) != winners_[index]) return "a tai line for a seat that did not win";
    const int base = number(f[1]), total = number(f[3]);
    // A self-drawn win is paid by three seats, any other by the discarder alone. A base of 5 thus
    // needs a total of at least 15 when self-drawn.
    const int payers = selfDrawn_ ? 3 : 1;
    if (base < 0 || total < payers * base) return "the total tai is below the base tai over the payers";
    if ((f[5].find(words::kSelfDrawnWin) != std::string::npos) != selfDrawn_)
      return "the scoring text and the kind of win disagree";
    if (f[5].empty()) return "an empty scoring text";
    state_ = kTaiLines;
    return {};
  }

  std::string scoreRecord(const std::vector<std::string>& f) {
    if (f.size() != 5) return "a score record does not have five fields";
    if (taiLines_ != winners_.size()) return "not one tai line for each winner";
    std::array<int, 4> now{};
    int sum = 0;
    for (int s = 0; s < 4; ++s) {
      now[s] = number(f[1 + s]);
      // The record holds running totals, so the change is the difference from the last record, or
      // from zero for the first.
      const int change = now[s] - scores_[s];
      sum += change;
      const bool won = std::find(winners_.begin(), winners_.end(), s) != winners_.end();
      // Every winner must gain, and no other seat may; a loser's change may be zero. From 0, 0, 0,
      // 0 to 9, -3, -3, -3 fits a win by seat 0 alone.
      if (won != (change > 0)) return "a score change that does not follow the win";
    }
    if (sum != 0) return "the score changes do not sum to zero";
    scores_ = now;
    // Must come before the winners are cleared, since the next header is checked against it.
    lastDealerKept_ = std::find(winners_.begin(), winners_.end(), dealer_) != winners_.end();
    winners_.clear();
    taiLines_ = 0;
    state_ = kBetweenHands;
    return {};
  }

  std::size_t lineNumber_ = 0;
  State state_ = kBetweenHands;
  std::array<Holdings, 4> seats_;
  std::array<int, 4> scores_{};
  std::vector<int> discards_;  // on the table and not claimed, in discarding order
  std::vector<int> winners_;
  std::size_t taiLines_ = 0;
  bool selfDrawn_ = false;
  int winningTile_ = -1;
  int sharedWinningTiles_ = 0;
  // Read together with discards_: it means something only while the latest discard is still on the
  // table.
  int discarder_ = -1;
  int seen_ = 0;
  // Tiles that can still be drawn, without the sixteen that stay in the wall.
  int remain_ = 64;
  int turn_ = 0;
  int dealer_ = 0, run_ = 0;
  bool lastDealerKept_ = false;
  std::string windText_;
};

// Games on many seeds, in blocks that ctest runs as tests of their own (and so spreads
// over its jobs). Within each block every action word turns up.
struct SeedBlock {
  // Becomes part of the test name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  int windRounds;
  int firstSeed;
  int lastSeed;
};
// A failing case prints its name, not its bytes.
void PrintTo(const SeedBlock& c, std::ostream* out) { *out << c.name; }

class SimulatorSeeds : public ::testing::TestWithParam<SeedBlock> {};

TEST_P(SimulatorSeeds, GamesFollowTheFormatAndTheRules) {
  const SeedBlock& block = GetParam();
  std::map<std::string, int> words;
  for (int seed = block.firstSeed; seed <= block.lastSeed; ++seed) {
    GameOptions options;
    options.seed = static_cast<std::uint64_t>(seed);
    options.windRounds = block.windRounds;
    LogChecker checker;
    const std::string problem = checker.check(playGame(options));
    ASSERT_EQ(problem, "") << "seed " << seed;
    // Each of the four seats deals at least once in a wind round, and kept deals only add hands:
    // at least 4 for one round and 16 for four.
    EXPECT_GE(checker.hands, 4 * block.windRounds) << "seed " << seed;
    // Summed over the block, because a single game need not contain the rarer words, such as a
    // concealed kong.
    for (const auto& [word, count] : checker.wordCounts) words[word] += count;
  }
  for (std::string_view word : {words::kDraw, words::kDiscard, words::kChow, words::kPong, words::kKong,
                                words::kAddedKong, words::kConcealedKong, words::kReady, words::kWin,
                                words::kSelfDrawnWin}) {
    // Looking up a word that no game used creates it with count 0, so the check fails as it
    // should.
    EXPECT_GT(words[std::string(word)], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, SimulatorSeeds,
    ::testing::Values(SeedBlock{"EastRoundSeeds1To50", 1, 1, 50}, SeedBlock{"EastRoundSeeds51To100", 1, 51, 100},
                      SeedBlock{"EastRoundSeeds101To150", 1, 101, 150},
                      SeedBlock{"EastRoundSeeds151To200", 1, 151, 200}, SeedBlock{"FullGameSeeds1To10", 4, 1, 10},
                      SeedBlock{"FullGameSeeds11To20", 4, 11, 20}),
    [](const ::testing::TestParamInfo<SeedBlock>& info) { return std::string(info.param.name); });

// The checker above is what the simulator's tests rest on: it must see broken logs.
TEST(Simulator, TheLogCheckerFindsBrokenLogs) {
  GameOptions options;
  options.seed = 17;
  options.windRounds = 1;
  const std::string log = playGame(options);
  // Gives the offset of the first line that begins with the text. The search includes the line end
  // before it, so the very first line cannot be found, and the text has to occur in this log.
  const auto lineStarting = [&](std::string_view start) { return log.find(std::string("\r\n").append(start)) + 2; };
  // Removes the line together with its own CR LF, so the rest still has sound line ends and only
  // the missing content can be at fault.
  const auto withoutLine = [&](std::size_t at) { return log.substr(0, at) + log.substr(log.find("\r\n", at) + 2); };
  struct Case {
    const char* what;
    std::string broken;
  };
  std::string lineFeeds;
  for (char c : log)
    if (c != '\r') lineFeeds += c;
  std::string badScore = log;
  // Puts a digit before the first score, 12 becoming 112 for instance, while the other three stay
  // as they were.
  badScore.insert(lineStarting("score,") + 6, "1");
  const Case cases[] = {
      {"LF line ends", lineFeeds},
      {"score changes that do not sum to zero", badScore},
      {"a draw left out", withoutLine(lineStarting("2,"))},
      {"a tai line left out", withoutLine(lineStarting(std::string(words::kTai) + ","))},
      {"a hand cut short", log.substr(0, lineStarting("5,"))},
  };
  // The untouched log has to pass first, or the refusals below would prove nothing about the
  // damage.
  EXPECT_EQ(LogChecker().check(log), "");
  for (const Case& c : cases) EXPECT_NE(LogChecker().check(c.broken), "") << c.what;
}

TEST(Simulator, TheSameSeedGivesTheSameBytesAndOtherSeedsOtherGames) {
  GameOptions options;
  options.windRounds = 1;
  options.seed = 7;
  const std::string first = playGame(options);
  EXPECT_EQ(playGame(options), first);
  options.seed = 8;
  EXPECT_NE(playGame(options), first);
}

TEST(Simulator, OptionsBoundTheGame) {
  // Seat lines also start with a comma, so the field count of five is what tells a header apart.
  // Each line still ends in a CR, which does no harm because only field 1 is returned.
  const auto headers = [](const std::string& log) {
    std::vector<std::string> found;
    for (const std::string& line : splitAt(log, '\n'))
      if (line.rfind(",", 0) == 0 && splitAt(line, ',').size() == 5) found.push_back(splitAt(line, ',')[1]);
    return found;
  };
  GameOptions options;
  options.seed = 3;
  options.maxHands = 2;
  EXPECT_EQ(headers(playGame(options)).size(), 2u);

  // Zero sets no limit on the hands: the round has to run on to its last dealer for the checks
  // below to hold.
  options.maxHands = 0;
  options.windRounds = 1;
  const std::vector<std::string> eastRound = headers(playGame(options));
  for (const std::string& wind : eastRound) EXPECT_EQ(wind.substr(0, 2), "\xAA\x46");  // 東
  EXPECT_EQ(eastRound.front(), "\xAA\x46\xAD\xB7\xAA\x46");  // 東風東
  EXPECT_EQ(eastRound.back(), "\xAA\x46\xAD\xB7\xA5\x5F");   // 東風北

  options.windRounds = 4;
  EXPECT_EQ(headers(playGame(options)).back(), "\xA5\x5F\xAD\xB7\xA5\x5F");  // 北風北
}

// The committed samples are what the simulator makes from their seeds, so that the
// commands in the README make them again.
TEST(Simulator, SampleLogsAreWhatTheirOptionsMake) {
  struct Case {
    const char* file;
    std::uint64_t seed;
    int windRounds;
    int maxHands;
  };
  for (const Case& c : {Case{"test2.csv", 17, 1, 0}, Case{"full_game.csv", 1, 4, 0}, Case{"short_game.csv", 2, 4, 2}}) {
    // Binary mode keeps the CR LF line ends, which are part of the comparison.
    std::ifstream in(std::string(SAMPLE_LOG_DIR) + "/" + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GameOptions options;
    options.seed = c.seed;
    options.windRounds = c.windRounds;
    options.maxHands = c.maxHands;
    // Compared inside EXPECT_TRUE so that a failure prints the file name and not two whole logs.
    EXPECT_TRUE(playGame(options) == committed) << c.file << " differs from what its options make";
    EXPECT_EQ(LogChecker().check(committed), "") << c.file;
  }
}

TEST(Simulator, GamesReplayInTheEngineAndTheTableFollowsTheLog) {
  for (std::uint64_t seed : {1u, 2u, 5u, 11u}) {
    GameOptions options;
    options.seed = seed;
    options.windRounds = 2;
    const std::string log = playGame(options);
    std::vector<std::string> messages;
    // Every message of the engine lands in the vector, which must still be empty at the end.
    Subject subject("simulated.csv", log, [&](const std::string& m) { messages.push_back(m); });
    std::ostringstream summaries;
    subject.setSummaryStream(summaries);
    subject.setCheckTileCodes(true);

    int steps = 0, compared = 0;
    while (subject.run()) {
      ++steps;
      ASSERT_GE(subject.getRemainCount(), 0) << "seed " << seed << " step " << steps;
      // The line applied last, when it is an action record: the acting seat's hand is the
      // log's hand text, and its meld row holds every tile of the log's meld lists.
      const std::string_view last =
          subject.currRound < subject.roundCount && subject.currLine > 0
              ? subject.logs.line(subject.currRound, subject.currTurn, subject.currLine - 1)
              : std::string_view{};
      // With no line applied, last is empty and splits into one field, so the size test below
      // skips the step. Headers, tai lines and score records drop out in the same way, and seat
      // lines by their empty field 0.
      const std::vector<std::string> f = splitAt(last, ',');
      if (f.size() != 10 || f[0].empty() || f[2] == words::kReady) continue;
      const Player& seat = *subject.players[number(f[1])];
      std::vector<std::string> hand;
      for (const tiles::Tile t : seat.hand) hand.push_back(t.isKind() ? std::string(t.code()) : "?");
      // Compares the order as well as the tiles.
      ASSERT_EQ(hand, words(f[4])) << "seed " << seed << ": " << last;
      std::size_t meldTiles = 0;
      for (const Player::Meld& meld : seat.melds) meldTiles += meld.size();
      // A chow or pong holds three tiles and either kind of kong four, so one chow and one
      // concealed kong make 7.
      const std::size_t expected = 3 * (words(f[5]).size() + words(f[6]).size()) +
                                   4 * (words(f[7]).size() + words(f[8]).size());
      ASSERT_EQ(meldTiles, expected) << "seed " << seed << ": " << last;
      ASSERT_EQ(seat.bonus.size(), words(f[9]).size()) << "seed " << seed << ": " << last;
      ++compared;
    }
    // Guards against a loop that skips nearly every step and so passes without having compared
    // much.
    EXPECT_GT(compared, steps / 2) << "seed " << seed;
    EXPECT_EQ(subject.currRound, subject.roundCount);
    EXPECT_EQ(messages, std::vector<std::string>{}) << "seed " << seed;
    // One summary line for each tai line of the log.
    std::size_t taiLines = 0;
    // The search is pinned to position 0, so it is a test for a prefix, and the result adds 0 or
    // 1.
    for (const std::string& line : splitAt(log, '\n')) taiLines += line.rfind(words::kTai, 0) == 0;
    std::size_t summaryLines = 0;
    for (char c : summaries.str()) summaryLines += c == '\n';
    EXPECT_EQ(summaryLines, taiLines) << "seed " << seed;
  }
}

TEST(SimulatorRules, CompleteHandsAndDistanceFromReady) {
  const auto counts = [](std::string_view codes) {
    std::vector<int> tiles;
    for (const std::string& code : words(codes)) tiles.push_back(codeIndex(code));
    return simulate::countTiles(tiles);
  };
  struct Case {
    const char* hand;
    // Sets still to be made from the tiles in the hand: 5 for a hand without melds, 0 when only
    // the pair is left.
    int setsNeeded;
    bool complete;
    // Counts the tiles missing to a ready hand: 0 is ready and -1 complete. The last case holds no
    // set and no pair; five sets at 2 each make 10, and five gapped pairs such as 0A 2A save 1
    // each, which leaves 5.
    int shanten;
  };
  const Case cases[] = {
      {"0A 1A 2A 3A 4A 5A 6A 7A 8A 0B 0B 0B 1C 2C 3C 0D 0D", 5, true, -1},
      {"0A 1A 2A 3A 4A 5A 6A 7A 8A 0B 0B 0B 1C 2C 3C 0D 1D", 5, false, 0},
      {"0E 0E", 0, true, -1},
      {"0E", 0, false, 0},
      {"0A 0A 0A 1A 1A 1A 2A 2A 2A 3A 3A", 3, true, -1},  // read as runs or as pongs
      {"0A 2A 4A 6A 8A 0B 2B 4B 6B 8B 0C 2C 4C 6C 8C 0D", 5, false, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(simulate::isComplete(counts(c.hand)), c.complete) << c.hand;
    EXPECT_EQ(simulate::shanten(counts(c.hand), c.setsNeeded), c.shanten) << c.hand;
  }
}

}  // namespace
