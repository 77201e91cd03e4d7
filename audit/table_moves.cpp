// The table's handler of each action word: what the word lets a seat do at this point
// of the hand, and what its record's holdings must then be.

#include <algorithm>
#include <iterator>
#include <utility>

#include "audit/table.h"
#include "tiles/text.h"
#include "tiles/words.h"

namespace audit {

// Looks the record's word up in a table of member pointers and runs the matching handler on a
// Move, which carries the seat's hand before the record as the starting point of expected. A
// handler checks the word against state_ and actor_, edits expected into the hand that should
// result, judges the meld lists into meldsFollow and hands all that to finish. Claims go through
// claimOf first and moves on a seat's own draw through ownGo, since both read the turn state that
// the handler then overwrites. An irregular move is reported but still carried out, so later
// records are judged from where the log has gone.
void Table::action(const Record& r, int seat, const Player& reading) {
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
  // Read into scratch_, whose lists' room is used again; the seat's holdings before
  // this record go to scratch_ in exchange once it is checked (adopt).
  readHoldings(reading, r, s.held.get(), *scratch_);
  // The seat indexes this array without a check, so callers must pass 0 to 3.
  static const std::string names[4] = {"seat 0", "seat 1", "seat 2", "seat 3"};
  // The name is null for an unknown word; the branch below returns before any handler could build
  // a message from it.
  Move m{r, seat, word, found == std::end(handled) ? nullptr : found->name, s, names[seat],
         *scratch_, tileIndex(r.field(3)), s.held->hand};
  // This branch sets neither state_ nor actor_, so the next record is judged against the turn as
  // it stood before the unknown word.
  if (found == std::end(handled)) {
    say(r.number, "unknown action word \"" + text::printable(word, 64) + "\"; its record only sets the holdings");
    adopt(s);
    s.pending.clear();
    checkSight(r.number);
    return;
  }
  (this->*found->handler)(m);
}

// The common ending of the handlers that change nothing between finish and checkSight. Draw and
// discard call the two themselves because they update tile counts in between.
void Table::endMove(Move& m) {
  actor_ = m.seat;
  finish(m.r, m.s, m.who, m.name, m.expected, m.now, m.meldsFollow, m.sizeAdjust);
  checkSight(m.r.number);
}

// Sets no turn state, so a discard made just before this record can still be claimed after it.
void Table::ready(Move& m) {
  // The viewer ignores the record; its hand text is still the seat's own, at rest
  // (between a draw and its discard either hand could be meant).
  if (!(state_ == kDrawn && actor_ == m.seat)) expectHand(m.r.number, m.who, "ready", m.s.held->hand, m.now.hand);
}

void Table::draw(Move& m) {
  [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
  if (remain_ <= 0) say(r.number, who + " draws when no tile is left");
  // Counts down even after the complaint, so remain_ goes from 0 to -1 and every further draw is
  // reported too.
  --remain_;
  // Four ways to a draw: the opening seat's first, the seat after the discarder, a seat owed a
  // tile after its kong, and a seat replacing the bonus tile it has just drawn.
  const bool mayDraw = (state_ == kOpen && seat == actor_) || (state_ == kDiscarded && seat == nextOf(discarder_)) ||
                       (state_ == kMustDraw && seat == actor_) || (state_ == kDrawn && seat == actor_ && bonusDrawn_);
  if (!mayDraw) outOfTurn(r.number, who, "draws");
  // The argument is the meld list allowed to change. The lists used here are 0 to 3, so 9 exempts
  // none.
  meldsFollow = m.sameOtherLists(9);
  const bool bonus = fieldTile >= kFirstBonus;
  bool holdsDrawn = false;
  // A bonus tile never enters expected: it waits in pending, and the hand should read as before.
  if (bonus) {
    s.pending.push_back({fieldTile, r.number, true});
  } else if (fieldTile != kNoTile) {
    // The hand text may leave the drawn tile out (our logs) or hold it.
    Counts with = expected;
    ++with[static_cast<std::size_t>(fieldTile)];
    // A hand that differs from expected but is one tile larger also counts as showing the draw, so
    // the tile is not added a second time below. With 16 tiles held, a text of 17 gives true, and
    // an unchanged text of 16 gives false.
    holdsDrawn = now.hand == with || (now.hand != expected && now.handSize == s.held->handSize + 1);
    if (now.hand == with) expected = with;
  }
  drawn_ = fieldTile;
  bonusDrawn_ = bonus;
  state_ = kDrawn;
  actor_ = seat;
  finish(r, s, who, name, expected, now, meldsFollow, holdsDrawn ? 1 : 0);
  // The seat holds the drawn tile from here on, whether the text showed it or not.
  if (!bonus && fieldTile != kNoTile && !holdsDrawn) {
    // The next record's expected starts from this hand. If the text showed 16 tiles, the seat now
    // holds 17, and a discard brings it back to 16. The three counts must move together.
    ++s.held->hand[static_cast<std::size_t>(fieldTile)];
    ++s.held->seen[static_cast<std::size_t>(fieldTile)];
    ++s.held->handSize;
  }
  checkSight(r.number);
}

void Table::discard(Move& m) {
  [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
  // A discard needs the seat's own non-bonus draw, or its chow or pong. After a kong the state is
  // kMustDraw, so a draw has to come first.
  if (!((state_ == kDrawn && !bonusDrawn_) || state_ == kClaimed) || seat != actor_) outOfTurn(r.number, who, "discards");
  if (fieldTile != kNoTile) {
    if (expected[static_cast<std::size_t>(fieldTile)] == 0) {
      say(r.number, who + " discards " + codeOf(fieldTile) + ", which its hand does not hold");
      // Expected cannot be worked out without the tile, so it is left as it is and quiet_ is set,
      // as in the other handlers that meet this.
      quiet_ = true;
    } else {
      --expected[static_cast<std::size_t>(fieldTile)];
    }
  }
  meldsFollow = m.sameOtherLists(9);
  finish(r, s, who, name, expected, now, meldsFollow, 0);
  latestDiscard_ = {seat, fieldTile, false};
  // The tile counts as lying in sight until claimLatestDiscard takes it off again.
  if (fieldTile != kNoTile) ++discardsInSight_[static_cast<std::size_t>(fieldTile)];
  state_ = kDiscarded;
  discarder_ = seat;
  actor_ = seat;
  checkSight(r.number);
}

// Finds the tile being claimed and the seat it comes from. The three cases need different values
// of state_, so at most one holds; callers must call this before they set state_.
Table::Claim Table::claimOf(Move& m) {
  [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
  // A claim of the latest discard.
  const bool onDiscard = state_ == kDiscarded && latestDiscard_ && !latestDiscard_->claimed;
  // Only addedKong leaves a tile in addedKong_; the other kongs clear it, so a win in kMustDraw
  // can rob nothing but an added kong.
  const bool robbing = word == words::kWin && state_ == kMustDraw && addedKong_ != kNoTile && seat != actor_;
  // Another seat may win on the same tile after the first winner, but neither a seat that has
  // already won nor the one that gave the tile.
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
    // Falls back on the tile the record names so that the hand can still be worked out. Where no
    // source was found, from stays -1, which skips chow's check of the seat order.
    claimed = fieldTile;
  } else if (from == seat) {
    say(r.number, who + " claims its own discard (" + name + ")");
  }
  namesTile(r, who, name, claimed, "claimed");
  return {claimed, from, onDiscard, robbing, moreWins};
}

void Table::chow(Move& m) {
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
        // The claimed tile comes from the table, so only the other two leave the hand: claiming
        // the middle tile of a run takes its two ends from expected.
        if (t == claimed) continue;
        if (expected[static_cast<std::size_t>(t)] == 0) {
          // Appended piece by piece (a false -Wrestrict of GCC 12 at -O3 otherwise).
          if (!lacking.empty()) lacking += ' ';
          lacking += codeOf(t);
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
  // Fits a count in which each meld stands for three tiles: 16 in hand become 14, and 14 + 3 is
  // 17, one above the hand at rest.
  sizeAdjust = 1;
  state_ = kClaimed;
  if (claim.onDiscard) claimLatestDiscard();
  endMove(m);
}

// A pong takes two tiles from the hand and leaves the seat to discard; a kong takes three and
// leaves it to draw a replacement.
void Table::pongOrKong(Move& m, bool pong) {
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
      // Expected must not go negative: a pong with one copy in hand is reported and leaves 0, not
      // -1.
      have = 0;
      quiet_ = true;
    } else {
      have -= need;
    }
  }
  // With a meld counted as three tiles, a pong from 16 gives 14 + 3 = 17, one more than before,
  // while a kong gives 13 + 3 = 16, no change.
  sizeAdjust = pong ? 1 : 0;
  state_ = pong ? kClaimed : kMustDraw;
  // An older added kong left here would let claimOf take a win during this kMustDraw for a robbed
  // kong.
  addedKong_ = kNoTile;
  if (claim.onDiscard) claimLatestDiscard();
  endMove(m);
}

void Table::win(Move& m) {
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
  // The three lists run in parallel, one entry per win. The seat is added only after claimOf,
  // which searches winners_ for it.
  winners_.push_back(seat);
  payers_.push_back(from);
  wins_.push_back(r.number);
  sizeAdjust = 1;
  // Completeness is judged only when the hand is the expected one, so a hand already at odds does
  // not draw this message as well.
  if (claimed != kNoTile && now.hand == expected && !completesWith(now.hand, claimed)) {
    say(r.number, who + "'s win on " + codeOf(claimed) + " is no complete hand");
  }
  if (state_ != kWon && onDiscard) claimLatestDiscard();
  // One tile then shows in several places. For two winners on one discard, the first takes it from
  // the discards and the second adds 1 here; a robbed tile also shows in the kong, so its first
  // winner adds 1 already.
  if (moreWins) ++sharedWinTiles_;
  if (robbing) ++sharedWinTiles_;
  state_ = kWon;
  endMove(m);
}

// Reports a move made without the seat's own draw, but does not stop the caller, which goes on to
// work out the move.
void Table::ownGo(Move& m) {
  [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
  const bool mine = state_ == kDrawn && !bonusDrawn_ && seat == actor_;
  if (!mine) {
    outOfTurn(r.number, who, word == words::kSelfDrawnWin ? std::string("wins self-drawn") : "declares a " + std::string(name));
    // Without its draw the seat's hand is not known: the log's word is taken.
    quiet_ = true;
    // The drawn_ on file belongs to another seat's draw, so the tile this record names takes its
    // place.
    if (seat != actor_) drawn_ = fieldTile;
  }
}

void Table::concealedKong(Move& m) {
  [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
  ownGo(m);
  int tile = kNoTile;
  if (!m.gainOne(3, tile) || !m.sameOtherLists(3)) meldsFollow = false;
  // When the list shows no new kong, the tile named by the record stands in for it.
  if (tile == kNoTile) tile = fieldTile;
  namesTile(r, who, name, tile, "kong's");
  if (tile != kNoTile) {
    int& have = expected[static_cast<std::size_t>(tile)];
    // All four come from the hand, as draw has already put the drawn tile there.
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
  // Cleared so that claimOf does not let a concealed kong be robbed.
  addedKong_ = kNoTile;
  endMove(m);
}

void Table::addedKong(Move& m) {
  [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
  ownGo(m);
  int tile = kNoTile;
  if (!m.gainOne(2, tile)) meldsFollow = false;
  if (tile == kNoTile) tile = fieldTile;
  namesTile(r, who, name, tile, "kong's");
  // The pong list keeps the kong's tile or drops it; both read the same.
  const auto& pongsBefore = s.held->melds[1];
  const bool hadPong = tile != kNoTile && std::find(pongsBefore.begin(), pongsBefore.end(), tile) != pongsBefore.end();
  if (tile != kNoTile && !hadPong) {
    say(r.number, who + "'s added kong of " + codeOf(tile) + " has no pong of it");
    quiet_ = true;
  }
  if (meldsFollow) {
    std::vector<int> pongsWithout = pongsBefore;
    auto at = std::find(pongsWithout.begin(), pongsWithout.end(), tile);
    if (at != pongsWithout.end()) pongsWithout.erase(at);
    // With pongs of 5 and 9 and a kong of 9, the pong list may read "5 9" or "5"; any other change
    // does not follow.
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
  // Remembered until the next kong or pong, so that a win before the replacement draw can claim
  // this tile.
  addedKong_ = tile;
  endMove(m);
}

// Unlike win, this adds nothing to expected, because draw has already put the tile in the hand.
// ownGo has to run first, as it may replace drawn_.
void Table::selfDrawnWin(Move& m) {
  [[maybe_unused]] auto& [r, seat, word, name, s, who, now, fieldTile, expected, sizeAdjust, meldsFollow] = m;
  ownGo(m);
  meldsFollow = m.sameOtherLists(9);
  namesTile(r, who, name, drawn_, "drawn");
  winTile_ = drawn_;
  winFrom_ = -1;
  winners_.push_back(seat);
  // No seat gave the tile, so -1 stands for the payer and keeps payers_ in step with winners_.
  payers_.push_back(-1);
  wins_.push_back(r.number);
  sizeAdjust = 1;
  if (drawn_ != kNoTile && now.hand == expected && !completesWith(now.hand, drawn_)) {
    say(r.number, who + "'s self-drawn win on " + codeOf(drawn_) + " is no complete hand");
  }
  // Distinct from kWon, so claimOf accepts no further winner on this tile.
  state_ = kWonSelf;
  endMove(m);
}

void Table::claimLatestDiscard() {
  // The claimed mark makes a second call do nothing, so the discard is taken off the count only
  // once.
  if (!latestDiscard_ || latestDiscard_->claimed) return;
  latestDiscard_->claimed = true;
  if (latestDiscard_->tile != kNoTile) --discardsInSight_[static_cast<std::size_t>(latestDiscard_->tile)];
}

void Table::namesTile(const Record& r, const std::string& who, const char* name, int tile, const char* what) {
  const std::string_view field = r.field(3);
  // A record that names no tile, or a move whose tile is not known, gives nothing to compare and
  // passes without a message.
  if (field.empty() || tile == kNoTile || tileIndex(field) == tile) return;
  say(r.number, who + "'s " + name + " names the tile \"" + text::printable(field, 64) + "\", not the " + what + " " +
                    codeOf(tile));
}

}  // namespace audit
