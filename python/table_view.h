#pragma once
// The replay's current table as plain values, for the Python module: what each seat
// holds and shows by tile code, and the cursor. The module reads the engine only
// through these few functions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/table_reading.h"
#include "player/player.h"
#include "tiles/tile.h"

class Subject;

namespace pyview {

struct Meld {
  std::string kind;                  // "chow", "pong", "kong" or "concealed kong"
  std::vector<std::string> tiles;    // its tile codes (a concealed kong's four)
};

// A seat as the replay holds it, copied: its tiles become codes only when read.
struct SeatView {
  std::vector<tiles::Tile> hand;  // as the log wrote it: an entry that is no code is no kind
  tiles::Tile drawn;
  std::vector<Player::Meld> melds;
  std::vector<tiles::Tile> bonus;
  std::vector<Player::Discard> discards;
  std::int32_t score = 0;
  std::int32_t wind = 0;
  std::int32_t position = 0;
};

// The melds of a seat by tile code.
std::vector<Meld> readMelds(const std::vector<Player::Meld>& row);

// The pieces of a position, each read alone: the text of the line read last (UTF-8),
// the --script state block (UTF-8), the seats, and the table as the analysis reads it.
std::string readRecord(const Subject& subject);
std::string readState(const Subject& subject);
std::array<SeatView, 4> readSeats(const Subject& subject);
std::array<analysis::SeatTiles, 4> readTable(const Subject& subject);

// The tile code of a catalogue index.
std::string codeOf(std::size_t kind);
// The tile codes of catalogue indices, in their order.
std::vector<std::string> codesOf(const std::vector<std::size_t>& kinds);
// The catalogue index of a tile code; -1 for anything else.
int kindOf(const std::string& code);

}  // namespace pyview
