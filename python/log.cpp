/*
 * Gives Python a loaded log: its loader messages, hand results, summary, audit findings and
 * positions, each as plain Python objects. The log's methods share one core, which holds the
 * source to read again, the cached results and the replay used for jumps, the last two used here
 * under the core's mutex. Long work runs with the GIL released, and Python objects are built once
 * it is held again. The summary and the audit read the source anew and leave the shared replay
 * alone.
 */
#include "python/log.h"

#include <pybind11/stl.h>

#include <array>
#include <sstream>
#include <string>

#include "python/no_hand.h"
#include "replay/hand_setup.h"
#include "texts/big5.h"
#include "texts/headless.h"
#include "tiles/text.h"

namespace pymodule {

Positions Log::positions() {
  // The walk holds the core as well as its own replay, so iteration can outlast the Python object
  // it was started from, and jumps on the log do not move it.
  auto walk = std::make_shared<Walk>();
  walk->core = core;
  {
    py::gil_scoped_release release;
    walk->lead.subject = core->fresh();
  }
  return Positions{walk};
}

py::object Log::jump(std::optional<std::uint32_t> hand, std::optional<std::uint32_t> turn,
                     std::optional<std::uint64_t> line) {
  // Line and hand are two separate ways to name a step: line=120 with turn=3 stops here, while
  // turn=3 alone passes and is refused by the next check, since a turn group needs its hand.
  if (line && (hand || turn)) throw py::value_error("position: give line=, or hand= with or without turn=");
  if (!line && !hand) throw py::value_error("position: give hand= (from 1) or line=");
  if (hand && *hand == 0) throw py::value_error("position: hands are counted from 1");
  Position p;
  p.core = core;
  p.target = JumpTarget{hand, turn, line};
  {
    // The GIL goes before the mutex is taken, and that order matters: the failure path below takes
    // the GIL back while it still holds the mutex. A thread waiting for the mutex with the GIL in
    // hand would block it for good.
    py::gil_scoped_release release;
    std::lock_guard lock(core->mutex);
    const std::optional<std::string> problem = jumpTo(*core, p.target);
    if (problem) {
      py::gil_scoped_acquire acquire;
      throw py::index_error(*problem);
    }
    // Read at once: the replay for jumps may go elsewhere before the position is asked.
    Subject& s = *core->jumper.subject;
    p.numbers = readScalars(s);
    p.details = std::make_unique<Details>(
        Details{pyview::readRecord(s), pyview::readState(s),
                std::make_shared<std::array<pyview::SeatView, 4>>(pyview::readSeats(s)), pyview::readTable(s)});
  }
  return makePosition(std::move(p));
}

// Reads the results on the first call and returns the cached list afterwards. The reference points
// into the core, so it is good only while the core lives. Call it without the GIL, because it
// waits for the mutex that a failing jump holds while taking the GIL.
const std::vector<results::Entry>& Log::entries() {
  std::lock_guard lock(core->mutex);
  if (!core->entries) {
    {
      const GameLog log = core->source.load();
      // As --results refuses it: a file cut into "hands" at words it happens to hold.
      if (holdsAHand(log)) core->entries = results::readResults(log);
    }
    // A refusal leaves the cache empty, so a later call loads the source again and refuses again.
    if (!core->entries) throw LogError(noHandRefusal(core->source, "are no results to list"));
  }
  return *core->entries;
}

namespace {

// Like the two helpers below, turns an absent value into None, so a caller can tell it from an
// empty text or a zero. Builds Python objects, so the GIL must be held.
py::object optionalText(const std::optional<std::string>& big5) {
  return big5 ? py::object(py::str(decodeBig5(*big5))) : py::object(py::none());
}
template <typename T>
py::object optionalNumber(const std::optional<T>& v) {
  return v ? py::object(py::int_(*v)) : py::object(py::none());
}
template <typename T>
py::object optionalFour(const std::optional<std::array<T, 4>>& v) {
  if (!v) return py::none();
  py::list out;
  for (T x : *v) out.append(x);
  return out;
}

// One entry as --results --format json writes it.
py::dict entryDict(const results::Entry& e) {
  py::dict d;
  d["hand"] = e.hand;
  d["wind"] = optionalText(e.wind);
  d["dealer"] = optionalNumber(e.dealer);
  d["run"] = optionalNumber(e.run);
  d["end"] = std::string(results::endingName(e.ending));
  py::list wins;
  for (const results::Win& w : e.wins) {
    py::dict win;
    win["winner"] = w.winner;
    win["word"] = w.selfDrawnWord ? "自摸" : "胡";
    win["from"] = optionalNumber(w.from);
    win["base_tai"] = optionalNumber(w.baseTai);
    win["total_tai"] = optionalNumber(w.totalTai);
    // The text counts only when the win has a tai record: without one the key is still there, with
    // None, while a record with an empty text gives an empty string.
    win["text"] = w.hasTaiRecord ? py::object(py::str(decodeBig5(w.text))) : py::object(py::none());
    win["tai"] = optionalNumber(w.tai);
    win["summary_text"] = optionalText(w.summaryText);
    win["line"] = w.line;
    wins.append(win);
  }
  d["wins"] = wins;
  d["changes"] = optionalFour(e.changes);
  d["scores"] = optionalFour(e.scores);
  d["first_line"] = e.firstLine;
  d["last_line"] = e.lastLine;
  return d;
}


}  // namespace

py::class_<Log> bindLog(py::module_& m) {
  py::class_<Log> log(m, "Log", "A loaded log. Made by mahjong_replay.open().");
  log.def_property_readonly(
          "messages", [](const Log& log) { return log.core->messages; },
          "What the loader noticed, as (line, text) pairs: the first 100,000.")
      .def_property_readonly("name", [](const Log& log) { return log.core->source.name; }, "The file's name.")
      .def_property_readonly(
          "hands",
          [](Log& log) {
            // A pointer carries the cached list out of the scope without the GIL, so the entries
            // are not copied before the dicts are made from them.
            const std::vector<results::Entry>* entries = nullptr;
            {
              py::gil_scoped_release release;
              entries = &log.entries();
            }
            py::list out;
            for (const auto& e : *entries) out.append(entryDict(e));
            return out;
          },
          "One dict per hand with the fields and values of --results --format json. Raises\n"
          "LogError, as --results refuses it, for a file that holds no hand (a text, an empty file).")
      .def(
          "summary",
          [](Log& log) {
            std::string text;
            {
              py::gil_scoped_release release;
              // A replay of its own, opened from the source, so the summary needs no mutex and
              // moves neither the jumps nor a running iteration.
              Engine e{log.core->source.open()};
              std::ostringstream out;
              e.with([&](Subject& s) {
                {
                  Utf8Lines decoded(out);
                  s.setSummaryStream(decoded.stream());
                  runSummary(s);
                  // Points the replay back at the outer stream before the decoder goes out of
                  // scope, since it would otherwise keep a stream that no longer exists.
                  s.setSummaryStream(out);
                }
                return 0;
              });
              // Read as the replay went, the file can still fail to read part way.
              if (const GameLog::LoadResult& problem = e.subject->logs.inputProblem(); !problem) {
                throw LogError(text::printable(problem.problem));
              }
              text = out.str();
            }
            py::list lines;
            std::size_t start = 0;
            while (start < text.size()) {
              std::size_t end = text.find('\n', start);
              // A last line without a line end runs to the end of the text. "a\n\nb\n" gives "a",
              // "" and "b": blank lines inside are kept, and the final line end adds no empty
              // entry.
              if (end == std::string::npos) end = text.size();
              lines.append(py::str(text.substr(start, end - start)));
              start = end + 1;
            }
            return lines;
          },
          "The summary lines, as --summary --utf8 prints them (without their line ends).")
      .def(
          "audit",
          [](Log& log) {
            std::vector<audit::Finding> findings;
            {
              py::gil_scoped_release release;
              const Source& s = log.core->source;
              // The pointer decides, not the length, so a log opened from empty bytes is still
              // audited as bytes and its name is not taken for a path.
              findings = s.bytes ? audit::auditBytes(*s.bytes, s.name) : audit::auditFile(s.name);
            }
            py::list out;
            for (const auto& f : findings) out.append(py::make_tuple(f.line, f.message));
            return out;
          },
          "The findings of --audit as (line, message) pairs, in its order.")
      .def("positions", &Log::positions,
           "Iterates the steps of playback from the start, one Position each, by one replay\n"
           "that moves with the loop. A position read while the loop stands at it reads that\n"
           "replay; one read later is replayed to.")
      .def("position", &Log::jump, py::kw_only(), py::arg("hand") = py::none(), py::arg("turn") = py::none(),
           py::arg("line") = py::none(),
           "The position the headless commands jump to: hand= (from 1, the hand's first step) with\n"
           "turn= (the turn group), or line= (the step that reads that line).")
      .def("__repr__",
           [](const Log& log) { return "<mahjong_replay.Log " + text::printable(log.core->source.name) + ">"; });

  m.def(
      "open",
      [](py::object pathOrBytes) {
        auto core = std::make_shared<LogCore>();
        if (py::isinstance<py::bytes>(pathOrBytes) || py::isinstance<py::bytearray>(pathOrBytes)) {
          core->source.name = "log";
          // The bytes are copied into a constant string, so later changes to a caller's bytearray
          // do not reach the log, which is read again by later calls.
          core->source.bytes = std::make_shared<const std::string>(pathOrBytes.cast<std::string>());
        } else {
          // os.fspath takes a str or a path object and raises TypeError for other types, so a
          // number, for example, is not turned into a file name.
          core->source.name = py::str(py::module_::import("os").attr("fspath")(pathOrBytes)).cast<std::string>();
        }
        {
          py::gil_scoped_release release;
          // Opening here makes an unusable log fail at once and fills the messages. The replay it
          // builds is kept in the core.
          core->spare = core->source.open(&core->messages);
        }
        return Log{core};
      },
      py::arg("path_or_bytes"),
      "Loads a log from a path or from bytes. Raises LogError with the program's message when\n"
      "the log cannot be used.");
  // Handed back so that further methods can be added to the same class, as bindDecisions does.
  return log;
}

}  // namespace pymodule
