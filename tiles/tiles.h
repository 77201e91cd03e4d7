#pragma once
// Tile codes and suit letters: the catalogue of the 42 kinds, whose index is how the
// log's pong and kong lists name a tile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tiles {

inline constexpr std::size_t kTileCount = 42;
// The kinds a hand plays with: the catalogue's first 34 (suits A to C, dragons, winds);
// the bonus tiles after them are set aside.
inline constexpr std::size_t kPlayingKinds = 34;

// The catalogue: a code's index here is how the log's pong and kong lists name a tile.
inline constexpr std::array<std::string_view, kTileCount> kCodes = {
    "0A", "1A", "2A", "3A", "4A", "5A", "6A", "7A", "8A",  // characters
    "0B", "1B", "2B", "3B", "4B", "5B", "6B", "7B", "8B",  // dots
    "0C", "1C", "2C", "3C", "4C", "5C", "6C", "7C", "8C",  // bamboo
    "0D", "1D", "2D",                                      // dragons
    "0E", "1E", "2E", "3E",                                // winds
    "0F", "1F", "2F", "3F", "4F", "5F", "6F", "7F",        // bonus tiles
};

// The tiles left to draw when a hand is set up, before the seats' bonus tiles are
// replaced from it.
inline constexpr int kWallTiles = 64;

// Suit letters in catalogue order, indexed by suit number.
inline constexpr std::string_view kSuits = "ABCDEF";

}  // namespace tiles
