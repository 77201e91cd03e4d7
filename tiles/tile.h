#pragma once
// A tile as the engine keeps it: one of the 42 kinds of the catalogue, "none" (an empty
// slot: no tile drawn, the end of a meld), or "unknown" (a field that names no tile code,
// which prints as 0 and is drawn blank). The one mapping between tile codes and kinds.

#include <cstddef>
#include <cstdint>
#include <array>
#include <string_view>

#include "tiles/tiles.h"

namespace tiles {

// The catalogue index of each two-byte text "<rank><suit>", rank byte '0' to '9' by suit
// byte 'A' to 'F', or -1: the catalogue read into a table, since every hand of every
// record is read through it.
inline constexpr std::size_t kCodeRanks = 10;
inline constexpr auto kCodeKinds = [] {
  std::array<std::int8_t, kCodeRanks * kSuits.size()> kinds{};
  for (std::int8_t& kind : kinds) kind = -1;
  for (std::size_t i = 0; i < kTileCount; ++i) {
    const auto rank = static_cast<std::size_t>(kCodes[i][0] - '0');
    const std::size_t suit = kSuits.find(kCodes[i][1]);
    kinds[rank * kSuits.size() + suit] = static_cast<std::int8_t>(i);
  }
  return kinds;
}();

// The catalogue index of a tile code ("0A" to "8C", "0D" to "2D", "0E" to "3E", "0F" to
// "7F"), or -1 for any other text.
constexpr int codeIndex(std::string_view code) {
  if (code.size() != 2) return -1;
  const unsigned rank = static_cast<unsigned char>(code[0]) - unsigned{'0'};
  const unsigned suit = static_cast<unsigned char>(code[1]) - unsigned{'A'};
  return rank < kCodeRanks && suit < kSuits.size() ? kCodeKinds[rank * kSuits.size() + suit] : -1;
}

class Tile {
 public:
  constexpr Tile() = default;
  static constexpr Tile none() { return Tile(); }
  static constexpr Tile unknown() { return Tile(kUnknownValue); }
  // Kind `kind` of the catalogue; unknown past its end.
  static constexpr Tile ofKind(std::size_t kind) {
    return kind < kTileCount ? Tile(static_cast<std::uint8_t>(kind)) : unknown();
  }
  // The tile a log field names: its kind, or unknown for anything but a tile code.
  static constexpr Tile fromCode(std::string_view code) {
    const int index = codeIndex(code);
    return index < 0 ? unknown() : Tile(static_cast<std::uint8_t>(index));
  }

  constexpr bool isNone() const { return value_ == kNoneValue; }
  constexpr bool isUnknown() const { return value_ == kUnknownValue; }
  constexpr bool isKind() const { return value_ < kTileCount; }
  // The catalogue index; only for a kind.
  constexpr std::size_t kind() const { return value_; }
  // The tile code of a kind; empty for none and unknown.
  constexpr std::string_view code() const { return isKind() ? kCodes[value_] : std::string_view(); }
  // The bytes that stand for the tile in a replay state.
  constexpr std::uint8_t value() const { return value_; }

  friend constexpr bool operator==(Tile, Tile) = default;

 private:
  static constexpr std::uint8_t kNoneValue = 0xFF;
  static constexpr std::uint8_t kUnknownValue = 0xFE;
  constexpr explicit Tile(std::uint8_t value) : value_(value) {}
  std::uint8_t value_ = kNoneValue;
};

static_assert(Tile::fromCode("0A").kind() == 0 && Tile::fromCode("7F").kind() == 41 && Tile::fromCode("3D").isUnknown());
static_assert(codeIndex("8A") == 8 && codeIndex("9A") == -1 && codeIndex("3E") == 33 && codeIndex("8F") == -1 &&
              codeIndex("0G") == -1 && codeIndex("A0") == -1 && codeIndex("0") == -1 && codeIndex("0A ") == -1);
static_assert(Tile::fromCode("hu").isUnknown() && Tile::fromCode("8C").code() == "8C" && Tile::fromCode("2D").code() == "2D");

}  // namespace tiles
