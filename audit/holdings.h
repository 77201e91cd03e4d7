#pragma once
// What a seat holds as one record gives it, read for the rules: its hand counted by
// tile, its meld lists and its bonus tiles, and what all of them show; and the tile
// arithmetic the rules use on them (chow runs, gains between two records, a complete
// hand).

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/player.h"
#include "tiles/tile.h"
#include "tiles/tiles.h"

namespace audit {

struct Record;

// What a seat keeps of each list before the rest is only counted, as the viewer does.
constexpr std::size_t kMaxEntries = Player::kMaxEntries;
constexpr int kNoTile = -1;
// The bonus tiles follow the playing kinds in the catalogue.
constexpr int kFirstBonus = static_cast<int>(tiles::kPlayingKinds);
constexpr int kKinds = static_cast<int>(tiles::kTileCount);

using Counts = std::array<int, tiles::kTileCount>;

// The catalogue index of a tile code, kNoTile for any other text.
inline int tileIndex(std::string_view code) { return tiles::codeIndex(code); }
// The catalogue code of a tile, "?" for none.
std::string codeOf(int tile);
// The three tiles of a chow code, or none for a code outside the suits A to C. In line:
// every record's holdings count the tiles of each chow they show.
inline std::optional<std::array<int, 3>> chowTiles(int code) {
  if (code < 0 || code >= 63) return std::nullopt;
  const int suit = code / 21, low = (code % 21) / 3;
  return std::array<int, 3>{suit * 9 + low, suit * 9 + low + 1, suit * 9 + low + 2};
}

// A seat's holdings as one record gives them, read for the rules.
struct Holdings {
  Counts hand{};
  int handSize = 0;
  std::array<std::vector<int>, 4> melds;  // chow codes, pongs, kongs, concealed kongs; sorted
  std::vector<int> bonus;                 // catalogue indices, sorted
  Counts seen{};                          // the copies of each tile all of the above show
  // Each meld list's text as read, for the seat's next record to compare with; a text
  // longer than kKeptListBytes is not kept (listKept false), and is read again.
  std::array<std::string, 4> listTexts;
  std::array<bool, 4> listKept{};
  // Each meld list taken as it was from the `previous` holdings readHoldings was given:
  // equal to that list without comparing the entries.
  std::array<bool, 4> listAsBefore{};
  // As made, keeping the lists' room: a table reuses its holdings from hand to hand.
  void clear() {
    hand = {};
    handSize = 0;
    for (auto& list : melds) list.clear();
    bonus.clear();
    seen = {};
    for (auto& text : listTexts) text.clear();
    listKept = {};
    listAsBefore = {};
  }
  // A pong list entry that is also in the kong list is the pong an added kong grew from.
  bool keptPong(int tile) const { return std::find(melds[2].begin(), melds[2].end(), tile) != melds[2].end(); }
  int meldCount() const {
    int pongs = 0;
    for (int t : melds[1]) pongs += keptPong(t) ? 0 : 1;
    return static_cast<int>(melds[0].size() + melds[2].size() + melds[3].size()) + pongs;
  }
};

// The longest meld list text a seat's holdings keep to compare the next record's with.
inline constexpr std::size_t kKeptListBytes = 4096;

// Into `h`, whose lists' room is used again (a record's holdings are read at every
// record): the hand and bonus tiles from `seat`, which has read the same record (the
// replay's reading of them), and the meld lists from the record, each one whose text is
// that of `previous` (the seat's holdings before, when there are any) taken from there.
void readHoldings(const Player& seat, const Record& r, const Holdings* previous, Holdings& h);

// `after` less `before`, as multisets of sorted lists; nullopt when `after` drops one.
std::optional<std::vector<int>> gained(const std::vector<int>& before, const std::vector<int>& after);
// "lacks X and holds Y too many": how `actual` differs from `expected`.
std::string describeDifference(const Counts& expected, const Counts& actual);
// A hand holding its winning tile is complete when the rest waits on that tile.
bool completesWith(const Counts& hand, int winning);

}  // namespace audit
