#pragma once
// The steps of playback as Python sees them: a walk through a log's replay, and the
// positions it passes, whose state is read only when asked.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "python/log_core.h"
#include "python/step_count.h"
#include "python/table_view.h"

namespace pymodule {

namespace py = pybind11;

// One walk through the steps of playback: its steps counted ahead in worker threads,
// and a replay that stands at the position asked about, replayed forward from the start
// as far as it is asked (and from the start again for an earlier one).
struct Walk {
  std::shared_ptr<LogCore> core;
  std::unique_ptr<StepCount> steps;
  // The loop's place (read and moved with the GIL held): steps passed, and those known.
  std::uint64_t serial = 0;
  std::uint64_t known = 0;
  bool done = false;
  std::mutex mutex;  // for the replay below
  Engine reader;
  std::uint64_t readerSerial = 0;

  ~Walk() {
    // The workers stop before the log they read goes; other Python threads run meanwhile.
    if (PyGILState_Check()) {
      py::gil_scoped_release release;
      steps.reset();
    }
    steps.reset();
  }
};

// What a position tells in a few numbers, read without the rest.
struct Scalars {
  std::uint64_t line = 0;
  std::uint32_t hand = 0;
  std::uint32_t turn = 0;
  std::int32_t seatToAct = -1;
  std::int32_t tilesLeft = 0;
};

struct Position {
  std::shared_ptr<Walk> walk;  // null for a position reached by a jump
  std::uint64_t serial = 0;
  std::shared_ptr<const pyview::PositionView> view;
  std::optional<Scalars> numbers;
  // For a jump: the log and where it went, to replay there again when asked more.
  std::shared_ptr<LogCore> core;
  JumpTarget target;

  // f(subject) on a replay standing at this position, with the GIL released.
  template <typename F>
  auto at(F&& f) {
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

  const pyview::PositionView& get() {
    if (!view) view = std::make_shared<const pyview::PositionView>(at(pyview::readPosition));
    return *view;
  }

  const Scalars& scalars() {
    if (!numbers) {
      if (view) {
        numbers = Scalars{view->line, view->hand, view->turn, view->seatToAct, view->tilesLeft};
      } else {
        numbers = at([](const Subject& s) {
          return Scalars{s.lastLineNumber(), s.currRound + 1, s.currTurn, s.currSeat, s.remainCount};
        });
      }
    }
    return *numbers;
  }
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
