#pragma once
// Tile codes, suit letters, picture names and the picture catalogue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tiles {

// The picture id of a picture: its OpenGL texture name. 0 means "no picture".
using PictureId = std::uint32_t;
// "None": an empty one-shot slot, and the separator between melds.
inline constexpr PictureId kNone = 0xFFFFFFFFu;

inline constexpr std::size_t kTileCount = 42;
// The kinds a hand plays with: the catalogue's first 34 (suits A to C, dragons, winds);
// the bonus tiles after them are set aside.
inline constexpr std::size_t kPlayingKinds = 34;

// The catalogue: a code's index here is how the log's pong and kong lists name a tile.
inline constexpr std::array<std::string_view, kTileCount> kCodes = {
    "0A", "1A", "2A", "3A", "4A", "5A", "6A", "7A", "8A",  // characters
    "0B", "1B", "2B", "3B", "4B", "5B", "6B", "7B", "8B",  // dots
    "0C", "1C", "2C", "3C", "4C", "5C", "6C", "7C", "8C",  // bamboo
    "0D", "1D", "2D",                                      // dragons
    "0E", "1E", "2E", "3E",                                // winds
    "0F", "1F", "2F", "3F", "4F", "5F", "6F", "7F",        // bonus tiles
};

// Suit letters in catalogue order, indexed by suit number.
inline constexpr std::string_view kSuits = "ABCDEF";

// The pictures that are not tile faces, in loading order.
inline constexpr std::array<std::string_view, 10> kWords = {
    "chow", "pon", "gon", "hu", "zimo",  // action pictures
    "back",                              // face-down tile of a concealed kong
    "east", "south", "west", "north",    // seat-wind markers, indexed by wind
};

inline constexpr std::size_t kPictureCount = kTileCount + kWords.size();

// The seat-wind marker's picture: east, south, west, north for winds 0 to 3 (the low two
// bits of any other value).
inline constexpr std::size_t kFirstWindWord = 6;
constexpr std::string_view windPictureName(std::int32_t wind) {
  return kWords[kFirstWindWord + (static_cast<std::uint32_t>(wind) & 3u)];
}
static_assert(windPictureName(0) == "east" && windPictureName(3) == "north");

// The 52 picture names in loading order: the tile codes, then the words.
const std::array<std::string_view, kPictureCount>& pictureNames();

// Map from picture name to picture id. A lookup of a name it does not hold adds the
// name with id 0 and yields 0; it never fails. Lookups of names already held do not
// allocate.
class PictureCatalogue {
 public:
  // Unknown names are added with id 0 until the catalogue holds this many; past that,
  // they still yield 0 but are not kept, so a log of endless junk codes costs no memory.
  static constexpr std::size_t kMaxNames = 65536;

  PictureId lookup(std::string_view name) {
    const int slot = slotOf(name);
    if (slot >= 0 && codeSlots_[static_cast<std::size_t>(slot)] != kNoSlot) {
      return static_cast<PictureId>(codeSlots_[static_cast<std::size_t>(slot)]);
    }
    return lookupInMap(name, slot);
  }
  void set(std::string_view name, PictureId id);
  // The id held for a name, without adding it; 0 when absent.
  PictureId find(std::string_view name) const;
  void clear() {
    ids_.clear();
    codeSlots_.fill(kNoSlot);
  }
  std::size_t size() const { return ids_.size(); }
  const std::map<std::string, PictureId, std::less<>>& entries() const { return ids_; }

 private:
  PictureId lookupInMap(std::string_view name, int slot);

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

  std::map<std::string, PictureId, std::less<>> ids_;
  std::array<std::uint64_t, kSlotCount> codeSlots_ = filledSlots();
  static constexpr std::array<std::uint64_t, kSlotCount> filledSlots() {
    std::array<std::uint64_t, kSlotCount> table{};
    table.fill(kNoSlot);
    return table;
  }
};

// Fills a catalogue with stand-in ids for a replay without pictures: the 52 names in
// loading order get the ids 1 to 52, so that every stored id maps back to one name.
void fillWithStandIns(PictureCatalogue& catalogue);

}  // namespace tiles
