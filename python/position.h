#pragma once
// The steps of playback as Python sees them: a walk through a log's replay, and the
// positions it passes, whose state is read only when asked.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "python/log_core.h"
#include "python/table_view.h"

namespace pymodule {

namespace py = pybind11;

// One walk through the steps of playback: one replay that moves forward with the loop,
// and a second that goes forward to a position the loop has passed when one is read
// later (from the start again for an earlier one). The lead replay is moved and read with
// the GIL held: a step is far shorter than handing the GIL to another thread and back.
struct Walk {
  std::shared_ptr<LogCore> core;
  Engine lead;
  std::uint64_t serial = 0;  // the steps the lead made: the position it stands at
  bool done = false;         // the lead found the log used up (and stands at none)
  std::mutex mutex;          // for the replay below, read with the GIL released
  Engine reader;
  std::uint64_t readerSerial = 0;
};

// What a position tells in a few numbers, taken as the walk passes it.
struct Scalars {
  std::uint64_t line = 0;
  std::uint32_t hand = 0;
  std::uint32_t turn = 0;
  std::int32_t seatToAct = -1;
  std::int32_t tilesLeft = 0;
};

Scalars readScalars(const Subject& s);

// The pieces of a position read so far (each when first asked).
struct Details {
  std::optional<std::string> record;
  std::optional<std::string> state;
  // Shared with the Seat objects made of it, which hold a seat each without a copy.
  std::optional<std::shared_ptr<std::array<pyview::SeatView, 4>>> seats;
  std::optional<std::array<analysis::SeatTiles, 4>> table;
};

struct Position {
  std::shared_ptr<Walk> walk;  // null for a position reached by a jump
  std::uint64_t serial = 0;
  Scalars numbers;
  std::unique_ptr<Details> details;
  // For a jump: the log and where it went, to replay there again when asked more.
  std::shared_ptr<LogCore> core;
  JumpTarget target;

  // f(subject) on a replay standing at this position: the walk's own while it stands
  // here, else one replayed to it with the GIL released.
  template <typename F>
  auto at(F&& f) {
    if (walk && walk->serial == serial && !walk->done) return f(*walk->lead.subject);
    py::gil_scoped_release release;
    if (!walk) {
      std::lock_guard lock(core->mutex);
      jumpTo(*core, target);
      return core->jumper.with(f);
    }
    std::lock_guard lock(walk->mutex);
    Engine& e = walk->reader;
    if (!e.subject || walk->readerSerial > serial) {
      e.subject = walk->core->source.open();
      walk->readerSerial = 0;
    }
    e.with([&](Subject& s) {
      for (; walk->readerSerial < serial; ++walk->readerSerial) s.run();
      return 0;
    });
    return e.with(f);
  }

  // A piece of the position, read by `read` when first asked.
  template <typename T, typename R>
  const T& piece(std::optional<T> Details::*member, R read) {
    if (!details) details = std::make_unique<Details>();
    std::optional<T>& slot = (*details).*member;
    if (!slot) slot = at(read);
    return *slot;
  }
  const std::string& record() { return piece(&Details::record, pyview::readRecord); }
  const std::string& state() { return piece(&Details::state, pyview::readState); }
  const std::shared_ptr<std::array<pyview::SeatView, 4>>& seats() {
    return piece(&Details::seats,
                 [](const Subject& s) { return std::make_shared<std::array<pyview::SeatView, 4>>(pyview::readSeats(s)); });
  }
  const std::array<analysis::SeatTiles, 4>& table() { return piece(&Details::table, pyview::readTable); }
};

struct Positions {
  std::shared_ptr<Walk> walk;
};

// One step of a walk; false when the log is used up.
bool step(Positions& self);

// The Python object of a position.
py::object makePosition(Position&& p);

// The classes Meld, Seat, Position and Positions.
void bindPositions(py::module_& m);

}  // namespace pymodule
