/*
 * Turns each player's tiles into counts per kind, then works out two things from those counts:
 * what a seat waits on and which copies it cannot see. Both paths start from readSeat, and both
 * ask drawnInHand whether the drawn tile is already among the concealed counts, so it is neither
 * left in the waiting hand nor counted twice. Nothing is kept between calls, so each answer is for
 * the moment of the call.
 */
#include "analysis/table_reading.h"

#include <algorithm>
#include <string>
#include <utility>

#include "analysis/waits.h"
#include "player/player.h"
#include "replay/subject.h"
#include "tiles/tiles.h"

namespace analysis {
namespace {

constexpr std::size_t kPlayingKinds = tiles::kPlayingKinds;

// Counts the melds of a row: a concealed kong shows two faces, and its seat holds four.
void readMelds(const std::vector<Player::Meld>& melds, SeatTiles& seat) {
  for (const Player::Meld& meld : melds) {
    const std::size_t size = meld.size();
    for (std::size_t i = 0; i < size; ++i) {
      const tiles::Tile t = meld.kind == Player::MeldKind::kChow ? meld.tiles[i] : meld.face();
      if (!t.isKind()) continue;
      ++seat.meldTiles[t.kind()];
      // In a kong of four, i = 0 and i = 3 lie face down, so meldTiles gains 4 and meldFaces gains
      // 2.
      const bool faceDown = meld.kind == Player::MeldKind::kConcealedKong && (i == 0 || i + 1 == size);
      if (!faceDown) ++seat.meldFaces[t.kind()];
    }
  }
}

}  // namespace

SeatTiles readSeat(const Player& player) {
  SeatTiles seat;
  for (const tiles::Tile t : player.hand) {
    if (t.isKind()) {
      ++seat.concealed[t.kind()];
    } else {
      ++seat.unknown;
    }
  }
  if (player.drawn.isKind()) seat.drawn = static_cast<int>(player.drawn.kind());
  readMelds(player.melds, seat);
  for (const Player::Discard& d : player.discards) {
    // A claimed discard lies in the claimer's meld, so counting it here too would take it off the
    // unseen copies twice.
    if (!d.taken && d.tile.isKind()) ++seat.discards[d.tile.kind()];
  }
  return seat;
}

bool drawnInHand(const SeatTiles& seat) {
  if (seat.drawn < 0 || seat.concealed[static_cast<std::size_t>(seat.drawn)] == 0) return false;
  long long size = seat.unknown;
  for (const int n : seat.concealed) size += n;
  // A meld takes three tiles out of the hand, so the remainder is the same for any number of
  // melds: 13 or 10 tiles leave 1, 14 or 11 leave 2.
  return size % 3 == 2;
}

std::vector<std::size_t> seatWaits(const SeatTiles& seat) {
  if (seat.unknown > 0) return {};
  std::array<int, 42> hand = seat.concealed;
  // waits() finds nothing unless the size is 3k + 1, so a hand of 14 must drop to 13 first.
  if (drawnInHand(seat)) --hand[static_cast<std::size_t>(seat.drawn)];
  std::vector<std::size_t> found = waits(hand);
  // waits() sees no melds: with a pong of a kind and one more in hand, 1 + 3 = 4 and no copy is
  // left to win on.
  std::erase_if(found, [&](std::size_t kind) { return hand[kind] + seat.meldTiles[kind] >= 4; });
  return found;
}

std::array<std::vector<std::size_t>, 4> currentWaits(const Subject& subject) {
  std::array<std::vector<std::size_t>, 4> result;
  for (std::size_t s = 0; s < result.size(); ++s) {
    if (subject.players[s]) result[s] = seatWaits(readSeat(*subject.players[s]));
  }
  return result;
}

std::array<SeatTiles, 4> readTable(const Subject& subject) {
  std::array<SeatTiles, 4> table;
  for (std::size_t s = 0; s < table.size(); ++s) {
    if (subject.players[s]) table[s] = readSeat(*subject.players[s]);
  }
  return table;
}

std::array<int, tiles::kPlayingKinds> unseenTiles(const std::array<SeatTiles, 4>& table, int seatNumber) {
  std::array<int, kPlayingKinds> unseen;
  unseen.fill(4);
  for (std::size_t s = 0; s < table.size(); ++s) {
    const SeatTiles& seat = table[s];
    const bool own = static_cast<int>(s) == seatNumber;
    for (std::size_t k = 0; k < kPlayingKinds; ++k) {
      // Another seat's concealed kong takes off 2, the seat's own takes off 4.
      unseen[k] -= seat.discards[k] + (own ? seat.meldTiles[k] + seat.concealed[k] : seat.meldFaces[k]);
    }
    if (own && seat.drawn >= 0 && static_cast<std::size_t>(seat.drawn) < kPlayingKinds && !drawnInHand(seat)) {
      --unseen[static_cast<std::size_t>(seat.drawn)];
    }
  }
  // A table holding more than four of a kind would give a negative count.
  for (int& n : unseen) n = std::max(n, 0);
  return unseen;
}

std::array<int, tiles::kPlayingKinds> unseenTiles(const Subject& subject, int seat) { return unseenTiles(readTable(subject), seat); }

std::string waitsLines(const Subject& subject) {
  std::string out;
  const std::array<std::vector<std::size_t>, 4> all = currentWaits(subject);
  for (std::size_t s = 0; s < all.size(); ++s) {
    out += "waits seat=" + std::to_string(s);
    if (all[s].empty()) out += " -";
    for (const std::size_t kind : all[s]) {
      out += ' ';
      out += tiles::kCodes[kind];
    }
    out += '\n';
  }
  return out;
}

}  // namespace analysis
