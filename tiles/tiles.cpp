/*
 * Keeps the name-to-id map and the table of tile-code slots in step, so that the inline lookup can
 * answer from a slot alone.
 */
#include "tiles/tiles.h"

namespace tiles {

const std::array<std::string_view, kPictureCount>& pictureNames() {
  static const auto names = [] {
    std::array<std::string_view, kPictureCount> all{};
    std::size_t i = 0;
    for (auto code : kCodes) all[i++] = code;
    for (auto word : kWords) all[i++] = word;
    return all;
  }();
  return names;
}

PictureId PictureCatalogue::lookupInMap(std::string_view name, int slot) {
  auto it = ids_.find(name);
  PictureId id = 0;
  if (it != ids_.end()) {
    id = it->second;
  } else if (ids_.size() < kMaxNames) {
    ids_.emplace(std::string(name), 0);
  }
  // A miss is stored too, as 0, so the next lookup of this code stops at its slot: "3B" uses 3 * 6
  // + 1 = 19.
  if (slot >= 0) codeSlots_[static_cast<std::size_t>(slot)] = id;
  return id;
}

void PictureCatalogue::set(std::string_view name, PictureId id) {
  const int slot = slotOf(name);
  // Lookup trusts a filled slot, so one left stale would hide the new id.
  if (slot >= 0) codeSlots_[static_cast<std::size_t>(slot)] = id;
  auto it = ids_.find(name);
  if (it != ids_.end()) {
    it->second = id;
  } else {
    ids_.emplace(std::string(name), id);
  }
}

PictureId PictureCatalogue::find(std::string_view name) const {
  auto it = ids_.find(name);
  return it == ids_.end() ? 0 : it->second;
}

void fillWithStandIns(PictureCatalogue& catalogue) {
  catalogue.clear();
  const auto& names = pictureNames();
  // Counting starts at 1 because 0 means no picture.
  for (std::size_t i = 0; i < names.size(); ++i) catalogue.set(names[i], static_cast<PictureId>(i + 1));
}

}  // namespace tiles
