#include "python/position.h"

#include <bit>
#include <string>
#include <vector>

#include "analysis/table_reading.h"
#include "analysis/waits.h"
#ifdef MAHJONG_HAVE_REVIEW
#include "review/at_position.h"
#include "review/decisions.h"
#endif

namespace pymodule {

// One step of a walk; false when the log is used up.
bool step(Positions& self) {
  Walk& w = *self.walk;
  bool more = false;
  // A step is far shorter than handing the GIL to another thread and back: it keeps the
  // GIL (which Python code between the steps needs anyway). Whole replays release it.
  std::lock_guard lock(w.mutex);
  if (!w.done) {
    more = w.live.with([](Subject& s) { return s.run(); });
    // A run that finds the log used up moves the cursor too: the last position is then
    // read from the replay behind.
    ++w.serial;
    w.done = !more;
  }
  return more;
}

void bindPositions(py::module_& m) {
  py::class_<pyview::Meld>(m, "Meld", "A meld a seat shows.")
      .def_readonly("kind", &pyview::Meld::kind, "'chow', 'pong', 'kong' or 'concealed kong'.")
      .def_readonly("tiles", &pyview::Meld::tiles, "Its tile codes (a concealed kong's four).")
      .def("__repr__", [](const pyview::Meld& meld) {
        std::string out = "Meld(" + meld.kind + ":";
        for (const auto& t : meld.tiles) out += " " + t;
        return out + ")";
      });

  py::class_<pyview::SeatView>(m, "Seat", "One seat at a position.")
      .def_readonly("hand", &pyview::SeatView::hand,
                    "The concealed hand as the log wrote it: tile codes, None for an entry that is no code.")
      .def_readonly("drawn", &pyview::SeatView::drawn, "The tile just drawn, or None.")
      .def_readonly("melds", &pyview::SeatView::melds, "The melds shown, a list of Meld.")
      .def_readonly("bonus", &pyview::SeatView::bonus, "The bonus tiles' codes.")
      .def_property_readonly(
          "discards",
          [](const pyview::SeatView& s) {
            py::list out;
            for (const auto& d : s.discards) out.append(py::make_tuple(d.tile, d.taken));
            return out;
          },
          "The discard pile as (code, taken) pairs; taken when another seat claimed it.")
      .def_readonly("score", &pyview::SeatView::score, "The seat's score (credit).")
      .def_readonly("wind", &pyview::SeatView::wind, "The seat wind, 0 (east) to 3 (north).")
      .def_readonly("position", &pyview::SeatView::position, "The table position, 0 (bottom) to 3 (left).");

  py::class_<Position>(m, "Position",
                       "The state of playback after one step, as --script's `step` leaves it.")
      .def_property_readonly("line", [](Position& p) { return p.get().line; },
                             "The last line the step read (1-based); 0 before any.")
      .def_property_readonly("hand", [](Position& p) { return p.get().hand; }, "The hand, counted from 1.")
      .def_property_readonly("turn", [](Position& p) { return p.get().turn; }, "The turn group.")
      .def_property_readonly("record", [](Position& p) { return p.get().record; },
                             "The text of that line, decoded to UTF-8.")
      .def_property_readonly("seat_to_act", [](Position& p) { return p.get().seatToAct; },
                             "The seat of the record read last; -1 before any.")
      .def_property_readonly("tiles_left", [](Position& p) { return p.get().tilesLeft; },
                             "The tiles left to draw.")
      .def_property_readonly(
          "seats",
          [](Position& p) {
            const auto& seats = p.get().seats;
            return py::make_tuple(seats[0], seats[1], seats[2], seats[3]);
          },
          "The four seats, by seat number.")
      .def("state", [](Position& p) { return p.get().state; },
           "The block --script --utf8 prints for `state` at this position.")
      .def(
          "waits",
          [](Position& p, int seat) {
            if (seat < 0 || seat > 3) throw py::index_error("seat: 0 to 3");
            return pyview::codesOf(analysis::seatWaits(p.get().table[static_cast<std::size_t>(seat)]));
          },
          py::arg("seat"), "The codes the seat waits on, as the `waits` command lists them.")
      .def(
          "unseen",
          [](Position& p, int seat) {
            if (seat < 0 || seat > 3) throw py::index_error("seat: 0 to 3");
            const auto counts = analysis::unseenTiles(p.get().table, seat);
            py::dict out;
            for (std::size_t k = 0; k < counts.size(); ++k) out[py::str(pyview::codeOf(k))] = counts[k];
            return out;
          },
          py::arg("seat"), "For each playing tile code, the copies the seat cannot see (as the Unseen Tiles dock).")
#ifdef MAHJONG_HAVE_REVIEW
      .def(
          "efficiency",
          [](Position& p, int seat) {
            if (seat < 0 || seat > 3) throw py::index_error("seat: 0 to 3");
            const std::vector<review::Option> options = p.at([seat](const Subject& s) {
              review::Reviewer reviewer;
              review::Decision d;
              if (!currentDecision(s, seat, false, reviewer, d) || !d.scored()) return std::vector<review::Option>{};
              return d.ranked();
            });
            py::list out;
            for (const review::Option& o : options) {
              py::dict option;
              option["tile"] = pyview::codeOf(static_cast<std::size_t>(o.kind));
              option["shanten"] = o.shanten;
              option["accepted"] = o.accepted;
              py::list accepts;
              for (review::KindSet rest = o.accepts; rest != 0; rest &= rest - 1) {
                accepts.append(pyview::codeOf(static_cast<std::size_t>(std::countr_zero(rest))));
              }
              option["accepts"] = accepts;
              out.append(option);
            }
            return out;
          },
          py::arg("seat"),
          "The options of the discard decision the seat faces here, as --script's `efficiency`\n"
          "lists them, best first: dicts of tile (the code let go), shanten (of the hand left),\n"
          "accepted (the unseen copies of the tiles that would lower it) and accepts (those\n"
          "tiles' codes). Empty when the seat has no decision pending or it is unreadable.")
#endif
      .def("__repr__", [](Position& p) {
        const auto& v = p.get();
        return "<Position hand=" + std::to_string(v.hand) + " turn=" + std::to_string(v.turn) + " line=" +
               std::to_string(v.line) + ">";
      });

  py::class_<Positions> positions(m, "Positions", "An iterator over the steps of playback.");
  positions.def("__iter__", [](Positions& self) -> Positions& { return self; })
      .def("__next__", [](Positions& self) -> py::object {
        if (!step(self)) throw py::stop_iteration();
        return py::cast(Position{self.walk, self.walk->serial, nullptr, nullptr, {}});
      });
  // The loop over positions calls the type's slot directly, without the general call
  // machinery's cost at every step (most of a step's time otherwise).
  {
    auto* type = reinterpret_cast<PyTypeObject*>(positions.ptr());
    static const py::detail::type_info* positionType = py::detail::get_type_info(typeid(Position));
    type->tp_iternext = [](PyObject* self) -> PyObject* {
      try {
        Positions& it = *reinterpret_cast<py::detail::instance*>(self)->get_value_and_holder().value_ptr<Positions>();
        if (!step(it)) return nullptr;  // the end, without an exception set
        Position p{it.walk, it.walk->serial, nullptr, nullptr, {}};
        return py::detail::type_caster_generic::cast(
                   &p, py::return_value_policy::move, nullptr, positionType, nullptr,
                   [](const void* from) -> void* {
                     return new Position(std::move(*const_cast<Position*>(static_cast<const Position*>(from))));
                   })
            .ptr();
      } catch (py::error_already_set& e) {
        e.restore();
      } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
      }
      return nullptr;
    };
    PyType_Modified(type);
  }
}

}  // namespace pymodule
