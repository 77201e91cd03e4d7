/*
 * Copies what a replay's Subject holds into plain values that stay valid when the replay moves on.
 * Seats keep their tiles as they are; readMelds and the code functions turn tiles and catalogue
 * indices into text.
 */
#include "python/table_view.h"

#include <string_view>

#include "texts/big5.h"
#include "texts/headless.h"
#include "player/player.h"
#include "replay/subject.h"
#include "tiles/tile.h"
#include "tiles/tiles.h"

namespace pyview {
namespace {

// The code of a tile; none for a tile that is no kind.
std::optional<std::string> codeOfTile(tiles::Tile t) {
  if (!t.isKind()) return std::nullopt;
  return std::string(t.code());
}

}  // namespace

std::vector<Meld> readMelds(const std::vector<Player::Meld>& row) {
  static constexpr const char* kinds[] = {"chow", "pong", "kong", "concealed kong"};
  std::vector<Meld> melds;
  for (const Player::Meld& m : row) {
    Meld meld;
    // The kind's number is the index, so the names must stand in the order of Player::MeldKind.
    meld.kind = kinds[static_cast<std::size_t>(m.kind)];
    // A chow lists its own tiles; other kinds repeat the face, so a meld of size 4 gives one code
    // four times. A tile without a code becomes "0", which keeps one entry per tile.
    for (std::size_t i = 0; i < m.size(); ++i) {
      // A concealed kong's four tiles are all its face, the two face down too.
      meld.tiles.push_back(codeOfTile(m.kind == Player::MeldKind::kChow ? m.tiles[i] : m.face()).value_or("0"));
    }
    melds.push_back(std::move(meld));
  }
  return melds;
}

// An index past the catalogue throws std::out_of_range here, and so from codesOf too.
std::string codeOf(std::size_t kind) { return std::string(tiles::kCodes.at(kind)); }

std::vector<std::string> codesOf(const std::vector<std::size_t>& kinds) {
  std::vector<std::string> out;
  for (std::size_t k : kinds) out.push_back(codeOf(k));
  return out;
}

int kindOf(const std::string& code) { return tiles::codeIndex(code); }

std::string readRecord(const Subject& subject) { return decodeBig5(subject.lastLineText()); }

std::string readState(const Subject& subject) { return stateBlock(subject, true); }

std::array<analysis::SeatTiles, 4> readTable(const Subject& subject) { return analysis::readTable(subject); }

std::array<SeatView, 4> readSeats(const Subject& subject) {
  std::array<SeatView, 4> seats;
  for (std::size_t s = 0; s < 4; ++s) {
    // A missing player leaves a default SeatView, so the array index stays the seat number.
    if (!subject.players[s]) continue;
    const Player& p = *subject.players[s];
    // Filled by order: the last three members are all std::int32_t, so a swap among them would
    // still compile.
    seats[s] = SeatView{p.hand, p.drawn, p.melds, p.bonus, p.discards, p.credit, p.wind, p.position};
  }
  return seats;
}

}  // namespace pyview
