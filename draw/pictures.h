#pragma once
// The table's pictures by name: the 42 tile faces (named by their codes), the action
// badges, the tile back and the wind markers, in the order they are loaded, and the
// pictures table that maps each name to its picture id (its OpenGL texture name).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "tiles/tiles.h"

namespace pictures {

// The picture id of a picture: its OpenGL texture name. 0 means "no picture".
using Id = std::uint32_t;
// "None": no picture at all, where a table has nothing to show.
inline constexpr Id kNone = 0xFFFFFFFFu;

// The pictures that are not tile faces, in loading order.
inline constexpr std::array<std::string_view, 10> kWords = {
    "chow", "pon", "gon", "hu", "zimo",  // action pictures
    "back",                              // face-down tile of a concealed kong
    "east", "south", "west", "north",    // seat-wind markers, indexed by wind
};

inline constexpr std::size_t kCount = tiles::kTileCount + kWords.size();

// The seat-wind marker's picture: east, south, west, north for winds 0 to 3 (the low two
// bits of any other value).
inline constexpr std::size_t kFirstWindWord = 6;
constexpr std::string_view windName(std::int32_t wind) {
  return kWords[kFirstWindWord + (static_cast<std::uint32_t>(wind) & 3u)];
}
static_assert(windName(0) == "east" && windName(3) == "north");

// The 52 picture names in loading order: the tile codes, then the words.
const std::array<std::string_view, kCount>& names();

// Map from picture name to picture id. A lookup of a name it does not hold adds the
// name with id 0 and yields 0; it never fails. Lookups of names already held do not
// allocate.
class Catalogue {
 public:
  // Unknown names are added with id 0 until the catalogue holds this many; past that,
  // they still yield 0 but are not kept, so a log of endless junk codes costs no memory.
  static constexpr std::size_t kMaxNames = 65536;

  Id lookup(std::string_view name) {
    const int slot = slotOf(name);
    if (slot >= 0 && codeSlots_[static_cast<std::size_t>(slot)] != kNoSlot) {
      return static_cast<Id>(codeSlots_[static_cast<std::size_t>(slot)]);
    }
    return lookupInMap(name, slot);
  }
  void set(std::string_view name, Id id);
  // The id held for a name, without adding it; 0 when absent.
  Id find(std::string_view name) const;
  void clear() {
    ids_.clear();
    codeSlots_.fill(kNoSlot);
  }
  std::size_t size() const { return ids_.size(); }
  const std::map<std::string, Id, std::less<>>& entries() const { return ids_; }

 private:
  Id lookupInMap(std::string_view name, int slot);

  // Two-byte names of a rank digit and a suit letter, the bulk of all lookups, are kept
  // in a small table beside the map as well, so that looking them up is an index.
  static constexpr std::uint64_t kNoSlot = ~std::uint64_t{0};
  static constexpr std::size_t kSlotCount = 10 * 6;
  static int slotOf(std::string_view name) {
    if (name.size() != 2) return -1;
    const unsigned rank = static_cast<unsigned char>(name[0]) - unsigned{'0'};
    const unsigned suit = static_cast<unsigned char>(name[1]) - unsigned{'A'};
    return rank < 10 && suit < 6 ? static_cast<int>(rank * 6 + suit) : -1;
  }

  std::map<std::string, Id, std::less<>> ids_;
  std::array<std::uint64_t, kSlotCount> codeSlots_ = filledSlots();
  static constexpr std::array<std::uint64_t, kSlotCount> filledSlots() {
    std::array<std::uint64_t, kSlotCount> table{};
    table.fill(kNoSlot);
    return table;
  }
};

// Fills a catalogue with stand-in ids for drawing without pictures (the drawing tests):
// the 52 names in loading order get the ids 1 to 52, so that every id maps back to one
// name.
void fillWithStandIns(Catalogue& catalogue);

}  // namespace pictures
