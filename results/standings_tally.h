#pragma once
// The standings of a log's entries, an entry at a time: the one place their rules live
// (the score is the last score record's, wins and deal-ins by seat, best score first with
// ties sharing a rank). results::standings tallies a list whole; the window keeps a tally
// as the log grows (followed, or indexed in slices), so that each entry is read once and
// taking in a hand costs the same at any hand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "results/results.h"

namespace results {

class StandingsTally {
 public:
  // `startScores` are the scores before the first entry (see results::standings).
  explicit StandingsTally(const std::array<std::int32_t, 4>& startScores = {});

  // Takes in one more entry.
  void add(const Entry& entry);
  // Reads `entries` whole: another log's.
  void setEntries(const std::vector<Entry>& entries);
  // The same entries grown at their end (results::readMoreResults): reads those after
  // the ones taken before. Fewer entries than taken before are another log's: read whole.
  void addEntries(const std::vector<Entry>& entries);
  std::size_t taken() const { return taken_; }
  // The four seats, best score first (ties by seat number), ties sharing a rank.
  std::array<Standing, 4> standings() const;

 private:
  void clear();

  std::array<std::int32_t, 4> startScores_{};
  // By seat number; the ranks are given when the standings are asked for.
  std::array<Standing, 4> bySeat_{};
  std::size_t taken_ = 0;
};

}  // namespace results
