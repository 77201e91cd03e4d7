#pragma once
// The final standings at the game's end: the four seats ranked by their last scores
// (ties share a rank), with their wins, self-drawn wins and the wins they dealt in.
// Hands taken in as the log grows are read once each.

#include <QTableWidget>
#include <array>
#include <vector>

#include "results/results.h"
#include "results/standings_tally.h"

class StandingsPanel : public QTableWidget {
  Q_OBJECT

 public:
  enum Column { kRank, kSeat, kScore, kWins, kSelfDrawn, kDealtIn, kColumnCount };

  explicit StandingsPanel(QWidget* parent = nullptr);

  // Ranks the seats of `entries` (as results::standings) and lists them, best first.
  void setEntries(const std::vector<results::Entry>& entries);
  // The same entries grown at their end (results::readMoreResults): only those after the
  // entries taken before are read. Fewer entries than taken before are another log's.
  void addEntries(const std::vector<results::Entry>& entries);
  void setStandings(const std::array<results::Standing, 4>& standings);
  const std::array<results::Standing, 4>& standings() const { return standings_; }

 private:
  results::StandingsTally tally_;
  std::array<results::Standing, 4> standings_{};
};
