#pragma once
// Reads the engine's current table (each seat's hand, drawn tile, melds and discards) for
// the waits of every seat and the tiles a seat cannot see.

#include <array>
#include <cstddef>
#include <vector>

namespace analysis {

// Each seat's waits, by seat number 0..3, on the engine's current table.
std::array<std::vector<std::size_t>, 4> currentWaits();

// For each of the 34 playing kinds (catalogue 0..33), the copies `seat` cannot see.
std::array<int, 34> unseenTiles(int seat);

}  // namespace analysis
