#pragma once
// The entries of a list that are new since the list was read last: how a seat's meld
// lists, rewritten whole at every record, show which melds a record added.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tiles/text.h"

namespace text {

// Calls f(entry) for each entry of a meld list that is new since the seat's previous
// record, counted as a multiset, in ascending byte order; `seen` becomes the list just
// read. The entries are sorted as views into the text (`sorted` is only room for them),
// so that a list that changes at every record costs no allocation.
template <typename F>
void forEachNewEntry(std::string_view listText, std::vector<std::string>& seen, std::string& lastText,
                     std::vector<std::string_view>& sorted, F&& f) {
  // The common cases, no melds of this kind or the same list as last time, cost nothing.
  if (listText == lastText) return;
  lastText.clear();
  lastText.append(listText);
  if (seen.empty() && listText.find_first_not_of(' ') == std::string_view::npos) return;
  sorted.clear();
  text::forEachWord(listText, [&](std::string_view piece) { sorted.push_back(piece); });
  // A list holds a few entries: an insertion sort with the order inlined beats a general
  // sort called through a function pointer.
  const auto less = [](std::string_view a, std::string_view b) { return text::byteLess(a, b); };
  if (sorted.size() <= 16) {
    for (std::size_t k = 1; k < sorted.size(); ++k) {
      const std::string_view entry = sorted[k];
      std::size_t at = k;
      for (; at > 0 && less(entry, sorted[at - 1]); --at) sorted[at] = sorted[at - 1];
      sorted[at] = entry;
    }
  } else {
    std::sort(sorted.begin(), sorted.end(), less);
  }
  // Each entry seen before matches one entry of the list; the others are new.
  std::size_t j = 0;
  for (const std::string_view entry : sorted) {
    while (j < seen.size() && text::byteLess(seen[j], entry)) ++j;
    if (j < seen.size() && text::sameBytes(seen[j], entry)) {
      ++j;
      continue;
    }
    f(entry);
  }
  seen.resize(sorted.size());
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    if (!text::sameBytes(seen[k], sorted[k])) {
      seen[k].clear();
      seen[k].append(sorted[k]);
    }
  }
}

}  // namespace text
