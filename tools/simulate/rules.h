#pragma once
// The rules of 16-tile mahjong that the simulator plays by: tile kinds, complete hands,
// how far a hand is from ready, and the tai of a win. Tiles are catalogue indices
// (0..33 playing tiles, 34..41 bonus tiles), the numbering the log's meld lists use.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace simulate {

inline constexpr int kKinds = 34;        // playing-tile kinds
inline constexpr int kFirstBonus = 34;   // catalogue index of the first bonus tile
inline constexpr int kBonusTiles = 8;
inline constexpr int kFirstDragon = 27;  // 0D red, 1D green, 2D white
inline constexpr int kFirstWind = 30;    // 0E east .. 3E north

// How many of each playing-tile kind a hand holds.
using Counts = std::array<std::int8_t, kKinds>;

inline bool isHonor(int kind) { return kind >= kFirstDragon; }
inline bool isBonus(int tile) { return tile >= kFirstBonus; }
// 0..2 the numbered suits (characters, dots, bamboo); 3 every honor.
inline int suitOf(int kind) { return kind < kFirstDragon ? kind / 9 : 3; }

// A hand counted by kind; bonus tiles are not counted.
Counts countTiles(const std::vector<int>& tiles);
int tileTotal(const Counts& counts);

// One way to read a complete hand: its sets and its pair.
struct Reading {
  std::vector<int> chows;    // lowest kind of each run
  std::vector<int> pongs;    // kind of each triplet
  int pair = -1;
};

// True when the concealed tiles (3n + 2 of them) form n sets and a pair.
bool isComplete(const Counts& counts);
// Every reading of a complete hand (empty when it is not complete).
std::vector<Reading> readings(const Counts& counts);

// Distance from ready: 0 means ready (one tile from complete), -1 complete. `setsNeeded`
// is how many sets the concealed tiles must still make (5 minus the exposed melds).
int shanten(const Counts& counts, int setsNeeded);

// Everything about a finished hand that its tai depend on.
struct WinFacts {
  Counts concealed{};              // the winner's concealed tiles, the winning tile included
  std::vector<int> chows;          // exposed chows (lowest kind)
  std::vector<int> pongs;          // exposed pongs (kind)
  std::vector<int> kongs;          // exposed kongs, added kongs included (kind)
  std::vector<int> concealedKongs; // concealed kongs (kind)
  std::vector<int> bonus;          // bonus tiles (catalogue index)
  int winningTile = -1;
  bool selfDrawn = false;
  bool lastTile = false;           // won on the last tile of the wall or its discard
  bool afterKong = false;          // self-drawn on a kong's replacement tile
  int seatWind = 0;                // 0 east .. 3 north
  int roundWind = 0;
};

// The win's tai, not counting the dealer's extras, and its scoring text in Big5 (the
// patterns separated by spaces). Requires a complete hand.
struct Score {
  int tai = 0;
  std::string text;
};
Score scoreWin(const WinFacts& facts);

}  // namespace simulate
