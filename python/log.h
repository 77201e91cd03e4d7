#pragma once
// The Log class: a loaded log, its walks and jumps, and what the program's modes read
// of it (results, summary, audit).

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "python/log_core.h"
#include "python/position.h"

namespace pymodule {

namespace py = pybind11;

struct Log {
  std::shared_ptr<LogCore> core;

  Positions positions();
  // A Position object.
  py::object jump(std::optional<std::uint32_t> hand, std::optional<std::uint32_t> turn,
                  std::optional<std::uint64_t> line);
  const std::vector<results::Entry>& entries();
};

// The class Log and mahjong_replay.open(); the caller adds what other files bind.
py::class_<Log> bindLog(py::module_& m);

// Log.decisions() and Log.decisions_skipped, when the module has the review.
void bindDecisions(py::class_<Log>& log);

// stats_partial() and stats_merge().
void bindStatistics(py::module_& m);

}  // namespace pymodule
