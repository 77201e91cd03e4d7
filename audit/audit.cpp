#include "audit/audit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/waits.h"
#include "player/player.h"
#include "replay/game_log.h"
#include "replay/line_kind.h"
#include "tiles/text.h"
#include "tiles/tile.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

namespace audit {

namespace {

// What a seat keeps of each list before the rest is only counted, as the viewer does.
constexpr std::size_t kMaxEntries = Player::kMaxEntries;
constexpr int kNoTile = -1;
// The bonus tiles follow the playing kinds in the catalogue.
constexpr int kFirstBonus = static_cast<int>(tiles::kPlayingKinds);
constexpr int kKinds = static_cast<int>(tiles::kTileCount);

using Counts = std::array<int, tiles::kTileCount>;

int tileIndex(std::string_view code) { return tiles::codeIndex(code); }

std::string codeOf(int tile) {
  return tile >= 0 && tile < kKinds ? std::string(tiles::kCodes[static_cast<std::size_t>(tile)]) : std::string("?");
}

// The three tiles of a chow code, or none for a code outside the suits A to C.
std::optional<std::array<int, 3>> chowTiles(int code) {
  if (code < 0 || code >= 63) return std::nullopt;
  const int suit = code / 21, low = (code % 21) / 3;
  return std::array<int, 3>{suit * 9 + low, suit * 9 + low + 1, suit * 9 + low + 2};
}

// One line as the replay reads it.
struct Record {
  std::string line;
  text::Fields fields;
  std::uint64_t number = 0;
  std::uint32_t hand = UINT32_MAX;
  std::uint32_t group = 0;
  Record() = default;
  // The fields look into `line`: a copy splits its own line.
  Record(const Record& o) : line(o.line), number(o.number), hand(o.hand), group(o.group) { resplit(o); }
  Record& operator=(const Record& o) {
    if (this != &o) {
      line = o.line;
      number = o.number;
      hand = o.hand;
      group = o.group;
      resplit(o);
    }
    return *this;
  }
  void resplit(const Record& o) { fields = o.fields.empty() ? text::Fields{} : text::splitAll(line, ','); }
  bool empty() const { return fields.empty(); }
  std::size_t size() const { return fields.size(); }
  std::string_view operator[](std::size_t i) const { return fields[i]; }
  std::string_view field(std::size_t i) const { return fields.field(i); }
};

// Walks the log's lines in the order the viewer replays them.
class Cursor {
 public:
  explicit Cursor(const GameLog& log) : log_(log), hands_(log.handCount()) {}
  // The next line, or an empty record at the end.
  bool next(Record& record) {
    while (hand_ < hands_) {
      if (turn_ >= log_.turnGroupCount(hand_)) {
        ++hand_;
        turn_ = 0;
        continue;
      }
      if (index_ >= log_.lineCount(hand_, turn_)) {
        turn_ = log_.nextFilledTurn(hand_, turn_ + 1);
        index_ = 0;
        continue;
      }
      record.line.assign(log_.line(hand_, turn_, index_));
      record.number = log_.lineNumber(hand_, turn_, index_);
      record.hand = hand_;
      record.group = turn_;
      record.fields = text::splitAll(record.line, ',');
      last_ = record.number;
      lastHand_ = hand_;
      ++index_;
      return true;
    }
    record = Record{};
    record.number = last_;
    record.hand = lastHand_;
    return false;
  }
  // After a hand's set-up the replay goes on at turn 1.
  void toTurnOne() {
    if (hand_ < hands_) turn_ = 1;
  }
  std::uint32_t hand() const { return hand_; }

 private:
  const GameLog& log_;
  std::uint32_t hands_;
  std::uint32_t hand_ = 0, turn_ = 0, index_ = 0;
  std::uint64_t last_ = 0;
  std::uint32_t lastHand_ = UINT32_MAX;
};

// The findings kept, in the --audit order, at most kMaxFindings; the rest only counted.
class Collected {
 public:
  explicit Collected(std::size_t limit) : limit_(limit) {}
  void add(std::uint64_t line, std::uint32_t hand, bool rules, std::string message) {
    if (full_ && line > highestKept_) {
      // Past the lines of as many findings as are kept: it can only be left out (once,
      // when a line read twice repeats it). A log of millions of faults then costs no
      // sorting for those beyond the bound.
      if (line != skippedLine_) {
        skippedLine_ = line;
        skipped_.clear();
      }
      if (std::find(skipped_.begin(), skipped_.end(), message) != skipped_.end()) return;
      skipped_.push_back(std::move(message));
      ++leftOut_;
      return;
    }
    list_.push_back({{line, hand, std::move(message), rules}, rules, serial_++});
    if (list_.size() >= 2 * limit_ + 16) settle();
  }
  void settle() {
    std::stable_sort(list_.begin(), list_.end(), [](const Entry& a, const Entry& b) {
      if (a.finding.line != b.finding.line) return a.finding.line < b.finding.line;
      if (a.rules != b.rules) return !a.rules;
      return a.serial < b.serial;
    });
    // A line read twice repeats what it breaks: said once.
    std::vector<Entry> unique;
    std::size_t lineStart = 0;
    for (Entry& e : list_) {
      if (unique.empty() || unique.back().finding.line != e.finding.line) lineStart = unique.size();
      const bool repeated =
          std::any_of(unique.begin() + static_cast<std::ptrdiff_t>(lineStart), unique.end(),
                      [&](const Entry& u) { return u.finding.message == e.finding.message; });
      if (repeated) continue;
      if (unique.size() < limit_) {
        unique.push_back(std::move(e));
      } else {
        ++leftOut_;
      }
    }
    list_ = std::move(unique);
    full_ = list_.size() >= limit_ && !list_.empty();
    if (full_) highestKept_ = list_.back().finding.line;
  }
  std::size_t limit() const { return limit_; }
  // Findings known to lie past the kept ones: counted, never looked at.
  void leaveOut(std::uint64_t count) { leftOut_ += count; }
  Report take() {
    settle();
    Report report;
    report.leftOut = leftOut_;
    report.findings.reserve(list_.size());
    for (Entry& e : list_) report.findings.push_back(std::move(e.finding));
    return report;
  }

 private:
  struct Entry {
    Finding finding;
    bool rules;
    std::uint64_t serial;
  };
  std::vector<Entry> list_;
  std::size_t limit_;
  std::uint64_t serial_ = 0;
  std::uint64_t leftOut_ = 0;
  // Settled with `limit_` findings, the highest on line highestKept_; the findings left
  // out since on skippedLine_.
  bool full_ = false;
  std::uint64_t highestKept_ = 0;
  std::uint64_t skippedLine_ = 0;
  std::vector<std::string> skipped_;
};

// A seat's holdings as one record gives them, read for the rules.
struct Holdings {
  Counts hand{};
  int handSize = 0;
  std::array<std::vector<int>, 4> melds;  // chow codes, pongs, kongs, concealed kongs; sorted
  std::vector<int> bonus;                 // catalogue indices, sorted
  Counts seen{};                          // the copies of each tile all of the above show
  // A pong list entry that is also in the kong list is the pong an added kong grew from.
  bool keptPong(int tile) const { return std::find(melds[2].begin(), melds[2].end(), tile) != melds[2].end(); }
  int meldCount() const {
    int pongs = 0;
    for (int t : melds[1]) pongs += keptPong(t) ? 0 : 1;
    return static_cast<int>(melds[0].size() + melds[2].size() + melds[3].size()) + pongs;
  }
};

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

// Into `h`, whose lists' room is used again: a record's holdings are read at every record.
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

// `after` less `before`, as multisets of sorted lists; nullopt when `after` drops one.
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

// A hand holding its winning tile is complete when the rest waits on that tile.
bool completesWith(const Counts& hand, int winning) {
  if (winning < 0 || winning >= kKinds || hand[static_cast<std::size_t>(winning)] == 0) return false;
  Counts before = hand;
  --before[static_cast<std::size_t>(winning)];
  const std::vector<std::size_t> kinds = analysis::waits(before);
  return std::find(kinds.begin(), kinds.end(), static_cast<std::size_t>(winning)) != kinds.end();
}

// The rules side: one hand's table as the log shows it.
class Table {
 public:
  using Say = std::function<void(std::uint64_t, std::uint32_t, std::string)>;
  explicit Table(Say say) : say_(std::move(say)) {}

  // Every record read: a record of a hand whose header was not read is not checked.
  void enter(std::uint32_t hand) {
    if (hand == hand_) return;
    finishHand(0);
    *this = Table(std::move(say_));
    hand_ = hand;
  }
  // A header: a new hand starts.
  void header(const Record& r) {
    finishHand(r.number);
    *this = Table(std::move(say_));
    inHand_ = true;
    hand_ = r.hand;
    auto dealer = text::parseDecimal(r.field(2));
    auto east = text::parseDecimal(r.field(4));
    dealer_ = dealer && *dealer >= 0 && *dealer <= 3 ? *dealer : -1;
    east_ = east && *east >= 0 && *east <= 3 ? *east : -1;
  }
  // The seat line read at table position `position`.
  void seatLine(const Record& r, int position, int seat) {
    if (!inHand_) return;
    positions_[static_cast<std::size_t>(position)] = seat;
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    if (s.present) {
      say(r.number, "seat lines name seat " + std::to_string(seat) + " twice; this hand's rules are not checked");
      broken_ = true;
    }
    s.present = true;
    s.held = readHoldings(r);
    remain_ -= static_cast<int>(s.held.bonus.size());
    if (s.held.meldCount() != 0) say(r.number, "seat " + std::to_string(seat) + " starts the hand with melds");
    checkSize(r.number, seat, 16);
    bonusInHand(r.number, seat);
    line_ = r.number;
  }
  void setUpDone() {
    if (!inHand_) return;
    for (const Seat& s : seats_) broken_ = broken_ || !s.present;
    if (broken_) return;
    checkSight(line_);
    state_ = kOpen;
    actor_ = dealer_ >= 0 ? dealer_ : east_;
  }

  void action(const Record& r, int seat) {
    if (!active()) return;
    line_ = r.number;
    // One handler for each action word; the ready word's record only checks the hand.
    struct Handled {
      std::string_view word;
      const char* name;
      void (Table::*handler)(Move&);
    };
    static constexpr Handled handled[] = {
        {words::kDraw, "draw", &Table::draw},
        {words::kDiscard, "discard", &Table::discard},
        {words::kChow, "chow", &Table::chow},
        {words::kPong, "pong", &Table::pong},
        {words::kKong, "kong", &Table::kong},
        {words::kAddedKong, "added kong", &Table::addedKong},
        {words::kConcealedKong, "concealed kong", &Table::concealedKong},
        {words::kReady, "ready", &Table::ready},
        {words::kWin, "win", &Table::win},
        {words::kSelfDrawnWin, "self-drawn win", &Table::selfDrawnWin},
    };
    const std::string_view word = r[2];
    const Handled* const found =
        std::find_if(std::begin(handled), std::end(handled), [&](const Handled& h) { return h.word == word; });
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    // The seat's holdings before this record go to scratch_ in exchange, for the next.
    readHoldings(r, scratch_);
    Move m{r, seat, word, found == std::end(handled) ? nullptr : found->name, s, "seat " + std::to_string(seat),
           scratch_, tileIndex(r.field(3)), s.held.hand};
    if (found == std::end(handled)) {
      say(r.number, "unknown action word \"" + text::printable(word, 64) + "\"; its record only sets the holdings");
      std::swap(s.held, m.now);
      s.pending.clear();
      checkSight(r.number);
      return;
    }
    (this->*found->handler)(m);
  }

  void tai(const Record& r) {
    if (!active()) return;
    const std::size_t i = tais_++;
    if (i >= wins_.size()) {
      say(r.number, "tai record without a win");
      return;
    }
    // The i-th tai record is the i-th win's: its winner and the seat that paid, when it
    // names them.
    const std::string win = "the win at line " + std::to_string(wins_[i]);
    auto named = [&](std::size_t field) -> std::optional<int> {
      auto v = text::parseDecimal(r.field(field));
      return v && *v >= 0 && *v <= 3 ? std::optional<int>(*v) : std::nullopt;
    };
    if (auto winner = named(2); winner && *winner != winners_[i]) {
      say(r.number, "tai record names seat " + std::to_string(*winner) + " as the winner; " + win + " is seat " +
                        std::to_string(winners_[i]) + "'s");
    }
    if (auto payer = named(4); payer && *payer != payers_[i]) {
      say(r.number, "tai record names seat " + std::to_string(*payer) + " as the seat that paid; " + win + " is " +
                        (payers_[i] < 0 ? std::string("self-drawn") : "from seat " + std::to_string(payers_[i])));
    }
  }
  // A score record; `changes` when it changes a seat's score (scores only change by a win).
  void score(const Record& r, bool changes) {
    if (active()) {
      missingTai();
      if (changes && wins_.empty()) say(r.number, "score record changes the scores in a hand without a win");
      ended_ = true;
    }
  }
  void drawnHand(const Record& r) {
    if (!active()) return;
    missingTai();
    if (!wins_.empty() || tais_ > 0) {
      // The wins and tai records are told above; a drawn-hand line after a win is one more.
      say(r.number, "drawn-hand line in a hand that was won");
    } else if (remain_ > 0) {
      // A hand is drawn when the wall is used up.
      say(r.number, "drawn-hand line while " + std::to_string(remain_) + (remain_ == 1 ? " tile is" : " tiles are") +
                        " left to draw");
    }
    ended_ = true;
  }
  void finishHand(std::uint64_t) {
    if (active() && !ended_) missingTai();
    ended_ = true;
  }
  // A record after the hand's set-up that no rule here reads (a tai or score record).
  bool active() const { return inHand_ && !broken_; }

 private:
  enum State { kSetUp, kOpen, kDrawn, kDiscarded, kClaimed, kMustDraw, kWon, kWonSelf };
  struct Pending {
    int tile;
    std::uint64_t line;
    bool fresh;  // drawn by the record being read: its own bonus list may leave it out
  };
  struct Seat {
    bool present = false;
    Holdings held;
    std::vector<Pending> pending;
    bool sizeOff = false;
    std::array<bool, 8> bonusHeld{};
  };
  struct Discard {
    int seat;
    int tile;
    bool claimed;
  };

  // One action record as its handler reads it: the record, its seat and word, the
  // holdings it gives, and what the handler makes of them for finish().
  struct Move {
    const Record& r;
    int seat;
    std::string_view word;
    const char* name;
    Seat& s;
    std::string who;
    Holdings& now;  // the table's scratch_
    int fieldTile;
    Counts expected;
    int sizeAdjust = 0;  // 1 for a record whose hand holds the tile about to be discarded
    bool meldsFollow = true;

    // Meld list `list` gained exactly one entry, `tile`.
    bool gainOne(std::size_t list, int& tile) const {
      auto added = gained(s.held.melds[list], now.melds[list]);
      if (!added || added->size() != 1) return false;
      tile = added->front();
      return true;
    }
    // Every meld list but `except` (and `also`) is as it was.
    bool sameOtherLists(std::size_t except, std::size_t also = 9) const {
      for (std::size_t i = 0; i < 4; ++i)
        if (i != except && i != also && now.melds[i] != s.held.melds[i]) return false;
      return true;
    }
  };

  // The seat made its move: it acts last, and its record is checked against the move.
  void endMove(Move& m) {
    actor_ = m.seat;
    finish(m.r, m.s, m.who, m.name, m.expected, m.now, m.meldsFollow, m.sizeAdjust);
    checkSight(m.r.number);
  }

  void ready(Move& m) {
    // The viewer ignores the record; its hand text is still the seat's own, at rest
    // (between a draw and its discard either hand could be meant).
    if (!(state_ == kDrawn && actor_ == m.seat)) expectHand(m.r.number, m.who, "ready", m.s.held.hand, m.now.hand);
  }

  void draw(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    if (remain_ <= 0) say(r.number, who + " draws when no tile is left");
    --remain_;
    const bool mayDraw = (state_ == kOpen && seat == actor_) || (state_ == kDiscarded && seat == nextOf(discarder_)) ||
                         (state_ == kMustDraw && seat == actor_) || (state_ == kDrawn && seat == actor_ && bonusDrawn_);
    if (!mayDraw) outOfTurn(r.number, who, "draws");
    meldsFollow = m.sameOtherLists(9);
    const bool bonus = fieldTile >= kFirstBonus;
    bool holdsDrawn = false;
    if (bonus) {
      s.pending.push_back({fieldTile, r.number, true});
    } else if (fieldTile != kNoTile) {
      // The hand text may leave the drawn tile out (our logs) or hold it.
      Counts with = expected;
      ++with[static_cast<std::size_t>(fieldTile)];
      holdsDrawn = now.hand == with || (now.hand != expected && now.handSize == s.held.handSize + 1);
      if (now.hand == with) expected = with;
    }
    drawn_ = fieldTile;
    bonusDrawn_ = bonus;
    state_ = kDrawn;
    actor_ = seat;
    finish(r, s, who, name, expected, now, meldsFollow, holdsDrawn ? 1 : 0);
    // The seat holds the drawn tile from here on, whether the text showed it or not.
    if (!bonus && fieldTile != kNoTile && !holdsDrawn) {
      ++s.held.hand[static_cast<std::size_t>(fieldTile)];
      ++s.held.seen[static_cast<std::size_t>(fieldTile)];
      ++s.held.handSize;
    }
    checkSight(r.number);
  }

  void discard(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    if (!((state_ == kDrawn && !bonusDrawn_) || state_ == kClaimed) || seat != actor_) outOfTurn(r.number, who, "discards");
    if (fieldTile != kNoTile) {
      if (expected[static_cast<std::size_t>(fieldTile)] == 0) {
        say(r.number, who + " discards " + codeOf(fieldTile) + ", which its hand does not hold");
        quiet_ = true;
      } else {
        --expected[static_cast<std::size_t>(fieldTile)];
      }
    }
    meldsFollow = m.sameOtherLists(9);
    finish(r, s, who, name, expected, now, meldsFollow, 0);
    latestDiscard_ = {seat, fieldTile, false};
    if (fieldTile != kNoTile) ++discardsInSight_[static_cast<std::size_t>(fieldTile)];
    state_ = kDiscarded;
    discarder_ = seat;
    actor_ = seat;
    checkSight(r.number);
  }

  // A claim of the latest discard (or, for a win, of a kong's tile or a win's tile shared).
  struct Claim {
    int tile = kNoTile;
    int from = -1;
    bool onDiscard = false;
    bool robbing = false;
    bool moreWins = false;
  };
  Claim claimOf(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    // A claim of the latest discard.
    const bool onDiscard = state_ == kDiscarded && latestDiscard_ && !latestDiscard_->claimed;
    const bool robbing = word == words::kWin && state_ == kMustDraw && addedKong_ != kNoTile && seat != actor_;
    const bool moreWins = word == words::kWin && state_ == kWon && winTile_ != kNoTile &&
                          std::find(winners_.begin(), winners_.end(), seat) == winners_.end() && seat != winFrom_;
    int claimed = kNoTile;
    int from = -1;
    if (moreWins) {
      claimed = winTile_;
      from = winFrom_;
    } else if (robbing) {
      claimed = addedKong_;
      from = actor_;
    } else if (onDiscard) {
      claimed = latestDiscard_->tile;
      from = latestDiscard_->seat;
    }
    if (claimed == kNoTile) {
      say(r.number, who + "'s " + name + " has no discard to claim");
      claimed = fieldTile;
    } else if (from == seat) {
      say(r.number, who + " claims its own discard (" + name + ")");
    }
    namesTile(r, who, name, claimed, "claimed");
    return {claimed, from, onDiscard, robbing, moreWins};
  }

  void chow(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    const Claim claim = claimOf(m);
    const int claimed = claim.tile;
    const int from = claim.from;
    int code = -1;
    if (!m.gainOne(0, code) || !m.sameOtherLists(0)) meldsFollow = false;
    if (from >= 0 && from != seat && seat != nextOf(from)) {
      say(r.number, who + " chows the discard of seat " + std::to_string(from) + ": only seat " +
                        std::to_string(nextOf(from)) + ", next in play order, may chow it");
    }
    const auto run = chowTiles(code);
    if (code >= 0 && !run) {
      say(r.number, who + "'s chow code " + std::to_string(code) + " names no run of a suit A to C");
    } else if (run && claimed != kNoTile) {
      if (std::find(run->begin(), run->end(), claimed) == run->end()) {
        say(r.number, who + "'s chow " + codeOf((*run)[0]) + " " + codeOf((*run)[1]) + " " + codeOf((*run)[2]) +
                          " does not use the claimed " + codeOf(claimed));
        quiet_ = true;
      } else {
        std::string lacking;
        for (int t : *run) {
          if (t == claimed) continue;
          if (expected[static_cast<std::size_t>(t)] == 0) {
            lacking += (lacking.empty() ? "" : " ") + codeOf(t);
          } else {
            --expected[static_cast<std::size_t>(t)];
          }
        }
        if (!lacking.empty()) {
          say(r.number, who + " chows " + codeOf(claimed) + " without " + lacking + " in hand");
          quiet_ = true;
        }
      }
    }
    sizeAdjust = 1;
    state_ = kClaimed;
    if (claim.onDiscard) claimLatestDiscard();
    endMove(m);
  }

  void pong(Move& m) { pongOrKong(m, true); }
  void kong(Move& m) { pongOrKong(m, false); }
  void pongOrKong(Move& m, bool pong) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    const Claim claim = claimOf(m);
    const int claimed = claim.tile;
    const std::size_t list = pong ? 1 : 2;
    int tile = kNoTile;
    if (!m.gainOne(list, tile) || !m.sameOtherLists(list) || (claimed != kNoTile && tile != claimed)) meldsFollow = false;
    const int need = pong ? 2 : 3;
    if (claimed != kNoTile) {
      int& have = expected[static_cast<std::size_t>(claimed)];
      if (have < need) {
        say(r.number, who + "'s " + name + " of " + codeOf(claimed) + " needs " + std::to_string(need) +
                          " in hand; it holds " + std::to_string(have));
        have = 0;
        quiet_ = true;
      } else {
        have -= need;
      }
    }
    sizeAdjust = pong ? 1 : 0;
    state_ = pong ? kClaimed : kMustDraw;
    addedKong_ = kNoTile;
    if (claim.onDiscard) claimLatestDiscard();
    endMove(m);
  }

  void win(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    const Claim claim = claimOf(m);
    const int claimed = claim.tile;
    const int from = claim.from;
    const bool onDiscard = claim.onDiscard;
    const bool robbing = claim.robbing;
    const bool moreWins = claim.moreWins;
    // A win: the hand text holds the winning tile.
    meldsFollow = m.sameOtherLists(9);
    if (claimed != kNoTile) ++expected[static_cast<std::size_t>(claimed)];
    winTile_ = claimed;
    winFrom_ = from;
    winners_.push_back(seat);
    payers_.push_back(from);
    wins_.push_back(r.number);
    sizeAdjust = 1;
    if (claimed != kNoTile && now.hand == expected && !completesWith(now.hand, claimed)) {
      say(r.number, who + "'s win on " + codeOf(claimed) + " is no complete hand");
    }
    if (state_ != kWon && onDiscard) claimLatestDiscard();
    if (moreWins) ++sharedWinTiles_;
    if (robbing) ++sharedWinTiles_;
    state_ = kWon;
    endMove(m);
  }

  // The seat's own go after its draw: a concealed or added kong, or a self-drawn win.
  void ownGo(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    const bool mine = state_ == kDrawn && !bonusDrawn_ && seat == actor_;
    if (!mine) {
      outOfTurn(r.number, who, word == words::kSelfDrawnWin ? std::string("wins self-drawn") : "declares a " + std::string(name));
      // Without its draw the seat's hand is not known: the log's word is taken.
      quiet_ = true;
      if (seat != actor_) drawn_ = fieldTile;
    }
  }

  void concealedKong(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    ownGo(m);
    int tile = kNoTile;
    if (!m.gainOne(3, tile) || !m.sameOtherLists(3)) meldsFollow = false;
    if (tile == kNoTile) tile = fieldTile;
    namesTile(r, who, name, tile, "kong's");
    if (tile != kNoTile) {
      int& have = expected[static_cast<std::size_t>(tile)];
      if (have < 4) {
        say(r.number, who + "'s concealed kong of " + codeOf(tile) + " needs four in hand; it holds " +
                          std::to_string(have));
        have = 0;
        quiet_ = true;
      } else {
        have -= 4;
      }
    }
    state_ = kMustDraw;
    addedKong_ = kNoTile;
    endMove(m);
  }

  void addedKong(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    ownGo(m);
    int tile = kNoTile;
    if (!m.gainOne(2, tile)) meldsFollow = false;
    if (tile == kNoTile) tile = fieldTile;
    namesTile(r, who, name, tile, "kong's");
    // The pong list keeps the kong's tile or drops it; both read the same.
    const auto& pongsBefore = s.held.melds[1];
    const bool hadPong = tile != kNoTile && std::find(pongsBefore.begin(), pongsBefore.end(), tile) != pongsBefore.end();
    if (tile != kNoTile && !hadPong) {
      say(r.number, who + "'s added kong of " + codeOf(tile) + " has no pong of it");
      quiet_ = true;
    }
    if (meldsFollow) {
      std::vector<int> pongsWithout = pongsBefore;
      auto at = std::find(pongsWithout.begin(), pongsWithout.end(), tile);
      if (at != pongsWithout.end()) pongsWithout.erase(at);
      meldsFollow = (now.melds[1] == pongsBefore || now.melds[1] == pongsWithout) && m.sameOtherLists(1, 2);
    }
    if (tile != kNoTile) {
      int& have = expected[static_cast<std::size_t>(tile)];
      if (have < 1) {
        say(r.number, who + "'s added kong of " + codeOf(tile) + " needs the tile in hand");
        quiet_ = true;
      } else {
        --have;
      }
    }
    state_ = kMustDraw;
    addedKong_ = tile;
    endMove(m);
  }

  void selfDrawnWin(Move& m) {
    [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
    ownGo(m);
    meldsFollow = m.sameOtherLists(9);
    namesTile(r, who, name, drawn_, "drawn");
    winTile_ = drawn_;
    winFrom_ = -1;
    winners_.push_back(seat);
    payers_.push_back(-1);
    wins_.push_back(r.number);
    sizeAdjust = 1;
    if (drawn_ != kNoTile && now.hand == expected && !completesWith(now.hand, drawn_)) {
      say(r.number, who + "'s self-drawn win on " + codeOf(drawn_) + " is no complete hand");
    }
    state_ = kWonSelf;
    endMove(m);
  }

  void say(std::uint64_t line, std::string message) { say_(line, hand_, std::move(message)); }

  // The latest discard leaves the pile for a claim.
  void claimLatestDiscard() {
    if (!latestDiscard_ || latestDiscard_->claimed) return;
    latestDiscard_->claimed = true;
    if (latestDiscard_->tile != kNoTile) --discardsInSight_[static_cast<std::size_t>(latestDiscard_->tile)];
  }

  int positionOf(int seat) const {
    for (int p = 0; p < 4; ++p)
      if (positions_[static_cast<std::size_t>(p)] == seat) return p;
    return 0;
  }
  int nextOf(int seat) const { return positions_[static_cast<std::size_t>((positionOf(seat) + 1) % 4)]; }

  void outOfTurn(std::uint64_t line, const std::string& who, const std::string& what) {
    std::string expected;
    switch (state_) {
      case kOpen:
        expected = actor_ >= 0 ? "seat " + std::to_string(actor_) + " is to open the hand with a draw" : "";
        break;
      case kDrawn:
        expected = bonusDrawn_ ? "seat " + std::to_string(actor_) + " is to draw for its bonus tile"
                               : "seat " + std::to_string(actor_) + " is to play after its draw";
        break;
      case kDiscarded:
        expected = "seat " + std::to_string(nextOf(discarder_)) + " is to draw or a seat to claim the discard";
        break;
      case kClaimed:
        expected = "seat " + std::to_string(actor_) + " is to discard after its claim";
        break;
      case kMustDraw:
        expected = "seat " + std::to_string(actor_) + " is to draw after its kong";
        break;
      case kWon:
      case kWonSelf:
        expected = "the hand is won";
        break;
      case kSetUp:
        break;
    }
    say(line, who + " " + what + " out of turn" + (expected.empty() ? "" : ": " + expected));
    sizeQuiet_ = true;
  }

  // The tile field of a claim, a kong or a win, when the record gives one, is its tile.
  void namesTile(const Record& r, const std::string& who, const char* name, int tile, const char* what) {
    const std::string_view field = r.field(3);
    if (field.empty() || tile == kNoTile || tileIndex(field) == tile) return;
    say(r.number, who + "'s " + name + " names the tile \"" + text::printable(field, 64) + "\", not the " + what + " " +
                      codeOf(tile));
  }

  void expectHand(std::uint64_t line, const std::string& who, const char* name, const Counts& expected,
                  const Counts& actual) {
    if (expected == actual) return;
    say(line, who + "'s hand does not follow from its previous hand and the " + name + ": it " +
                  describeDifference(expected, actual));
  }

  // Bonus tiles are set aside, never held: said once for each seat and tile.
  void bonusInHand(std::uint64_t line, int seat) {
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    for (int t = kFirstBonus; t < kKinds; ++t) {
      if (s.held.hand[static_cast<std::size_t>(t)] == 0 || s.bonusHeld[static_cast<std::size_t>(t - kFirstBonus)]) continue;
      s.bonusHeld[static_cast<std::size_t>(t - kFirstBonus)] = true;
      say(line, "seat " + std::to_string(seat) + "'s hand holds the bonus tile " + codeOf(t) +
                    ", which is set aside in the bonus list");
    }
  }

  void checkSize(std::uint64_t line, int seat, int expectedSize) {
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    if (s.held.handSize == expectedSize) {
      s.sizeOff = false;
      return;
    }
    if (s.sizeOff) return;
    s.sizeOff = true;
    const int melds = s.held.meldCount();
    say(line, "seat " + std::to_string(seat) + " holds " + std::to_string(s.held.handSize) + " tiles with " +
                  std::to_string(melds) + (melds == 1 ? " meld" : " melds") + "; " + std::to_string(expectedSize) +
                  " expected");
  }

  // The record's holdings become the seat's, once they are checked against what follows.
  void finish(const Record& r, Seat& s, const std::string& who, const char* name, const Counts& expected,
              Holdings& now, bool meldsFollow, int sizeAdjust) {
    // After a fault that leaves the hand unknown (a tile it lacks), the log's word is taken.
    const bool quiet = std::exchange(quiet_, false);
    const bool follows = quiet || expected == now.hand;
    if (!quiet) expectHand(r.number, who, name, expected, now.hand);
    // A record out of turn whose hand is another's says nothing more about its lists.
    const bool misplaced = sizeQuiet_ && !follows;
    if (!meldsFollow && !misplaced) say(r.number, who + "'s meld lists do not follow from its previous record and the " + name);
    // Bonus tiles only come from draws of them.
    std::vector<int> added;
    auto addedOk = gained(s.held.bonus, now.bonus);
    if (!addedOk) {
      if (!misplaced) say(r.number, who + "'s bonus list drops a bonus tile it held");
    } else {
      for (int t : *addedOk) {
        auto p = std::find_if(s.pending.begin(), s.pending.end(), [&](const Pending& q) { return q.tile == t; });
        if (p == s.pending.end()) {
          if (!misplaced) say(r.number, who + "'s bonus list gains " + codeOf(t) + ", which the seat has not drawn");
        } else {
          s.pending.erase(p);
        }
      }
    }
    const int seat = static_cast<int>(&s - seats_.data());
    std::swap(s.held, now);
    pendingBonus(s, r.number, who);
    const int size = 16 - 3 * s.held.meldCount() + sizeAdjust;
    if (!follows || quiet) {
      // Told once: the hand is wrong, not its size as well.
      s.sizeOff = s.held.handSize != size;
      sizeQuiet_ = false;
      return;
    }
    bonusInHand(r.number, seat);
    if (std::exchange(sizeQuiet_, false)) {
      // A record out of turn explains its hand's size.
      s.sizeOff = s.held.handSize != size;
      return;
    }
    checkSize(r.number, seat, size);
  }

  // Bonus tiles drawn before this record must be in its list by now.
  void pendingBonus(Seat& s, std::uint64_t, const std::string& who) {
    for (auto it = s.pending.begin(); it != s.pending.end();) {
      if (it->fresh) {
        it->fresh = false;
        ++it;
        continue;
      }
      say(line_, who + "'s bonus list lacks " + codeOf(it->tile) + ", drawn at line " + std::to_string(it->line));
      it = s.pending.erase(it);
    }
  }

  // More copies of a tile in sight than the game has.
  void checkSight(std::uint64_t line) {
    Counts seen = discardsInSight_;
    for (const Seat& s : seats_)
      for (std::size_t t = 0; t < seen.size(); ++t) seen[t] += s.held.seen[t];
    if (winTile_ != kNoTile) seen[static_cast<std::size_t>(winTile_)] -= sharedWinTiles_;
    // Said once a hand for each tile, all the tiles of a record in one finding.
    std::vector<std::string> over;
    int most = 0;
    for (int t = 0; t < kKinds; ++t) {
      const int allowed = t >= kFirstBonus ? 1 : 4;
      if (seen[static_cast<std::size_t>(t)] > allowed && !overSeen_[static_cast<std::size_t>(t)]) {
        overSeen_[static_cast<std::size_t>(t)] = true;
        over.push_back(std::to_string(seen[static_cast<std::size_t>(t)]) + (over.empty() ? " copies of " : " of ") +
                       codeOf(t));
        most = most == 0 || most == allowed ? allowed : -1;
      }
    }
    if (over.empty()) return;
    std::string message;
    for (std::size_t i = 0; i < over.size(); ++i)
      message += (i == 0 ? "" : i + 1 == over.size() ? " and " : ", ") + over[i];
    message += " are in sight; the game has ";
    if (over.size() == 1) message += most == 1 ? "one" : "four";
    else message += most == 4 ? "four of each" : most == 1 ? "one of each" : "four of each playing tile and one of each bonus tile";
    say(line, message);
  }

  void missingTai() {
    for (std::size_t i = tais_; i < wins_.size(); ++i) say(wins_[i], "win without a tai record");
    tais_ = std::max(tais_, wins_.size());
  }

  Say say_;
  bool inHand_ = false;
  std::uint32_t hand_ = UINT32_MAX;
  bool broken_ = false;
  bool ended_ = false;
  int dealer_ = -1, east_ = -1;
  std::array<int, 4> positions_{0, 1, 2, 3};
  std::array<Seat, 4> seats_;
  int remain_ = tiles::kWallTiles;
  State state_ = kSetUp;
  int actor_ = -1;
  int discarder_ = -1;
  int drawn_ = kNoTile;
  bool bonusDrawn_ = false;
  int addedKong_ = kNoTile;
  // Only the latest discard can be claimed; the pile is counted by tile as it grows, so
  // that a record costs the same however long the hand has gone on.
  std::optional<Discard> latestDiscard_;
  Counts discardsInSight_{};
  Holdings scratch_;  // a record's holdings as read, before they become the seat's
  int winTile_ = kNoTile;
  int winFrom_ = -1;
  int sharedWinTiles_ = 0;
  // (Deques: a hostile hand of millions of wins grows them without copying.)
  std::deque<int> winners_;
  std::deque<int> payers_;  // of each win, -1 for self-drawn
  std::deque<std::uint64_t> wins_;
  std::size_t tais_ = 0;
  std::array<bool, tiles::kTileCount> overSeen_{};
  std::uint64_t line_ = 0;
  bool quiet_ = false;
  bool sizeQuiet_ = false;
};

// Replays a loaded log as the viewer does, telling its syntax findings as --check words
// them and its rules findings from the table above.
class Auditor {
 public:
  Auditor(const GameLog& log, Collected& out, const std::atomic<bool>* stop)
      : log_(log), out_(out), stop_(stop), cursor_(log), table_([this](std::uint64_t line, std::uint32_t hand, std::string m) {
          out_.add(line, hand, true, std::move(m));
        }) {}

  void run() {
    turnOrder();
    while (true) {
      if (stop_ && stop_->load(std::memory_order_relaxed)) return;
      if (!cursor_.next(current_)) break;
      if (line_kind::endsHand(current_.fields)) {
        table_.enter(current_.hand);
        table_.drawnHand(current_);
        if (!cursor_.next(current_)) break;
      }
      if (line_kind::opensHand(current_.fields)) setUpHand();
      action();
    }
    table_.finishHand(current_.number);
  }

 private:
  void syntax(std::string message) {
    out_.add(current_.number, current_.hand, false, text::printable(message, text::kMaxMessageBytes));
  }

  void checkCodes(bool seatLine) {
    for (std::string& problem : Player::codeProblems(current_.fields, seatLine)) syntax(std::move(problem));
  }

  void setUpHand() {
    const std::uint32_t headerGroup = current_.group;
    const Record header = current_;
    for (std::string& problem : line_kind::headerProblems(header.fields)) syntax(std::move(problem));
    table_.enter(header.hand);
    table_.header(header);
    for (Player& seat : seats_) seat.clear();
    latestDiscard_ = {};

    bool more = cursor_.next(current_);
    for (int position = 0; position < 4; ++position) {
      auto seat = current_.size() >= 2 ? text::parseDecimal(current_[1]) : std::nullopt;
      if (!more) {
        syntax("log ends before the hand's four seat lines");
      } else if (!seat || *seat < 0 || *seat > 3) {
        syntax("seat line's seat \"" + std::string(current_.field(1)) + "\" is not 0 to 3; position " +
               std::to_string(position) + " keeps its seat");
      } else {
        if (std::string problem = line_kind::seatSizeProblem(current_.fields); !problem.empty()) syntax(std::move(problem));
        checkCodes(true);
        // The seat reads its lists as the replay's does, and says the same about them.
        latestDiscard_ = {};
        for (std::string& m : seats_[static_cast<std::size_t>(*seat)].init(current_.field(4), current_.field(9))) {
          syntax(std::move(m));
        }
        table_.seatLine(current_, position, *seat);
      }
      more = cursor_.next(current_);
    }
    table_.setUpDone();
    // As the replay does: the cursor goes on in turn 1 (at the same place in its group).
    if (cursor_.hand() < log_.handCount() && headerGroup == 0) cursor_.toTurnOne();
    if (!more) current_.fields = text::Fields{};
  }

  void action() {
    const Record& r = current_;
    if (!r.empty()) table_.enter(r.hand);
    switch (line_kind::recordKind(r.fields)) {
      case line_kind::Record::kShort:
        if (line_kind::endsHand(r.fields)) table_.drawnHand(r);
        return;
      case line_kind::Record::kReady:
        // The replay skips a ready record; the rules model still sees a full one.
        if (r[0] != words::kTai && r[0] != words::kScore && line_kind::actionSizeProblem(r.fields).empty()) {
          auto seat = text::parseDecimal(r[1]);
          if (seat && *seat >= 0 && *seat <= 3) table_.action(r, *seat);
        }
        return;
      case line_kind::Record::kTai:
        taiChain();
        return;
      case line_kind::Record::kScore:
        score();
        return;
      case line_kind::Record::kAction:
        break;
    }
    if (std::string problem = line_kind::actionSizeProblem(r.fields); !problem.empty()) {
      syntax(std::move(problem));
      return;
    }
    auto seat = text::parseDecimal(r[1]);
    if (!seat || *seat < 0 || *seat > 3) {
      syntax("action record's seat \"" + std::string(r[1]) + "\" is not 0 to 3; skipped");
      return;
    }
    checkCodes(false);
    Player& s = seats_[static_cast<std::size_t>(*seat)];
    for (std::string& m : s.setHand(r[4])) syntax(std::move(m));
    for (std::string& m : s.setDoor(r[5], r[6], r[7], r[8])) syntax(std::move(m));
    for (std::string& m : s.setBonus(r[9])) syntax(std::move(m));
    for (std::string& m : s.setState(r[2], r[3], latestDiscard_)) syntax(std::move(m));
    table_.action(r, *seat);
  }

  void taiChain() {
    while (true) {
      const Record& r = current_;
      auto base = text::parseDecimal(r.field(1));
      auto total = text::parseDecimal(r.field(3));
      if (r.size() < 6 || !base || !total) {
        syntax(r.size() < 6 ? "tai record has " + std::to_string(r.size()) + " fields, 6 needed; skipped"
                            : "tai record's base or total tai is not a number; skipped");
        return;
      }
      table_.tai(r);
      if (!cursor_.next(current_)) return;
      if (line_kind::recordKind(current_.fields) == line_kind::Record::kTai) continue;
      action();
      return;
    }
  }

  void score() {
    const Record& r = current_;
    std::array<std::int64_t, 4> scores{};
    for (std::size_t s = 0; s < 4; ++s) {
      auto value = text::parseDecimal(r.field(1 + s));
      if (!value) {
        syntax(r.size() < 5 ? "score record has " + std::to_string(r.size()) + " fields, 5 needed; skipped"
                            : "score record's score \"" + std::string(r[1 + s]) + "\" is not a number; skipped");
        table_.score(r, false);
        return;
      }
      scores[s] = *value;
    }
    std::int64_t sum = 0;
    for (std::size_t s = 0; s < 4; ++s) sum += scores[s] - scores_[s];
    if (sum != 0) {
      out_.add(r.number, r.hand, true, "score changes sum to " + std::to_string(sum) + ", not 0");
    }
    const bool changes = scores != scores_;
    scores_ = scores;
    table_.score(r, changes);
  }

  // Turn numbers in file order: a lower one after a higher one is replayed before it.
  // The hand's turn lines are marked in a bitmap of its line numbers, and gone through
  // in replay order (the lowest turn first), marking each one seen in a second: the turn
  // line after a line in the file breaks the order when it is seen already, in a lower
  // turn. A hand of millions of turn lines so needs two bits a line, not a list of them.
  void turnOrder() {
    for (std::uint32_t h = 0; h < log_.handCount(); ++h) turnOrder(h);
  }

  // Calls f(turn, line number, line) for each line of hand h, in replay order.
  template <typename F>
  void eachLine(std::uint32_t h, F&& f) const {
    for (std::uint32_t t = log_.nextFilledTurn(h, 0); t < log_.turnGroupCount(h); t = log_.nextFilledTurn(h, t + 1)) {
      for (std::uint32_t i = 0; i < log_.lineCount(h, t); ++i) f(t, log_.lineNumber(h, t, i), log_.line(h, t, i));
    }
  }

  void turnOrder(std::uint32_t h) {
    std::uint64_t low = UINT64_MAX, high = 0;
    std::uint32_t groups = 0, lastTurn = UINT32_MAX;
    eachLine(h, [&](std::uint32_t t, std::uint64_t number, std::string_view) {
      low = std::min(low, number);
      high = std::max(high, number);
      if (t != lastTurn) ++groups;
      lastTurn = t;
    });
    if (groups < 2) return;  // one turn is in order
    const std::uint64_t span = high - low + 1;
    std::vector<std::uint64_t> turnLines((span + 63) / 64), seen((span + 63) / 64);
    auto bit = [](const std::vector<std::uint64_t>& bits, std::uint64_t at) { return (bits[at / 64] >> (at % 64)) & 1; };
    auto set = [](std::vector<std::uint64_t>& bits, std::uint64_t at) { bits[at / 64] |= std::uint64_t{1} << (at % 64); };
    eachLine(h, [&](std::uint32_t, std::uint64_t number, std::string_view line) {
      if (line_kind::isTurnLine(line)) set(turnLines, number - low);
    });
    // The turn line after `at`, or span when there is none.
    auto after = [&](std::uint64_t at) -> std::uint64_t {
      std::uint64_t from = at + 1;
      if (from >= span) return span;
      std::uint64_t word = from / 64;
      std::uint64_t bits = turnLines[word] & (~std::uint64_t{0} << (from % 64));
      while (bits == 0) {
        if (++word == turnLines.size()) return span;
        bits = turnLines[word];
      }
      return word * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits));
    };
    // The breaks on the lowest lines, as many as can be kept; the rest are only counted.
    struct Break {
      std::uint64_t line;
      std::uint32_t after;  // the turn of the turn line before it
      std::uint32_t turn = 0;
      bool operator<(const Break& other) const { return line < other.line; }
    };
    std::vector<Break> kept;  // a heap, the highest line on top
    std::uint64_t counted = 0;
    const std::size_t most = std::max<std::size_t>(out_.limit(), 1);
    eachLine(h, [&](std::uint32_t t, std::uint64_t number, std::string_view) {
      const std::uint64_t at = number - low;
      if (!bit(turnLines, at)) return;
      const std::uint64_t next = after(at);
      set(seen, at);
      if (next == span || !bit(seen, next)) return;
      if (kept.size() == most && next + low >= kept.front().line) {
        ++counted;
        return;
      }
      kept.push_back({next + low, t});
      std::push_heap(kept.begin(), kept.end());
      if (kept.size() > most) {
        std::pop_heap(kept.begin(), kept.end());
        kept.pop_back();
        ++counted;
      }
    });
    if (kept.empty()) return;
    // The turns of the lines that break the order.
    std::sort(kept.begin(), kept.end());
    eachLine(h, [&](std::uint32_t t, std::uint64_t number, std::string_view) {
      const auto found = std::lower_bound(kept.begin(), kept.end(), Break{number, 0});
      if (found != kept.end() && found->line == number) found->turn = t;
    });
    for (const Break& b : kept) {
      out_.add(b.line, h, true,
               "turn " + std::to_string(b.turn) + " comes after turn " + std::to_string(b.after) +
                   "; the viewer replays it before the lines of turn " + std::to_string(b.after));
    }
    out_.leaveOut(counted);
  }

  const GameLog& log_;
  Collected& out_;
  const std::atomic<bool>* stop_;
  Cursor cursor_;
  Record current_;
  Table table_;
  // The seats as the replay reads them, for what it says about a record's lists.
  std::array<Player, 4> seats_;
  Player::DiscardRef latestDiscard_;
  std::array<std::int64_t, 4> scores_{};
};

Report auditLoaded(GameLog& log, const GameLog::LoadResult& result, Collected& out,
                   const std::atomic<bool>* stop = nullptr) {
  if (result.status != GameLog::LoadResult::Status::kLoaded) {
    Report report;
    report.findings.push_back({0, UINT32_MAX, text::printable(result.problem)});
    report.status = result.status == GameLog::LoadResult::Status::kUnreadable ? Report::Status::kUnreadable
                                                                              : Report::Status::kWrongEncoding;
    return report;
  }
  Auditor auditor(log, out, stop);
  auditor.run();
  if (log.handCount() == 0) out.add(0, UINT32_MAX, false, "the log holds no complete hand; nothing to replay");
  return out.take();
}

GameLog::FindingSink loaderSink(Collected& out) {
  return [&out](const GameLog::Finding& f) {
    out.add(f.line, UINT32_MAX, false, text::printable(f.message));
  };
}

}  // namespace

Report auditFileReport(const std::string& path, std::size_t limit, const std::atomic<bool>* stop) {
  Collected out(limit);
  GameLog log;
  const GameLog::LoadResult result = log.loadFile(path, loaderSink(out));
  return auditLoaded(log, result, out, stop);
}

Report auditBytesReport(std::string_view bytes, const std::string& name, std::size_t limit) {
  Collected out(limit);
  GameLog log;
  const GameLog::LoadResult result = log.load(bytes, loaderSink(out), name);
  return auditLoaded(log, result, out);
}

std::vector<Finding> auditFile(const std::string& path) { return auditFileReport(path).findings; }

std::vector<Finding> auditBytes(std::string_view bytes, const std::string& name) {
  return auditBytesReport(bytes, name).findings;
}

}  // namespace audit
