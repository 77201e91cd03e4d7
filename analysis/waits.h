#pragma once
// Which tile kinds complete a concealed hand: k sets and a pair from 3k + 1 tiles.

#include <array>
#include <cstddef>
#include <vector>

namespace analysis {

// Catalogue indices (tiles::kCodes) of the kinds that complete `concealed`
// (counts of each of the 42 kinds), ascending; empty when it waits on nothing.
// Runs are made only in the suits A, B and C; a hand holding a bonus tile, or one whose
// size is not 3k + 1, waits on nothing; a kind the hand already holds four of is left out.
std::vector<std::size_t> waits(const std::array<int, 42>& concealed);
// Whether `kind` is one of waits(concealed), found without trying the other kinds.
bool waitsOn(const std::array<int, 42>& concealed, std::size_t kind);

}  // namespace analysis
