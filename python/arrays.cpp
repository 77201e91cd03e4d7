#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "player/player.h"
#include "python/log.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "review/decisions.h"
#include "tiles/words.h"

namespace pymodule {
namespace {

// An allocator that leaves new elements of a plain type unset: every row is written
// whole, so zeroing the columns first would only cost a pass over their memory.
template <typename T>
struct Unset : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Unset<U>;
  };
  Unset() = default;
  template <typename U>
  Unset(const Unset<U>&) {}
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    if constexpr (sizeof...(A) == 0) {
      ::new (static_cast<void*>(p)) U;
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
  }
};
template <typename T>
using Column = std::vector<T, Unset<T>>;

// A column of n rows of `shape` each, owning its vector: no copy, no object per row.
template <typename T>
py::array column(Column<T>&& data, std::vector<py::ssize_t> shape) {
  auto* owned = new Column<T>(std::move(data));
  py::capsule free(owned, [](void* p) { delete static_cast<Column<T>*>(p); });
  return py::array_t<T>(shape, owned->data(), free);
}

// The training rows of a log, read in C++ with the GIL released.
struct DecisionRows {
  std::size_t n = 0;
  Column<std::uint8_t> seat, hand, discards, melds, unseen, discard;
  Column<std::int32_t> scores, turn, tilesLeft;
  Column<std::int64_t> line;
  std::uint64_t skipped = 0;
};


// A discard step of the replay: what the rows take from the replay itself.
struct DiscardStep {
  std::uint64_t line = 0;
  std::int32_t tilesLeft = 0;
  std::array<std::int32_t, 4> scores{};
};

// Whether a record's third field is the discard word, without splitting the record.
bool discardRecord(std::string_view text) {
  const std::size_t first = text.find(',');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find(',', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view word = text.substr(second + 1, text.find(',', second + 1) - second - 1);
  return word == words::kDiscard;
}

// The replay's steps that read a discard record, in replay order.
std::vector<DiscardStep> replayDiscards(Subject& s) {
  std::vector<DiscardStep> steps;
  while (s.run()) {
    if (!discardRecord(s.lastLineText())) continue;
    DiscardStep& step = steps.emplace_back();
    step.line = s.lastLineNumber();
    step.tilesLeft = s.remainCount;
    for (std::size_t seat = 0; seat < 4; ++seat) step.scores[seat] = s.players[seat] ? s.players[seat]->credit : 0;
  }
  return steps;
}

// Each column grows by its row at once and is written in place.
template <typename T>
T* grow(Column<T>& column, std::size_t by) {
  const std::size_t at = column.size();
  column.resize(at + by);
  return column.data() + at;
}

// The rows of hands [from, to) of a log, by the review's own reading of each hand (it
// carries nothing from one hand to the next): all but the scores and the tiles left.
void reviewRows(const GameLog& log, std::uint32_t from, std::uint32_t to, std::optional<int> only,
                DecisionRows& rows) {
  // About one line in two is a discard: room for that many rows, which the pages take
  // only as the rows come.
  const std::size_t expected =
      static_cast<std::size_t>(log.totalLines() / 2 * (to - from) / std::max<std::uint32_t>(log.handCount(), 1) + 16);
  rows.seat.reserve(expected);
  rows.turn.reserve(expected);
  rows.discard.reserve(expected);
  rows.line.reserve(expected);
  rows.hand.reserve(expected * 34);
  rows.unseen.reserve(expected * 34);
  rows.discards.reserve(expected * 4 * 34);
  rows.melds.reserve(expected * 4 * 34);

  review::Reviewer reviewer;
  // The rows need the decisions' hands, not their options: read, not scored.
  reviewer.setScoring(false);
  std::array<review::Counts, 4> faces, discards;
  for (std::uint32_t h = from; h < to; ++h) {
    reviewer.reviewHand(log, h, [&](const review::Decision& d) {
      if (only && d.seat != *only) return;
      if (!d.scored()) {
        ++rows.skipped;
        return;
      }
      reviewer.tableAtDecision(faces, discards);
      rows.seat.push_back(static_cast<std::uint8_t>(d.seat));
      std::uint8_t* hand = grow(rows.hand, 34);
      std::uint8_t* unseen = grow(rows.unseen, 34);
      for (std::size_t k = 0; k < 34; ++k) {
        hand[k] = static_cast<std::uint8_t>(d.tiles[k]);
        unseen[k] = static_cast<std::uint8_t>(d.unseen[k]);
      }
      std::uint8_t* pile = grow(rows.discards, 4 * 34);
      std::uint8_t* shown = grow(rows.melds, 4 * 34);
      for (std::size_t r = 0; r < 4; ++r) {
        const std::size_t seat = (static_cast<std::size_t>(d.seat) + r) % 4;
        for (std::size_t k = 0; k < 34; ++k) {
          pile[34 * r + k] = static_cast<std::uint8_t>(discards[seat][k]);
          shown[34 * r + k] = static_cast<std::uint8_t>(faces[seat][k]);
        }
      }
      rows.turn.push_back(static_cast<std::int32_t>(d.turn));
      rows.discard.push_back(static_cast<std::uint8_t>(d.discard));
      rows.line.push_back(static_cast<std::int64_t>(d.line));
    });
  }
}

// Threads that are joined on every way out; the first exception of any is kept. With
// `inline` set, each task runs at once in the caller's thread instead.
class Threads {
 public:
  explicit Threads(bool inline_tasks = false) : inline_(inline_tasks) {}
  ~Threads() {
    for (std::thread& t : threads_) t.join();
  }
  template <typename F>
  void start(F f) {
    auto guarded = [this, f = std::move(f)] {
      try {
        f();
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failed_) failed_ = std::current_exception();
      }
    };
    if (inline_) {
      guarded();
    } else {
      threads_.emplace_back(std::move(guarded));
    }
  }
  void finish() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    if (failed_) std::rethrow_exception(failed_);
  }

 private:
  bool inline_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::exception_ptr failed_;
};

// The most threads decisions() uses: the replay with a part of the hands, and four more parts.
constexpr unsigned kMostDecisionThreads = 5;

// The rows: the review reads the hands, and the replay gives the scores and the tiles
// left at each discard. The replay's thread goes on to review its part of the hands on
// the log it loaded, so one thread loads the log once; with more threads, each other
// part is reviewed in a thread of its own, on a log of its own (a log reads hands
// through a cache that is not shared between threads). A decision that no step of the
// replay reads is left out, as unreadable.
DecisionRows readDecisions(const Source& source, std::optional<int> only, unsigned threads) {
  const bool one = threads <= 1;
  const unsigned parts = one ? 1 : threads;
  std::vector<DecisionRows> chunks(parts);
  // Part i's hands: with one thread, all of them in part 0; with more, none in the
  // replay's part and a share in each other, since the replay alone takes as long.
  auto review = [&](const GameLog& log, unsigned i) {
    const std::uint64_t hands = log.handCount();
    auto bound = [&](unsigned at) -> std::uint32_t {
      if (one) return static_cast<std::uint32_t>(at == 0 ? 0 : hands);
      return static_cast<std::uint32_t>(at == 0 ? 0 : hands * (at - 1) / (parts - 1));
    };
    reviewRows(log, bound(i), bound(i + 1), only, chunks[i]);
  };
  std::vector<DiscardStep> steps;
  Threads replaying(one);
  replaying.start([&] {
    const std::unique_ptr<Subject> subject = source.open();
    steps = replayDiscards(*subject);
    if (one) review(subject->logs, 0);
  });
  {
    Threads reviewing(one);
    for (unsigned i = 1; i < parts; ++i) reviewing.start([&, i] { review(source.load(), i); });
    reviewing.finish();
  }

  // While the replay goes on (it writes no part with more threads), the parts are put
  // one after another, each by a thread. The first part's columns become the rows' own,
  // so that one part is never copied.
  std::vector<std::size_t> offsets;
  std::size_t n = 0;
  std::uint64_t skipped = 0;
  for (const DecisionRows& c : chunks) {
    offsets.push_back(n);
    n += c.seat.size();
    skipped += c.skipped;
  }
  DecisionRows rows = std::move(chunks[0]);
  rows.n = n;
  rows.skipped = skipped;
  rows.seat.resize(n);
  rows.discard.resize(n);
  rows.turn.resize(n);
  rows.line.resize(n);
  rows.hand.resize(34 * n);
  rows.unseen.resize(34 * n);
  rows.discards.resize(4 * 34 * n);
  rows.melds.resize(4 * 34 * n);
  {
    Threads copying(one);
    for (unsigned i = 1; i < parts; ++i) {
      copying.start([&, i] {
        DecisionRows& c = chunks[i];
        auto put = [&](auto& from, auto& to, std::size_t width) {
          std::copy(from.begin(), from.end(), to.begin() + static_cast<std::ptrdiff_t>(width * offsets[i]));
          from = {};
        };
        put(c.seat, rows.seat, 1);
        put(c.discard, rows.discard, 1);
        put(c.turn, rows.turn, 1);
        put(c.line, rows.line, 1);
        put(c.hand, rows.hand, 34);
        put(c.unseen, rows.unseen, 34);
        put(c.discards, rows.discards, 4 * 34);
        put(c.melds, rows.melds, 4 * 34);
      });
    }
    copying.finish();
  }
  replaying.finish();

  // The replay's first step at each line, by line.
  std::uint64_t lastLine = 0;
  for (const DiscardStep& step : steps) lastLine = std::max(lastLine, step.line);
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> stepAt(static_cast<std::size_t>(lastLine) + 1, kNone);
  for (std::size_t i = steps.size(); i-- > 0;) stepAt[static_cast<std::size_t>(steps[i].line)] = static_cast<std::uint32_t>(i);

  // Each row takes the replay's scores and tiles left; one the replay does not reach is
  // dropped, and the rows after it move up.
  rows.scores.resize(4 * n);
  rows.tilesLeft.resize(n);
  std::size_t kept = 0;
  for (std::size_t r = 0; r < n; ++r) {
    const auto line = static_cast<std::uint64_t>(rows.line[r]);
    const std::uint32_t at = line <= lastLine ? stepAt[static_cast<std::size_t>(line)] : kNone;
    if (at == kNone) {
      ++rows.skipped;
      continue;
    }
    if (kept != r) {
      auto move = [&](auto& column, std::size_t width) {
        std::copy_n(column.begin() + static_cast<std::ptrdiff_t>(width * r), width,
                    column.begin() + static_cast<std::ptrdiff_t>(width * kept));
      };
      move(rows.seat, 1);
      move(rows.discard, 1);
      move(rows.turn, 1);
      move(rows.line, 1);
      move(rows.hand, 34);
      move(rows.unseen, 34);
      move(rows.discards, 4 * 34);
      move(rows.melds, 4 * 34);
    }
    // The scores seat-relative, as the other columns: the decider first.
    const DiscardStep& step = steps[at];
    for (std::size_t s = 0; s < 4; ++s) rows.scores[4 * kept + s] = step.scores[(rows.seat[kept] + s) % 4];
    rows.tilesLeft[kept] = step.tilesLeft;
    ++kept;
  }
  rows.n = kept;
  for (auto* column : {&rows.seat, &rows.discard}) column->resize(kept);
  for (auto* column : {&rows.turn, &rows.tilesLeft}) column->resize(kept);
  for (auto* column : {&rows.hand, &rows.unseen}) column->resize(34 * kept);
  for (auto* column : {&rows.discards, &rows.melds}) column->resize(4 * 34 * kept);
  rows.line.resize(kept);
  rows.scores.resize(4 * kept);
  return rows;
}

}  // namespace

void bindDecisions(py::class_<Log>& log) {
  log.def(
          "decisions",
          [](Log& log, std::optional<int> seat, int threads) {
            if (seat && (*seat < 0 || *seat > 3)) throw py::index_error("seat: 0 to 3 or None");
            if (threads < 0) throw py::value_error("threads: 1 or more, or 0 for one per core (at most 5)");
            const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
            const unsigned use = std::min(threads == 0 ? cores : static_cast<unsigned>(threads), kMostDecisionThreads);
            DecisionRows r;
            {
              py::gil_scoped_release release;
              r = readDecisions(log.core->source, seat, use);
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
          py::arg("seat") = py::none(), py::kw_only(), py::arg("threads") = 1,
          "Training rows, one per readable discard decision (of `seat` only, when given), as a dict\n"
          "of numpy arrays with n rows. With threads=1 (the default, for a caller that runs a\n"
          "process per core) everything runs in the caller's thread; threads=N (at most 5) runs\n"
          "the replay in one thread and the review over parts of the hands in the others, and\n"
          "threads=0 takes one per core. The rows are the same either way.\n"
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
