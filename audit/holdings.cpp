#include "audit/holdings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "analysis/waits.h"
#include "audit/record_cursor.h"
#include "tiles/text.h"
#include "tiles/tile.h"

namespace audit {

namespace {

// A list holds a few entries: an insertion sort, inlined, beats a general sort there.
void sortSmall(std::vector<int>& list) {
  if (list.size() > 16) {
    std::sort(list.begin(), list.end());
    return;
  }
  for (std::size_t k = 1; k < list.size(); ++k) {
    const int entry = list[k];
    std::size_t at = k;
    for (; at > 0 && entry < list[at - 1]; --at) list[at] = list[at - 1];
    list[at] = entry;
  }
}

// Into `out`, whose room is used again.
void sortedNumbers(std::string_view listText, int low, int high, std::vector<int>& out) {
  out.clear();
  std::size_t n = 0;
  text::forEachWord(listText, [&](std::string_view piece) {
    if (++n > kMaxEntries) return;
    // The common entry, one or two digits, read in line; anything else as a number is.
    const unsigned first = static_cast<unsigned char>(piece[0]) - unsigned{'0'};
    if (piece.size() <= 2 && first < 10) {
      int v = static_cast<int>(first);
      if (piece.size() == 2) {
        const unsigned second = static_cast<unsigned char>(piece[1]) - unsigned{'0'};
        if (second < 10) {
          v = v * 10 + static_cast<int>(second);
        }
      }
      if (v >= low && v <= high) out.push_back(v);
      return;
    }
    auto v = text::parseDecimal(piece);
    if (v && *v >= low && *v <= high) out.push_back(*v);
  });
  sortSmall(out);
}

}  // namespace

std::string codeOf(int tile) {
  return tile >= 0 && tile < kKinds ? std::string(tiles::kCodes[static_cast<std::size_t>(tile)]) : std::string("?");
}

void readHoldings(const Player& seat, const Record& r, const Holdings* previous, Holdings& h) {
  // The hand and the bonus list as the seat read them from the same record.
  // Counted in a small array first: a hand is read at every record, and zeroing and
  // widening it costs less than counting into the ints in place.
  std::array<std::uint16_t, 48> counts{};
  static_assert(kMaxEntries <= UINT16_MAX && tiles::kTileCount <= 48);
  for (const tiles::Tile t : seat.hand) {
    if (t.isKind()) ++counts[t.kind()];
  }
  for (std::size_t k = 0; k < h.hand.size(); ++k) h.hand[k] = counts[k];
  h.handSize = static_cast<int>(seat.hand.size());
  h.bonus.clear();
  for (const tiles::Tile t : seat.bonus) {
    if (t.isKind()) h.bonus.push_back(static_cast<int>(t.kind()));
  }
  sortSmall(h.bonus);
  // Most records repeat the seat's meld lists as they were: those are not read again.
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view listText = r.field(5 + i);
    h.listAsBefore[i] = previous && previous->listKept[i] && previous->listTexts[i] == listText;
    if (h.listAsBefore[i]) {
      if (previous != &h) h.melds[i] = previous->melds[i];
    } else {
      sortedNumbers(listText, 0, i == 0 ? 125 : kKinds - 1, h.melds[i]);
    }
    h.listKept[i] = listText.size() <= kKeptListBytes;
    if (h.listKept[i]) {
      h.listTexts[i].assign(listText);
    } else {
      h.listTexts[i].clear();
    }
  }
  // What the seat shows, counted once here rather than at every record's sight check.
  h.seen = h.hand;
  for (int code : h.melds[0]) {
    if (auto run = chowTiles(code))
      for (int t : *run) ++h.seen[static_cast<std::size_t>(t)];
  }
  for (int t : h.melds[1]) h.seen[static_cast<std::size_t>(t)] += h.keptPong(t) ? 0 : 3;
  for (int t : h.melds[2]) h.seen[static_cast<std::size_t>(t)] += 4;
  for (int t : h.melds[3]) h.seen[static_cast<std::size_t>(t)] += 4;
  for (int t : h.bonus) ++h.seen[static_cast<std::size_t>(t)];
}

std::optional<std::vector<int>> gained(const std::vector<int>& before, const std::vector<int>& after) {
  std::vector<int> added, dropped;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(dropped));
  if (!dropped.empty()) return std::nullopt;
  return added;
}

std::string describeDifference(const Counts& expected, const Counts& actual) {
  std::string missing, extra;
  for (int t = 0; t < kKinds; ++t) {
    const int d = actual[static_cast<std::size_t>(t)] - expected[static_cast<std::size_t>(t)];
    // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an
    // overlapping copy (a false -Wrestrict).
    for (int i = 0; i < -d; ++i) {
      if (!missing.empty()) missing += ' ';
      missing += codeOf(t);
    }
    for (int i = 0; i < d; ++i) {
      if (!extra.empty()) extra += ' ';
      extra += codeOf(t);
    }
  }
  std::string out;
  if (!missing.empty()) out += "lacks " + missing;
  if (!extra.empty()) out += std::string(out.empty() ? "" : " and ") + "holds " + extra + " too many";
  return out;
}

bool completesWith(const Counts& hand, int winning) {
  if (winning < 0 || winning >= kKinds || hand[static_cast<std::size_t>(winning)] == 0) return false;
  Counts before = hand;
  --before[static_cast<std::size_t>(winning)];
  return analysis::waitsOn(before, static_cast<std::size_t>(winning));
}

}  // namespace audit
