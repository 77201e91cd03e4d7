#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analysis/table_reading.h"
#include "python/log.h"
#include "review/decisions.h"

namespace pymodule {
namespace {

// A column of n rows of `shape` each, owning its vector: no copy, no object per row.
template <typename T>
py::array column(std::vector<T>&& data, std::vector<py::ssize_t> shape) {
  auto* owned = new std::vector<T>(std::move(data));
  py::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, owned->data(), free);
}


// The training rows of a log, read in C++ with the GIL released.
struct DecisionRows {
  std::size_t n = 0;
  std::vector<std::uint8_t> seat, hand, discards, melds, unseen, discard;
  std::vector<std::int32_t> scores, turn, tilesLeft;
  std::vector<std::int64_t> line;
  std::uint64_t skipped = 0;
};


DecisionRows readDecisions(const Source& source, std::optional<int> only) {
  DecisionRows rows;
  Engine e{source.open()};
  // The replay holds the whole log (it indexes all of it when opened): the review reads
  // its hands from there, not from a second load.
  const GameLog& log = e.subject->logs;
  // The rows need the decisions' hands, not their options: read, not scored.
  review::Reviewer reviewer;
  reviewer.setScoring(false);
  struct Pending {
    int seat;
    std::uint32_t turn;
    int discard;
    review::Counts tiles, unseen;
  };
  std::unordered_map<std::uint64_t, Pending> pending;
  std::uint32_t reviewed = UINT32_MAX;
  auto flushHand = [&] {
    rows.skipped += pending.size();  // decisions no step of the replay read
    pending.clear();
  };
  e.with([&](Subject& s) {
    while (s.run()) {
      if (s.currRound != reviewed && s.currRound < log.handCount()) {
        flushHand();
        reviewed = s.currRound;
        reviewer.reviewHand(log, reviewed, [&](const review::Decision& d) {
          if (only && d.seat != *only) return;
          if (!d.scored()) {
            ++rows.skipped;
            return;
          }
          pending[d.line] = Pending{d.seat, d.turn, d.discard, d.tiles, d.unseen};
        });
      }
      if (pending.empty()) continue;
      const auto at = pending.find(s.lastLineNumber());
      if (at == pending.end()) continue;
      const Pending& d = at->second;
      const auto table = analysis::readTable(s);
      ++rows.n;
      // Each column grows by its row at once and is written in place.
      auto grow = [](auto& column, std::size_t by) {
        const std::size_t at = column.size();
        column.resize(at + by);
        return column.data() + at;
      };
      rows.seat.push_back(static_cast<std::uint8_t>(d.seat));
      std::uint8_t* hand = grow(rows.hand, 34);
      std::uint8_t* unseen = grow(rows.unseen, 34);
      for (std::size_t k = 0; k < 34; ++k) {
        hand[k] = static_cast<std::uint8_t>(d.tiles[k]);
        unseen[k] = static_cast<std::uint8_t>(d.unseen[k]);
      }
      std::uint8_t* discards = grow(rows.discards, 4 * 34);
      std::uint8_t* melds = grow(rows.melds, 4 * 34);
      std::int32_t* scores = grow(rows.scores, 4);
      for (int r = 0; r < 4; ++r) {
        const std::size_t seat = static_cast<std::size_t>((d.seat + r) % 4);
        const auto& seatTiles = table[seat];
        for (std::size_t k = 0; k < 34; ++k) {
          discards[34 * static_cast<std::size_t>(r) + k] = static_cast<std::uint8_t>(seatTiles.discards[k]);
          melds[34 * static_cast<std::size_t>(r) + k] = static_cast<std::uint8_t>(seatTiles.meldFaces[k]);
        }
        scores[r] = s.players[seat] ? s.players[seat]->credit : 0;
      }
      // The table after the step holds the discard itself; the decision came before it.
      if (d.discard >= 0 && discards[d.discard] > 0) --discards[d.discard];
      rows.turn.push_back(static_cast<std::int32_t>(d.turn));
      rows.tilesLeft.push_back(s.remainCount);
      rows.discard.push_back(static_cast<std::uint8_t>(d.discard));
      rows.line.push_back(static_cast<std::int64_t>(at->first));
      pending.erase(at);
    }
    return 0;
  });
  flushHand();
  return rows;
}

}  // namespace

void bindDecisions(py::class_<Log>& log) {
  log.def(
          "decisions",
          [](Log& log, std::optional<int> seat) {
            if (seat && (*seat < 0 || *seat > 3)) throw py::index_error("seat: 0 to 3 or None");
            DecisionRows r;
            {
              py::gil_scoped_release release;
              r = readDecisions(log.core->source, seat);
            }
            log.core->decisionsSkipped = r.skipped;
            const auto n = static_cast<py::ssize_t>(r.n);
            py::dict out;
            out["seat"] = column(std::move(r.seat), {n});
            out["hand"] = column(std::move(r.hand), {n, 34});
            out["discards"] = column(std::move(r.discards), {n, 4, 34});
            out["melds"] = column(std::move(r.melds), {n, 4, 34});
            out["unseen"] = column(std::move(r.unseen), {n, 34});
            out["scores"] = column(std::move(r.scores), {n, 4});
            out["turn"] = column(std::move(r.turn), {n});
            out["tiles_left"] = column(std::move(r.tilesLeft), {n});
            out["discard"] = column(std::move(r.discard), {n});
            out["line"] = column(std::move(r.line), {n});
            return out;
          },
          py::arg("seat") = py::none(),
          "Training rows, one per readable discard decision (of `seat` only, when given), as a dict\n"
          "of numpy arrays with n rows:\n"
          "  seat       uint8 [n]         the seat that discards\n"
          "  hand       uint8 [n, 34]     its concealed counts before the discard, by kind\n"
          "  discards   uint8 [n, 4, 34]  unclaimed discards of each seat, the decider first,\n"
          "                               then the seats after it (seat + 1, + 2, + 3 mod 4)\n"
          "  melds      uint8 [n, 4, 34]  meld tiles face up of each seat, in the same order\n"
          "  unseen     uint8 [n, 34]     copies the decider cannot see\n"
          "  scores     int32 [n, 4]      scores, in the same order\n"
          "  turn       int32 [n]         the record's turn group\n"
          "  tiles_left int32 [n]         tiles left to draw\n"
          "  discard    uint8 [n]         the kind discarded (catalogue index 0..33)\n"
          "  line       int64 [n]         the discard record's line\n"
          "Kinds are catalogue indices: 0..8 '0A'..'8A', 9..17 B, 18..26 C, 27..29 D, 30..33 E.\n"
          "Unreadable decisions are left out and counted in decisions_skipped.");
  log.def_property_readonly(
          "decisions_skipped", [](const Log& log) { return log.core->decisionsSkipped; },
          "How many decisions the last decisions() call left out as unreadable.");
}

}  // namespace pymodule
