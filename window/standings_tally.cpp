/*
 * Keeps running sums by seat number and the count of entries already read, so a grown log costs
 * only its new entries. Ranking sorts a copy, which leaves bySeat_ indexed by seat for the next
 * addEntries.
 */
#include "window/standings_tally.h"

#include <algorithm>
#include <cstdint>

void StandingsTally::setEntries(const std::vector<results::Entry>& entries) {
  bySeat_ = {};
  taken_ = 0;
  addEntries(entries);
}

void StandingsTally::addEntries(const std::vector<results::Entry>& entries) {
  if (entries.size() < taken_) {
    // This calls back only once: setEntries zeroes taken_ first, and no size is below 0.
    setEntries(entries);
    return;
  }
  for (; taken_ < entries.size(); ++taken_) {
    const results::Entry& entry = entries[taken_];
    // The score is the last score record's, whichever game it is in.
    if (entry.scores) {
      for (std::size_t s = 0; s < 4; ++s) bySeat_[s].score = (*entry.scores)[s];
    }
    for (const results::Win& win : entry.wins) {
      if (win.winner < 0 || win.winner > 3) continue;
      results::Standing& winner = bySeat_[static_cast<std::size_t>(win.winner)];
      ++winner.wins;
      if (!win.from) ++winner.selfDrawn;
      if (win.from && *win.from >= 0 && *win.from <= 3) ++bySeat_[static_cast<std::size_t>(*win.from)].dealtIn;
    }
  }
}

std::array<results::Standing, 4> StandingsTally::standings() const {
  std::array<results::Standing, 4> seats = bySeat_;
  for (std::int32_t s = 0; s < 4; ++s) seats[static_cast<std::size_t>(s)].seat = s;
  std::stable_sort(seats.begin(), seats.end(),
                   [](const results::Standing& a, const results::Standing& b) { return a.score > b.score; });
  for (std::size_t i = 0; i < 4; ++i) {
    // Scores 30, 10, 10, 0 get ranks 1, 2, 2, 4: a tie copies the rank above, otherwise the
    // position counts.
    seats[i].rank = i > 0 && seats[i].score == seats[i - 1].score ? seats[i - 1].rank : static_cast<std::int32_t>(i + 1);
  }
  return seats;
}
