/*
 * Folds a log's result entries into totals for each seat. LogFold::add must get the entries in log
 * order, and it holds back the open game's placements because a later hand may replace the scores.
 * The next game's first hand settles them, or sums() does so on a copy. addLog runs one fold from
 * the start, while LogCounter keeps a fold with checkpoints so it can move both ways.
 */
#include "stats/sums.h"

#include <algorithm>

namespace stats {

namespace {

using results::Entry;
using results::Win;

// The placements of one game by its last scores: ties share the best rank, and a game
// without a score record ties all four first.
void placeGame(Sums& sums, const std::optional<std::array<std::int32_t, 4>>& scores) {
  ++sums.games;
  for (std::size_t s = 0; s < 4; ++s) {
    std::size_t rank = 0;
    // The rank is the number of strictly higher scores: 30, 20, 20, 10 give ranks 0, 1, 1, 3, so
    // nobody is placed at rank 2.
    for (std::size_t o = 0; scores && o < 4; ++o) rank += (*scores)[o] > (*scores)[s] ? 1 : 0;
    ++sums.seats[s].placements[rank];
  }
}

}  // namespace

void LogFold::add(const Entry& entry) {
  if (entry.cutOff) return;
  ++counted_;
  Sums& sums = sums_;
  if (entry.gameStart || !inGame_) {
    if (inGame_) placeGame(sums, gameScores_);
    inGame_ = true;
    gameScores_.reset();
  }
  if (entry.scores) gameScores_ = entry.scores;
  ++sums.hands;
  if (entry.ending == results::Ending::kDrawn) ++sums.drawn;
  // Flags, not counts: two wins off one discard add one deal-in for the discarder.
  std::array<bool, 4> won{}, wonSelfDrawn{}, dealtIn{};
  for (const Win& win : entry.wins) {
    const auto w = static_cast<std::size_t>(win.winner);
    // A negative winner wraps to a huge value in the cast, so this check drops it too.
    if (w > 3) continue;
    SeatSums& seat = sums.seats[w];
    won[w] = true;
    if (win.selfDrawnWord) {
      ++seat.selfDrawn;
      wonSelfDrawn[w] = true;
    } else {
      ++seat.wins;
      if (win.from && *win.from >= 0 && *win.from <= 3 && *win.from != win.winner) {
        dealtIn[static_cast<std::size_t>(*win.from)] = true;
      }
    }
    if (win.totalTai) seat.tai.add(*win.totalTai);
  }
  for (std::size_t seatIndex = 0; seatIndex < 4; ++seatIndex) {
    SeatSums& seat = sums.seats[seatIndex];
    seat.wonHands += won[seatIndex] ? 1 : 0;
    seat.selfDrawnHands += wonSelfDrawn[seatIndex] ? 1 : 0;
    seat.dealIns += dealtIn[seatIndex] ? 1 : 0;
    seat.ready += entry.ready[seatIndex] ? 1 : 0;
    // Adding 0 still raises the count, so score.n stays equal to the hands.
    seat.score.add(entry.changes ? (*entry.changes)[seatIndex] : 0);
    if (entry.dealer && static_cast<std::size_t>(*entry.dealer) == seatIndex) {
      ++seat.dealerHands;
      seat.dealerRepeats += entry.run.value_or(0) > 0 ? 1 : 0;
    }
  }
}

Sums LogFold::sums() const {
  // The game still open ends at the last hand counted.
  Sums shown = sums_;
  // Placed in the copy only, so add() can carry on with the same game without placing it twice.
  if (inGame_) placeGame(shown, gameScores_);
  return shown;
}

void addLog(Sums& sums, const std::vector<Entry>& entries, std::size_t hands) {
  LogFold fold;
  for (std::size_t e = 0; e < entries.size() && fold.hands() < hands; ++e) fold.add(entries[e]);
  add(sums, fold.sums());
}

void LogCounter::reset() {
  state_ = State{};
  checkpoints_.clear();
}

const Sums& LogCounter::countTo(const std::vector<Entry>& entries, std::size_t hands) {
  if (hands < state_.fold.hands()) {
    // Back: from the last checkpoint at or before the hand (the first is at 0 hands).
    const std::size_t at = std::min(hands / kCheckpointEvery, checkpoints_.size() - 1);
    state_ = checkpoints_[at];
    checkpoints_.resize(at + 1);
  }
  State& s = state_;
  if (checkpoints_.empty()) checkpoints_.push_back(s);
  while (s.next < entries.size() && s.fold.hands() < hands) {
    s.fold.add(entries[s.next++]);
    const std::size_t counted = s.fold.hands();
    // A cut-off entry leaves the count unchanged, so the size check stops a second checkpoint at
    // the same hand.
    if (counted % kCheckpointEvery == 0 && checkpoints_.size() == counted / kCheckpointEvery) {
      checkpoints_.push_back(s);
    }
  }
  shown_ = s.fold.sums();
  return shown_;
}

void add(Sums& sums, const Sums& more) {
  sums.files += more.files;
  sums.games += more.games;
  sums.hands += more.hands;
  sums.drawn += more.drawn;
  for (std::size_t s = 0; s < 4; ++s) {
    SeatSums& to = sums.seats[s];
    const SeatSums& from = more.seats[s];
    to.wins += from.wins;
    to.selfDrawn += from.selfDrawn;
    to.wonHands += from.wonHands;
    to.selfDrawnHands += from.selfDrawnHands;
    to.dealIns += from.dealIns;
    to.ready += from.ready;
    to.dealerHands += from.dealerHands;
    to.dealerRepeats += from.dealerRepeats;
    to.tai.add(from.tai);
    to.score.add(from.score);
    for (std::size_t r = 0; r < 4; ++r) to.placements[r] += from.placements[r];
  }
}

}  // namespace stats
