/*
 * Turns the picture ids a seat keeps into counts per catalogue index, then derives waits and
 * unseen copies from those counts. readSeat builds a SeatTiles with the help of TileIndex and
 * readMelds, and seatWaits and the table overload of unseenTiles work on SeatTiles alone. The
 * overloads that take a Subject read its players first; those without one go through the global
 * morvane::morvane and handle a null pointer themselves. Nothing is kept between calls, so each
 * answer reflects the table at that moment.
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

constexpr std::size_t kPlayingKinds = 34;
constexpr int kUnknown = -1;

// Picture id to catalogue index, for the ids that name exactly one code.
class TileIndex {
 public:
  TileIndex() {
    for (std::size_t i = 0; i < tiles::kTileCount; ++i) {
      const tiles::PictureId id = Player::tileTexId.find(tiles::kCodes[i]);
      if (id != 0 && id != tiles::kNone) byId_.emplace_back(id, static_cast<int>(i));
    }
    // Sorting puts equal ids side by side, which the neighbour test below and the binary search in
    // operator() both depend on.
    std::sort(byId_.begin(), byId_.end());
    // An id that two codes share names neither.
    std::vector<std::pair<tiles::PictureId, int>> unique;
    for (std::size_t i = 0; i < byId_.size(); ++i) {
      const bool shared = (i > 0 && byId_[i - 1].first == byId_[i].first) ||
                          (i + 1 < byId_.size() && byId_[i + 1].first == byId_[i].first);
      // Both neighbours are looked up in byId_, not in unique, so every copy of a shared id goes:
      // ids 5, 5, 7 leave just 7.
      if (!shared) unique.push_back(byId_[i]);
    }
    byId_ = std::move(unique);
    back_ = Player::tileTexId.find("back");
  }

  int operator()(tiles::PictureId id) const {
    // Indices start at 0, so (id, 0) sorts no later than the entry for id, and the search lands on
    // that entry if there is one.
    const auto at = std::lower_bound(byId_.begin(), byId_.end(), std::make_pair(id, 0));
    return at != byId_.end() && at->first == id ? at->second : kUnknown;
  }
  bool isBack(tiles::PictureId id) const { return back_ != 0 && id == back_; }

 private:
  std::vector<std::pair<tiles::PictureId, int>> byId_;
  tiles::PictureId back_ = 0;
};

// Counts the melds of a row: groups end at a separator; a group whose face-down ends
// enclose its faces is a concealed kong, which its seat holds four of.
void readMelds(const std::vector<tiles::PictureId>& door, const TileIndex& index, SeatTiles& seat) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= door.size(); ++i) {
    if (i < door.size() && door[i] != tiles::kNone) continue;
    int face = kUnknown;
    int backs = 0;
    for (std::size_t j = start; j < i; ++j) {
      if (index.isBack(door[j])) {
        ++backs;
        continue;
      }
      const int kind = index(door[j]);
      if (kind == kUnknown) continue;
      ++seat.meldFaces[static_cast<std::size_t>(kind)];
      ++seat.meldTiles[static_cast<std::size_t>(kind)];
      face = kind;
    }
    // Back, face, face, back gives meldFaces 2 and meldTiles 2 + 2 = 4. Backs in a group with no
    // known face are counted nowhere.
    if (backs > 0 && face != kUnknown) seat.meldTiles[static_cast<std::size_t>(face)] += backs;
    start = i + 1;
  }
}

}  // namespace

SeatTiles readSeat(const Player& player) {
  const TileIndex index;
  SeatTiles seat;
  for (const tiles::PictureId id : player.hand) {
    const int kind = index(id);
    if (kind == kUnknown) {
      ++seat.unknown;
    } else {
      ++seat.concealed[static_cast<std::size_t>(kind)];
    }
  }
  // A drawn tile that is not known leaves drawn at -1 and does not raise unknown, so it does not
  // suppress the waits.
  if (player.drawTileTexId != tiles::kNone) seat.drawn = index(player.drawTileTexId);
  readMelds(player.door, index, seat);
  for (const Player::Discard& d : player.discardTiles) {
    if (d.taken) continue;
    const int kind = index(d.texId);
    if (kind != kUnknown) ++seat.discards[static_cast<std::size_t>(kind)];
  }
  return seat;
}

bool drawnInHand(const SeatTiles& seat) {
  if (seat.drawn < 0 || seat.concealed[static_cast<std::size_t>(seat.drawn)] == 0) return false;
  long long size = seat.unknown;
  for (const int n : seat.concealed) size += n;
  // Fourteen tiles leave 2, so the draw is among them; thirteen leave 1, so it is apart even if
  // the hand holds another copy.
  return size % 3 == 2;
}

std::vector<std::size_t> seatWaits(const SeatTiles& seat) {
  if (seat.unknown > 0) return {};
  std::array<int, 42> hand = seat.concealed;
  if (drawnInHand(seat)) --hand[static_cast<std::size_t>(seat.drawn)];
  std::vector<std::size_t> found = waits(hand);
  // waits() looks at the concealed copies alone; here one in the hand and a melded pong, 1 + 3,
  // also rule a kind out.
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

std::array<std::vector<std::size_t>, 4> currentWaits() {
  if (morvane::morvane == nullptr) return {};
  return currentWaits(*morvane::morvane);
}

std::array<SeatTiles, 4> readTable(const Subject& subject) {
  std::array<SeatTiles, 4> table;
  for (std::size_t s = 0; s < table.size(); ++s) {
    if (subject.players[s]) table[s] = readSeat(*subject.players[s]);
  }
  return table;
}

std::array<int, 34> unseenTiles(const std::array<SeatTiles, 4>& table, int seatNumber) {
  std::array<int, kPlayingKinds> unseen;
  unseen.fill(4);
  for (std::size_t s = 0; s < table.size(); ++s) {
    const SeatTiles& seat = table[s];
    const bool own = static_cast<int>(s) == seatNumber;
    for (std::size_t k = 0; k < kPlayingKinds; ++k) {
      // A concealed kong takes 4 from its owner's count but 2 from another seat's, which sees two
      // of its tiles face up.
      unseen[k] -= seat.discards[k] + (own ? seat.meldTiles[k] + seat.concealed[k] : seat.meldFaces[k]);
    }
    // When drawnInHand is true, concealed has already covered the tile, and subtracting it here
    // would count it twice. Bonus kinds have no slot in unseen.
    if (own && seat.drawn >= 0 && static_cast<std::size_t>(seat.drawn) < kPlayingKinds && !drawnInHand(seat)) {
      --unseen[static_cast<std::size_t>(seat.drawn)];
    }
  }
  for (int& n : unseen) n = std::max(n, 0);
  return unseen;
}

std::array<int, 34> unseenTiles(const Subject& subject, int seat) { return unseenTiles(readTable(subject), seat); }

std::array<int, 34> unseenTiles(int seat) {
  if (morvane::morvane == nullptr) {
    std::array<int, kPlayingKinds> all;
    all.fill(4);
    return all;
  }
  return unseenTiles(*morvane::morvane, seat);
}

std::string waitsLines(const Subject& subject) {
  std::string out;
  const std::array<std::vector<std::size_t>, 4> all = currentWaits(subject);
  for (std::size_t s = 0; s < all.size(); ++s) {
    out += "waits seat=" + std::to_string(s);
    // A seat without a player has an empty list too and prints the same dash.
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
