/*
 * Gives Python the positions of a walk through a log, with the seats, waits and unseen tiles at
 * each. A loop calls step(), which advances the walk's leading replay, and walkPosition() then
 * records the step's serial and plain numbers in an object that shares the walk. The costlier
 * fields are worked out when asked for. Position is a hand-made CPython type, so its functions run
 * through guarded(), which turns C++ exceptions into Python errors. bindPositions() must run
 * before a Position is made, and after LogError is in the module, since it fills the two type
 * pointers used here.
 */
#include "python/position.h"

#include <bit>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/table_reading.h"
#include "analysis/waits.h"
#include "tiles/tiles.h"
#ifdef MAHJONG_HAVE_REVIEW
#include "review/at_position.h"
#include "review/decisions.h"
#endif

namespace pymodule {

namespace {

// The Python object of a position: the C++ position in place.
struct PositionObject {
  // The object header has to come first: CPython handles the object through a PyObject pointer,
  // and positionOf() casts that pointer back to this struct.
  PyObject_HEAD
  Position value;
};

// Holds the reference that PyType_FromSpec() returned; null until bindPositions() has run.
PyTypeObject* positionType = nullptr;
// A borrowed pointer. The static exception object in the module's init function keeps the type
// alive.
PyObject* logErrorType = nullptr;

// Does no type check, so self must be a Position; the type's own getters and methods are called
// with nothing else.
Position& positionOf(PyObject* self) { return reinterpret_cast<PositionObject*>(self)->value; }

// f()'s object handed to Python, or null with the Python error set for what it threw.
template <typename F>
PyObject* guarded(F&& f) {
  // No C++ exception may pass into CPython's C code. The handlers go from special to general:
  // LogError is itself a std::exception, and would come out as RuntimeError if the last handler
  // stood first.
  try {
    // release() gives the reference to the caller. An empty object comes out as null with no error
    // set, which the iteration slot below relies on to signal its end.
    return f().release().ptr();
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const LogError& e) {
    PyErr_SetString(logErrorType, e.what());
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

// The one argument `seat` (positional or by keyword), 0 to 3; false with the error set.
bool seatArgument(PyObject* args, PyObject* kwargs, const char* format, int& seat) {
  static const char* names[] = {"seat", nullptr};
  // The part of the format after the colon is the function name CPython puts in its error
  // messages. A failed parse has already set the Python error, so false is enough.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(names), &seat)) return false;
  if (seat < 0 || seat > 3) {
    PyErr_SetString(PyExc_IndexError, "seat: 0 to 3");
    return false;
  }
  return true;
}

#ifdef MAHJONG_HAVE_REVIEW
py::object efficiency(Position& p, int seat) {
  // The options are returned by value, so nothing refers to the replay once at() is done. The
  // Python objects are built from that copy afterwards.
  const std::vector<review::Option> options = p.at([seat](const Subject& s) {
    review::Reviewer reviewer;
    review::Decision d;
    // No decision, or one without scores, gives an empty list to Python and not an error.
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
    // Visits the set bits from the lowest up: rest & (rest - 1) clears the lowest one. For binary
    // 10100 the loop appends the codes of kinds 2 and 4, then stops at zero.
    for (review::KindSet rest = o.accepts; rest != 0; rest &= rest - 1) {
      accepts.append(pyview::codeOf(static_cast<std::size_t>(std::countr_zero(rest))));
    }
    option["accepts"] = accepts;
    out.append(option);
  }
  return out;
}
#endif

// A method's function that takes keywords, as the method table holds it.
PyCFunction withKeywords(PyCFunctionWithKeywords f) {
  // Through a function type without arguments, as CPython's own tables do.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// The position a walk's loop stands at.
Position walkPosition(Positions& it) {
  Position p;
  p.walk = it.walk;
  p.serial = it.walk->serial;
  // Read now, while the leading replay stands at this step. They are copies, so they stay right
  // when the walk moves on.
  p.numbers = readScalars(*it.walk->lead.subject);
  return p;
}

}  // namespace

py::object makePosition(Position&& p) {
  // tp_alloc() returns raw zeroed memory with the header set up and one reference, but runs no C++
  // constructor.
  PyObject* self = positionType->tp_alloc(positionType, 0);
  if (!self) throw py::error_already_set();
  // Builds the Position in that memory; assigning to it would treat zeroed bytes as a live object.
  // The deallocator runs the matching destructor, and reinterpret_steal takes over the one
  // reference without adding another.
  new (&positionOf(self)) Position(std::move(p));
  return py::reinterpret_steal<py::object>(self);
}

Scalars readScalars(const Subject& s) {
  // The engine counts rounds from 0 and Python sees hands from 1, so currRound 0 is hand 1.
  return Scalars{s.lastLineNumber(), s.currRound + 1, s.currTurn, s.currSeat, s.remainCount};
}

bool step(Positions& self) {
  Walk& w = *self.walk;
  // Once the end is reached, further calls return false without running the engine, so an
  // exhausted iterator stays exhausted.
  if (w.done) return false;
  // A run that finds the log used up moves the cursor too: the last position is then
  // read from the replay behind.
  ++w.serial;
  w.done = !w.lead.subject->run();
  return !w.done;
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

  // The tile codes as Python strings, made once: a seat's lists are made of them.
  static std::array<PyObject*, tiles::kTileCount> codes{};
  // These references are never given up, so the raw pointers stay valid as long as the process
  // uses them. An entry left null would crash a later lookup, hence the check on each.
  for (std::size_t k = 0; k < codes.size(); ++k) {
    codes[k] = PyUnicode_InternFromString(pyview::codeOf(k).c_str());
    if (!codes[k]) throw py::error_already_set();
  }
  // The code of a tile, None for one that is no kind.
  static constexpr auto code = [](tiles::Tile t) {
    // Borrowing adds a reference for the new owner and leaves the table's own in place, for None
    // as well.
    return py::reinterpret_borrow<py::object>(t.isKind() ? codes[t.kind()] : Py_None);
  };
  py::class_<pyview::SeatView, std::shared_ptr<pyview::SeatView>>(m, "Seat", "One seat at a position.")
      .def_property_readonly(
          "hand",
          [](const pyview::SeatView& s) {
            py::list out(s.hand.size());
            for (std::size_t i = 0; i < s.hand.size(); ++i) out[i] = code(s.hand[i]);
            return out;
          },
          "The concealed hand as the log wrote it: tile codes, None for an entry that is no code.")
      .def_property_readonly("drawn", [](const pyview::SeatView& s) { return code(s.drawn); },
                             "The tile just drawn, or None.")
      .def_property_readonly("melds", [](const pyview::SeatView& s) { return pyview::readMelds(s.melds); },
                             "The melds shown, a list of Meld.")
      .def_property_readonly(
          "bonus",
          [](const pyview::SeatView& s) {
            py::list out;
            for (const tiles::Tile t : s.bonus) {
              // Entries that are no kind are left out here, so this list can be shorter than the
              // seat's own, whereas hand keeps its length and shows None in their place.
              if (t.isKind()) out.append(code(t));
            }
            return out;
          },
          "The bonus tiles' codes.")
      .def_property_readonly(
          "discards",
          [](const pyview::SeatView& s) {
            py::list out(s.discards.size());
            for (std::size_t i = 0; i < s.discards.size(); ++i) {
              out[i] = py::make_tuple(code(s.discards[i].tile), s.discards[i].taken);
            }
            return out;
          },
          "The discard pile as (code, taken) pairs; taken when another seat claimed it.")
      .def_readonly("score", &pyview::SeatView::score, "The seat's score (credit).")
      .def_readonly("wind", &pyview::SeatView::wind, "The seat wind, 0 (east) to 3 (north).")
      .def_readonly("position", &pyview::SeatView::position, "The table position, 0 (bottom) to 3 (left).");

  // Position is a plain Python type whose objects hold the C++ position in place: one
  // is made at every step of a loop, and a pybind11 object (a holder allocated apart,
  // an entry in the registry of instances) costs several times more.
  static PyGetSetDef getset[] = {
      {"line", [](PyObject* self, void*) { return guarded([&] { return py::int_(positionOf(self).numbers.line); }); },
       nullptr, "The last line the step read (1-based); 0 before any.", nullptr},
      {"hand", [](PyObject* self, void*) { return guarded([&] { return py::int_(positionOf(self).numbers.hand); }); },
       nullptr, "The hand, counted from 1.", nullptr},
      {"turn", [](PyObject* self, void*) { return guarded([&] { return py::int_(positionOf(self).numbers.turn); }); },
       nullptr, "The turn group.", nullptr},
      {"record", [](PyObject* self, void*) { return guarded([&] { return py::str(positionOf(self).record()); }); },
       nullptr, "The text of that line, decoded to UTF-8.", nullptr},
      {"seat_to_act",
       [](PyObject* self, void*) { return guarded([&] { return py::int_(positionOf(self).numbers.seatToAct); }); },
       nullptr, "The seat of the record read last; -1 before any.", nullptr},
      {"tiles_left",
       [](PyObject* self, void*) { return guarded([&] { return py::int_(positionOf(self).numbers.tilesLeft); }); },
       nullptr, "The tiles left to draw.", nullptr},
      {"seats",
       [](PyObject* self, void*) {
         return guarded([&] {
           const std::shared_ptr<std::array<pyview::SeatView, 4>>& seats = positionOf(self).seats();
           // Each Seat shares the position's four, without a copy.
           auto seat = [&](std::size_t i) { return std::shared_ptr<pyview::SeatView>(seats, &(*seats)[i]); };
           return py::object(py::make_tuple(seat(0), seat(1), seat(2), seat(3)));
         });
       },
       nullptr, "The four seats, by seat number.", nullptr},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  // Static, like the table of getters above, because the type keeps pointers into both. The
  // all-null entry marks the end. In each doc text, CPython takes what stands before the "--" line
  // as the signature.
  static PyMethodDef methods[] = {
      {"state", [](PyObject* self, PyObject*) { return guarded([&] { return py::str(positionOf(self).state()); }); },
       METH_NOARGS, "state($self, /)\n--\n\nThe block --script --utf8 prints for `state` at this position."},
      {"waits", withKeywords([](PyObject* self, PyObject* args, PyObject* kwargs) {
         int seat = 0;
         // The parse happens outside guarded() since its failure has already set the error; null
         // just passes it on. After it, seat is 0 to 3 and fit to index the table.
         if (!seatArgument(args, kwargs, "i:waits", seat)) return static_cast<PyObject*>(nullptr);
         return guarded([&] {
           return py::cast(pyview::codesOf(analysis::seatWaits(positionOf(self).table()[static_cast<std::size_t>(seat)])));
         });
       }),
       METH_VARARGS | METH_KEYWORDS,
       "waits($self, /, seat)\n--\n\nThe codes the seat waits on, as the `waits` command lists them."},
      {"unseen", withKeywords([](PyObject* self, PyObject* args, PyObject* kwargs) {
         int seat = 0;
         if (!seatArgument(args, kwargs, "i:unseen", seat)) return static_cast<PyObject*>(nullptr);
         return guarded([&] {
           const auto counts = analysis::unseenTiles(positionOf(self).table(), seat);
           py::dict out;
           // Kinds with no copy left unseen stay in the dict with the value 0, so callers can look
           // up a playing tile without testing for the key.
           for (std::size_t k = 0; k < counts.size(); ++k) out[py::str(pyview::codeOf(k))] = counts[k];
           return py::object(out);
         });
       }),
       METH_VARARGS | METH_KEYWORDS,
       "unseen($self, /, seat)\n--\n\nFor each playing tile code, the copies the seat cannot see (as the Unseen\n"
       "Tiles dock)."},
#ifdef MAHJONG_HAVE_REVIEW
      {"efficiency", withKeywords([](PyObject* self, PyObject* args, PyObject* kwargs) {
         int seat = 0;
         if (!seatArgument(args, kwargs, "i:efficiency", seat)) return static_cast<PyObject*>(nullptr);
         return guarded([&] { return efficiency(positionOf(self), seat); });
       }),
       METH_VARARGS | METH_KEYWORDS,
       "efficiency($self, /, seat)\n--\n\n"
       "The options of the discard decision the seat faces here, as --script's `efficiency`\n"
       "lists them, best first: dicts of tile (the code let go), shanten (of the hand left),\n"
       "accepted (the unseen copies of the tiles that would lower it) and accepts (those\n"
       "tiles' codes). Empty when the seat has no decision pending or it is unreadable."},
#endif
      {nullptr, nullptr, 0, nullptr},
  };
  static PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>("The state of playback after one step, as --script's `step` leaves it. Its\n"
                                    "fields are read from a replay standing there when first asked.")},
      {Py_tp_dealloc, reinterpret_cast<void*>(+[](PyObject* self) {
         // The order matters. The type is read while the object still exists, the C++ value is
         // destroyed before its memory is freed, and the type's reference goes last. An object of
         // a heap type owns a reference to its type, taken by tp_alloc(); without the decrement
         // each Position would leak one.
         PyTypeObject* type = Py_TYPE(self);
         reinterpret_cast<PositionObject*>(self)->value.~Position();
         type->tp_free(self);
         Py_DECREF(type);
       })},
      {Py_tp_repr, reinterpret_cast<void*>(+[](PyObject* self) {
         return guarded([&] {
           const Scalars& v = positionOf(self).numbers;
           return py::str("<Position hand=" + std::to_string(v.hand) + " turn=" + std::to_string(v.turn) +
                          " line=" + std::to_string(v.line) + ">");
         });
       })},
      {Py_tp_getset, getset},
      {Py_tp_methods, methods},
      {0, nullptr},
  };
  // The size covers the header and the C++ value together. Python code cannot call the type, which
  // would give an object whose Position was never constructed; makePosition() gets around that by
  // allocating directly.
  static PyType_Spec typeDescription = {"mahjong_replay.Position", sizeof(PositionObject), 0,
                             Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
  positionType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&typeDescription));
  if (!positionType) throw py::error_already_set();
  // add_object() takes a reference of its own, so the one in positionType remains even if the name
  // is deleted from the module.
  m.add_object("Position", reinterpret_cast<PyObject*>(positionType));
  logErrorType = m.attr("LogError").ptr();

  py::class_<Positions> positions(m, "Positions", "An iterator over the steps of playback.");
  positions.def("__iter__", [](Positions& self) -> Positions& { return self; })
      .def("__next__", [](Positions& self) -> py::object {
        // Reached by an explicit call of __next__(), where the end has to be raised as
        // StopIteration. It shares step() and walkPosition() with the slot below, so both ways
        // advance the same walk.
        if (!step(self)) throw py::stop_iteration();
        return makePosition(walkPosition(self));
      });
  // The loop over positions calls the type's slot directly, without the general call
  // machinery's cost at every step.
  auto* type = reinterpret_cast<PyTypeObject*>(positions.ptr());
  type->tp_iternext = [](PyObject* self) -> PyObject* {
    return guarded([&]() -> py::object {
      // Takes the C++ object out of pybind11's instance by hand, since its argument conversion is
      // bypassed here. The slot belongs to the Positions type, so self is an instance of it.
      Positions& it = *reinterpret_cast<py::detail::instance*>(self)->get_value_and_holder().value_ptr<Positions>();
      if (!step(it)) return py::object();  // the end, without an exception set
      return makePosition(walkPosition(it));
    });
  };
  // Needed after a slot is changed by hand, so that CPython drops what it has cached about the
  // type.
  PyType_Modified(type);
}

}  // namespace pymodule
