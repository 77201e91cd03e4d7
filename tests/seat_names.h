#pragma once
// A seat's tiles as names, for the tests to compare: a tile's code, "0" for unknown, "-"
// for none; the meld row as the state block writes it (a concealed kong face down at
// both ends as "back", each meld followed by "|").

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "player/player.h"
#include "draw/pictures.h"

namespace seat_names {

inline std::string name(tiles::Tile t) {
  if (t.isNone()) return "-";
  if (t.isUnknown()) return "0";
  return std::string(t.code());
}

inline std::vector<std::string> names(const std::vector<tiles::Tile>& list) {
  std::vector<std::string> out;
  for (const tiles::Tile t : list) out.push_back(name(t));
  return out;
}

inline std::vector<std::string> names(std::initializer_list<std::string_view> list) {
  return std::vector<std::string>(list.begin(), list.end());
}

inline std::vector<std::string> door(const Player& p) {
  std::vector<std::string> out;
  for (const Player::Meld& meld : p.melds) {
    const std::size_t size = meld.size();
    for (std::size_t i = 0; i < size; ++i) {
      if (meld.kind == Player::MeldKind::kConcealedKong && (i == 0 || i + 1 == size)) {
        out.push_back("back");
      } else {
        out.push_back(name(meld.kind == Player::MeldKind::kChow ? meld.tiles[i] : meld.face()));
      }
    }
    out.push_back("|");
  }
  return out;
}

inline std::vector<std::string> discards(const Player& p) {
  std::vector<std::string> out;
  for (const Player::Discard& d : p.discards) out.push_back(name(d.tile) + (d.taken ? "*" : ""));
  return out;
}

// Stand-in picture ids for drawing tests: picture i of the loading order has id i + 1.
inline const pictures::Catalogue& standIns() {
  static const pictures::Catalogue catalogue = [] {
    pictures::Catalogue c;
    pictures::fillWithStandIns(c);
    return c;
  }();
  return catalogue;
}

}  // namespace seat_names
