#pragma once
// Reads the engine's current table (each seat's hand, drawn tile, melds and discards) for
// the waits of every seat and the tiles a seat cannot see. An unknown tile (a field that
// names no tile code) counts nowhere.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tiles/tiles.h"

class Player;
class Subject;

namespace analysis {

// What one seat shows and holds, by catalogue index (tiles::kCodes).
struct SeatTiles {
  std::array<int, 42> concealed{};  // the concealed hand, without the drawn tile
  int drawn = -1;                   // the drawn tile's index; -1 for none or not known
  std::array<int, 42> meldFaces{};  // meld tiles face up (a concealed kong shows two)
  std::array<int, 42> meldTiles{};  // meld tiles the seat holds (a concealed kong is four)
  std::array<int, 42> discards{};   // discards no seat has claimed
  int unknown = 0;                  // tiles of the hand that are not known
};

// Reads seat `player`.
SeatTiles readSeat(const Player& player);

// Whether the hand already holds the drawn tile: a log may write a draw's hand text
// with it (3k + 2 tiles holding a copy of it) or without it (3k + 1 tiles).
bool drawnInHand(const SeatTiles& seat);

// A seat's waits: those of its concealed hand without the drawn tile, so that between a
// draw and the discard they show what the seat waited on before it drew; without any
// kind the seat holds four of in that hand and its melds together; nothing when a tile
// of the hand is not known.
std::vector<std::size_t> seatWaits(const SeatTiles& seat);

// Each seat's waits, by seat number 0..3, on the subject's current table.
std::array<std::vector<std::size_t>, 4> currentWaits(const Subject& subject);

// Every seat's tiles, by seat number, on the engine's current table.
std::array<SeatTiles, 4> readTable(const Subject& subject);

// For each of the 34 playing kinds (catalogue 0..33), the copies `seat` cannot see.
// A seat number outside 0..3 sees only what is on the table. None are counted below 0.
std::array<int, tiles::kPlayingKinds> unseenTiles(const Subject& subject, int seat);
std::array<int, tiles::kPlayingKinds> unseenTiles(const std::array<SeatTiles, 4>& table, int seat);

// The `waits` command's four lines: "waits seat=S" and each code after a space, or " -".
std::string waitsLines(const Subject& subject);

}  // namespace analysis
