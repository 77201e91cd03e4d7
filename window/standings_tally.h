#pragma once
// The standings of a log's entries as the log grows (followed, or indexed in slices):
// each entry is read once, so that taking in a hand costs the same at any hand. Plain
// C++; what results::standings gives for the entries taken so far.

#include <array>
#include <cstddef>
#include <vector>

#include "results/results.h"

class StandingsTally {
 public:
  // Reads `entries` whole: another log's.
  void setEntries(const std::vector<results::Entry>& entries);
  // The same entries grown at their end (results::readMoreResults): reads those after
  // the ones taken before. Fewer entries than taken before are another log's: read whole.
  void addEntries(const std::vector<results::Entry>& entries);
  std::size_t taken() const { return taken_; }
  // The four seats, best score first (ties by seat number), ties sharing a rank.
  std::array<results::Standing, 4> standings() const;

 private:
  // By seat number; the ranks are given when the standings are asked for.
  std::array<results::Standing, 4> bySeat_{};
  std::size_t taken_ = 0;
};
