#pragma once
// The steps of playback as Python sees them: a walk through a log's replay, and the
// positions it passes, whose state is read only when asked.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "python/log_core.h"
#include "python/table_view.h"

namespace pymodule {

namespace py = pybind11;

// One walk through the steps of playback, and a second replay that gives the state of a
// step the walk has passed, replayed forward from the start as well.
struct Walk {
  std::shared_ptr<LogCore> core;
  std::mutex mutex;
  Engine live;
  std::uint64_t serial = 0;  // steps taken
  bool done = false;
  Engine behind;
  std::uint64_t behindSerial = 0;
};


struct Position {
  std::shared_ptr<Walk> walk;  // null for a position reached by a jump
  std::uint64_t serial = 0;
  std::shared_ptr<const pyview::PositionView> view;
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
    if (walk->serial == serial) return walk->live.with(f);
    Engine& e = walk->behind;
    if (!e.subject || walk->behindSerial > serial) {
      e.subject = walk->core->source.open();
      walk->behindSerial = 0;
    }
    e.with([&](Subject& s) {
      for (; walk->behindSerial < serial; ++walk->behindSerial) s.run();
      return 0;
    });
    return e.with(f);
  }

  const pyview::PositionView& get() {
    if (!view) view = std::make_shared<const pyview::PositionView>(at(pyview::readPosition));
    return *view;
  }
};

struct Positions {
  std::shared_ptr<Walk> walk;
};

// One step of a walk; false when the log is used up.
bool step(Positions& self);

// The classes Meld, Seat, Position and Positions.
void bindPositions(py::module_& m);

}  // namespace pymodule
