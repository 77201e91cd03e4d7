/*
 * Builds the list of picture names once and keeps the catalogue's two stores in step: the map
 * holds the names, while the slot table answers repeated lookups of two-byte codes.
 */
#include "draw/pictures.h"

namespace pictures {

const std::array<std::string_view, kCount>& names() {
  static const auto names = [] {
    std::array<std::string_view, kCount> all{};
    std::size_t i = 0;
    for (auto code : tiles::kCodes) all[i++] = code;
    for (auto word : kWords) all[i++] = word;
    return all;
  }();
  return names;
}

Id Catalogue::lookupInMap(std::string_view name, int slot) {
  auto it = ids_.find(name);
  Id id = 0;
  if (it != ids_.end()) {
    id = it->second;
  } else if (ids_.size() < kMaxNames) {
    ids_.emplace(std::string(name), 0);
  }
  // Filled even when the id is 0 or the map is full, so the next lookup of this code skips the
  // map.
  if (slot >= 0) codeSlots_[static_cast<std::size_t>(slot)] = id;
  return id;
}

void Catalogue::set(std::string_view name, Id id) {
  const int slot = slotOf(name);
  // Without this, lookup() would go on returning an id cached earlier, such as 0.
  if (slot >= 0) codeSlots_[static_cast<std::size_t>(slot)] = id;
  auto it = ids_.find(name);
  if (it != ids_.end()) {
    it->second = id;
  } else {
    ids_.emplace(std::string(name), id);
  }
}

Id Catalogue::find(std::string_view name) const {
  auto it = ids_.find(name);
  return it == ids_.end() ? 0 : it->second;
}

void fillWithStandIns(Catalogue& catalogue) {
  catalogue.clear();
  const auto& all = names();
  // Ids start at 1 because 0 means no picture.
  for (std::size_t i = 0; i < all.size(); ++i) catalogue.set(all[i], static_cast<Id>(i + 1));
}

}  // namespace pictures
