/*
 * Keeps running totals by seat and orders them only when standings are asked for. add is the
 * single step that changes the totals, and taken_ counts its calls, so addEntries knows where to
 * go on in a grown list.
 */
#include "results/standings_tally.h"

#include <algorithm>

namespace results {

StandingsTally::StandingsTally(const std::array<std::int32_t, 4>& startScores) : startScores_(startScores) { clear(); }

void StandingsTally::clear() {
  for (std::size_t s = 0; s < 4; ++s) {
    // Resets the counts too, since a score alone would leave the old wins standing.
    bySeat_[s] = Standing{};
    bySeat_[s].seat = static_cast<std::int32_t>(s);
    bySeat_[s].score = startScores_[s];
  }
  taken_ = 0;
}

void StandingsTally::add(const Entry& entry) {
  ++taken_;
  // The score is the last score record's, whichever game it is in.
  if (entry.scores) {
    for (std::size_t s = 0; s < 4; ++s) bySeat_[s].score = (*entry.scores)[s];
  }
  for (const Win& win : entry.wins) {
    if (win.winner < 0 || win.winner > 3) continue;
    Standing& winner = bySeat_[static_cast<std::size_t>(win.winner)];
    ++winner.wins;
    if (!win.from) ++winner.selfDrawn;
    if (win.from && *win.from >= 0 && *win.from <= 3) ++bySeat_[static_cast<std::size_t>(*win.from)].dealtIn;
  }
}

void StandingsTally::setEntries(const std::vector<Entry>& entries) {
  clear();
  addEntries(entries);
}

void StandingsTally::addEntries(const std::vector<Entry>& entries) {
  // A list that got shorter cannot be the old one grown.
  if (entries.size() < taken_) {
    setEntries(entries);
    return;
  }
  while (taken_ < entries.size()) add(entries[taken_]);
}

std::array<Standing, 4> StandingsTally::standings() const {
  std::array<Standing, 4> seats = bySeat_;
  // A stable sort on seats stored by number leaves tied seats in seat order.
  std::stable_sort(seats.begin(), seats.end(), [](const Standing& a, const Standing& b) { return a.score > b.score; });
  for (std::size_t i = 0; i < 4; ++i) {
    // Scores 30, 20, 20, 10 get ranks 1, 2, 2, 4.
    seats[i].rank = i > 0 && seats[i].score == seats[i - 1].score ? seats[i - 1].rank : static_cast<std::int32_t>(i + 1);
  }
  return seats;
}

}  // namespace results
