#include "audit/table.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "tiles/text.h"

namespace audit {

void Table::startAfresh() {
  // A table no header has set up has changed nothing since it was made but its hand
  // and ended_ (every rule waits for a set-up): it is kept, so that a log of millions of
  // hands without headers does not build a table for each.
  if (inHand_) {
    // The holdings are kept, emptied: their lists' room serves the next hand.
    std::array<std::unique_ptr<Holdings>, 5> kept;
    for (std::size_t i = 0; i < 4; ++i) kept[i] = std::move(seats_[i].held);
    kept[4] = std::move(scratch_);
    *this = Table(std::move(say_));
    for (std::size_t i = 0; i < 4; ++i) seats_[i].held.swap(kept[i]);
    scratch_.swap(kept[4]);
    for (std::size_t i = 0; i < 4; ++i) seats_[i].held->clear();
    scratch_->clear();
  } else {
    ended_ = false;
  }
}

std::optional<std::string> Table::carriedState() const {
  std::string state;
  if (!active() || ended_ || tais_ >= wins_.size()) return state;
  if (wins_.size() - tais_ > kMaxCarriedWins) return std::nullopt;
  text::appendBytes(state, hand_);
  for (std::size_t i = tais_; i < wins_.size(); ++i) text::appendBytes(state, wins_[i]);
  return state;
}

void Table::enter(std::uint32_t hand) {
  if (hand == hand_) return;
  finishHand(0);
  startAfresh();
  hand_ = hand;
}

void Table::header(const Record& r) {
  finishHand(r.number);
  startAfresh();
  inHand_ = true;
  hand_ = r.hand;
  auto dealer = text::parseDecimal(r.field(2));
  auto east = text::parseDecimal(r.field(4));
  dealer_ = dealer && *dealer >= 0 && *dealer <= 3 ? *dealer : -1;
  east_ = east && *east >= 0 && *east <= 3 ? *east : -1;
}

void Table::seatLine(const Record& r, int position, int seat, const Player& reading) {
  if (!inHand_) return;
  positions_[static_cast<std::size_t>(position)] = seat;
  Seat& s = seats_[static_cast<std::size_t>(seat)];
  if (s.present) {
    say(r.number, "seat lines name seat " + std::to_string(seat) + " twice; this hand's rules are not checked");
    broken_ = true;
  }
  s.present = true;
  readHoldings(reading, r, nullptr, *s.held);
  remain_ -= static_cast<int>(s.held->bonus.size());
  if (s.held->meldCount() != 0) say(r.number, "seat " + std::to_string(seat) + " starts the hand with melds");
  checkSize(r.number, seat, 16);
  bonusInHand(r.number, seat);
  line_ = r.number;
}

void Table::setUpDone() {
  if (!inHand_) return;
  for (const Seat& s : seats_) broken_ = broken_ || !s.present;
  if (broken_) return;
  checkSight(line_);
  state_ = kOpen;
  actor_ = dealer_ >= 0 ? dealer_ : east_;
}

void Table::tai(const Record& r) {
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

void Table::score(const Record& r, bool changes) {
  if (active()) {
    missingTai();
    if (changes && wins_.empty()) say(r.number, "score record changes the scores in a hand without a win");
    ended_ = true;
  }
}

void Table::drawnHand(const Record& r) {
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

void Table::finishHand(std::uint64_t) {
  if (active() && !ended_) missingTai();
  ended_ = true;
}

int Table::positionOf(int seat) const {
  for (int p = 0; p < 4; ++p)
    if (positions_[static_cast<std::size_t>(p)] == seat) return p;
  return 0;
}

void Table::outOfTurn(std::uint64_t line, const std::string& who, const std::string& what) {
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

void Table::expectHand(std::uint64_t line, const std::string& who, const char* name, const Counts& expected,
                const Counts& actual) {
  if (expected == actual) return;
  say(line, who + "'s hand does not follow from its previous hand and the " + name + ": it " +
                describeDifference(expected, actual));
}

void Table::bonusInHand(std::uint64_t line, int seat) {
  Seat& s = seats_[static_cast<std::size_t>(seat)];
  for (int t = kFirstBonus; t < kKinds; ++t) {
    if (s.held->hand[static_cast<std::size_t>(t)] == 0 || s.bonusHeld[static_cast<std::size_t>(t - kFirstBonus)]) continue;
    s.bonusHeld[static_cast<std::size_t>(t - kFirstBonus)] = true;
    say(line, "seat " + std::to_string(seat) + "'s hand holds the bonus tile " + codeOf(t) +
                  ", which is set aside in the bonus list");
  }
}

void Table::checkSize(std::uint64_t line, int seat, int expectedSize) {
  Seat& s = seats_[static_cast<std::size_t>(seat)];
  if (s.held->handSize == expectedSize) {
    s.sizeOff = false;
    return;
  }
  if (s.sizeOff) return;
  s.sizeOff = true;
  const int melds = s.held->meldCount();
  say(line, "seat " + std::to_string(seat) + " holds " + std::to_string(s.held->handSize) + " tiles with " +
                std::to_string(melds) + (melds == 1 ? " meld" : " melds") + "; " + std::to_string(expectedSize) +
                " expected");
}

void Table::finish(const Record& r, Seat& s, const std::string& who, const char* name, const Counts& expected,
            Holdings& now, bool meldsFollow, int sizeAdjust) {
  // After a fault that leaves the hand unknown (a tile it lacks), the log's word is taken.
  const bool quiet = std::exchange(quiet_, false);
  const bool follows = quiet || expected == now.hand;
  if (!quiet) expectHand(r.number, who, name, expected, now.hand);
  // A record out of turn whose hand is another's says nothing more about its lists.
  const bool misplaced = sizeQuiet_ && !follows;
  if (!meldsFollow && !misplaced) {
    meldsMessage_.assign(who).append("'s meld lists do not follow from its previous record and the ").append(name);
    say_(r.number, hand_, std::move(meldsMessage_));
  }
  // Bonus tiles only come from draws of them (a list as it was gains none).
  const std::optional<std::vector<int>> addedOk =
      now.bonus == s.held->bonus ? std::optional<std::vector<int>>(std::vector<int>{}) : gained(s.held->bonus, now.bonus);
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
  adopt(s);
  pendingBonus(s, r.number, who);
  const int size = 16 - 3 * s.held->meldCount() + sizeAdjust;
  if (!follows || quiet) {
    // Told once: the hand is wrong, not its size as well.
    s.sizeOff = s.held->handSize != size;
    sizeQuiet_ = false;
    return;
  }
  bonusInHand(r.number, seat);
  if (std::exchange(sizeQuiet_, false)) {
    // A record out of turn explains its hand's size.
    s.sizeOff = s.held->handSize != size;
    return;
  }
  checkSize(r.number, seat, size);
}

void Table::pendingBonus(Seat& s, std::uint64_t, const std::string& who) {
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

void Table::checkSight(std::uint64_t line) {
  // The four seats added in one pass over the tiles (the loop vectorises).
  const Counts& a = seats_[0].held->seen;
  const Counts& b = seats_[1].held->seen;
  const Counts& c = seats_[2].held->seen;
  const Counts& d = seats_[3].held->seen;
  // Most records show no tile too often that was not said already: one pass without
  // branches, storing nothing, finds that (the shared winning tiles are taken off the
  // allowance instead of the count).
  static constexpr Counts kAllowed = [] {
    Counts allowed{};
    for (std::size_t t = 0; t < allowed.size(); ++t) allowed[t] = t >= static_cast<std::size_t>(kFirstBonus) ? 1 : 4;
    return allowed;
  }();
  Counts allowedHere = kAllowed;
  if (winTile_ != kNoTile) allowedHere[static_cast<std::size_t>(winTile_)] += sharedWinTiles_;
  int anyNew = 0;
  for (std::size_t t = 0; t < allowedHere.size(); ++t)
    anyNew |= static_cast<int>(discardsInSight_[t] + a[t] + b[t] + c[t] + d[t] > allowedHere[t]) & (overSeen_[t] ^ 1);
  if (anyNew == 0) return;
  Counts seen;
  for (std::size_t t = 0; t < seen.size(); ++t) seen[t] = discardsInSight_[t] + a[t] + b[t] + c[t] + d[t];
  if (winTile_ != kNoTile) seen[static_cast<std::size_t>(winTile_)] -= sharedWinTiles_;
  // Said once a hand for each tile, all the tiles of a record in one finding. The tiles
  // to say are picked without branches first: on a log that shows tiles too often the
  // comparisons would mispredict.
  std::array<int, tiles::kTileCount> over;
  std::size_t n = 0;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    over[n] = static_cast<int>(t);
    n += static_cast<std::size_t>(seen[t] > kAllowed[t]) & static_cast<std::size_t>(overSeen_[t] ^ 1);
  }
  if (n == 0) return;
  std::string message;
  int most = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto t = static_cast<std::size_t>(over[i]);
    const int allowed = kAllowed[t];
    overSeen_[t] = 1;
    message += i == 0 ? "" : i + 1 == n ? " and " : ", ";
    message += std::to_string(seen[t]);
    message += i == 0 ? " copies of " : " of ";
    message += tiles::kCodes[t];
    most = most == 0 || most == allowed ? allowed : -1;
  }
  message += " are in sight; the game has ";
  if (n == 1) message += most == 1 ? "one" : "four";
  else message += most == 4 ? "four of each" : most == 1 ? "one of each" : "four of each playing tile and one of each bonus tile";
  say(line, std::move(message));
}

void Table::missingTai() {
  for (std::size_t i = tais_; i < wins_.size(); ++i) say(wins_[i], "win without a tai record");
  tais_ = std::max(tais_, wins_.size());
}

}  // namespace audit
