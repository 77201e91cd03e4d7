#pragma once
// The final standings at the game's end: the four seats ranked by their last scores
// (ties share a rank), with their wins, self-drawn wins and the wins they dealt in.

#include <QTableWidget>
#include <array>
#include <vector>

#include "results/results.h"

class StandingsPanel : public QTableWidget {
  Q_OBJECT

 public:
  enum Column { kRank, kSeat, kScore, kWins, kSelfDrawn, kDealtIn, kColumnCount };

  explicit StandingsPanel(QWidget* parent = nullptr);

  // Ranks the seats of `entries` (results::standings) and lists them, best first.
  void showStandings(const std::vector<results::Entry>& entries);
  void setStandings(const std::array<results::Standing, 4>& standings);
  const std::array<results::Standing, 4>& standings() const { return standings_; }

 private:
  std::array<results::Standing, 4> standings_{};
};
