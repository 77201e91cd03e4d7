// The Python module mahjong_replay: the engine as a library. Logs are loaded, replayed,
// read for results, audited, counted for statistics and turned into training arrays by
// the same code the program runs; the GIL is released while the engine works.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <streambuf>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/table_reading.h"
#include "analysis/waits.h"
#include "texts/big5.h"
#include "texts/headless.h"
#include "audit/audit.h"
#include "player/player.h"
#include "python/table_view.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "results/results.h"
#include "stats/stats.h"
#include "tiles/text.h"
#include "tiles/tiles.h"
#ifdef MAHJONG_HAVE_REVIEW
#include "review/at_position.h"
#include "review/decisions.h"
#include "review/shanten.h"
#endif

namespace py = pybind11;

namespace {

// A log that cannot be used; its text is the program's message after "mahjong-replay: ".
struct LogError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A replay whose summary lines go nowhere (the engine writes them to standard output
// unless told otherwise); each has its own stream, as replays may run in several threads.
class QuietSubject : public Subject {
 public:
  template <typename... A>
  explicit QuietSubject(A&&... a) : Subject(std::forward<A>(a)...) {
    setSummaryStream(nowhere_);
  }

 private:
  class Nowhere final : public std::streambuf {
   protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Nowhere buffer_;
  std::ostream nowhere_{&buffer_};
};

// The loader's findings kept, those of the lowest lines (as the audit keeps its own), so
// that a log of endless junk costs bounded memory.
constexpr std::size_t kMostMessages = audit::kMaxFindings;

// Where a log comes from: a file, or bytes handed over.
struct Source {
  std::string name;
  std::shared_ptr<const std::string> bytes;  // null for a file

  // A replay of the log from its start. `messages`, when given, hears the loader's
  // findings as (line, text).
  std::unique_ptr<Subject> open(std::vector<std::pair<std::uint64_t, std::string>>* messages = nullptr) const {
    auto quiet = [](const std::string&) {};
    std::unique_ptr<Subject> subject;
    if (bytes) {
      if (messages) {
        GameLog log;
        log.load(*bytes, [&](const GameLog::Finding& f) {
          if (!f.definedDrop && messages->size() < kMostMessages) {
            messages->emplace_back(f.line, text::printable(f.message));
          }
        }, name);
      }
      subject = std::make_unique<QuietSubject>(name, *bytes, quiet);
    } else {
      // The engine says "Open file error!" on standard error for a file it cannot open;
      // a library raises instead, with the loader's own words.
      const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) throw LogError(text::printable(GameLog().loadFile(name).problem));
      ::close(fd);
      GameLog::FindingSink sink = [messages](const GameLog::Finding& f) {
        if (messages && !f.definedDrop && messages->size() < kMostMessages) {
          messages->emplace_back(f.line, text::printable(f.message));
        }
      };
      subject = std::make_unique<QuietSubject>(name, quiet, sink, Subject::Indexing::kWhole);
    }
    if (!subject->loadProblem().empty()) throw LogError(subject->loadProblem());
    return subject;
  }

  GameLog load() const {
    GameLog log;
    const GameLog::LoadResult loaded = bytes ? log.load(*bytes, {}, name) : log.loadFile(name);
    if (!loaded) throw LogError(text::printable(loaded.problem));
    return log;
  }
};

// A replay: it holds all its state (the seats keep no class-wide state), so several
// take turns in one thread, or run in several.
struct Engine {
  std::unique_ptr<Subject> subject;

  template <typename F>
  auto with(F&& f) {
    return f(*subject);
  }
};

struct LogCore {
  Source source;
  std::vector<std::pair<std::uint64_t, std::string>> messages;
  std::mutex mutex;
  // The replay made by open(), until a walk or a jump takes it.
  std::unique_ptr<Subject> spare;
  std::optional<std::vector<results::Entry>> entries;
  std::uint64_t decisionsSkipped = 0;
  Engine jumper;
  bool jumped = false;

  std::unique_ptr<Subject> fresh() {
    {
      std::lock_guard lock(mutex);
      if (spare) return std::move(spare);
    }
    return source.open();
  }
};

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

// Where a jump goes: line=, or hand= (from 1) with or without turn=.
struct JumpTarget {
  std::optional<std::uint32_t> hand, turn;
  std::optional<std::uint64_t> line;
};

// Moves the log's replay for jumps to `to` as a fresh replay would go there (the score
// changes shown depend on where the replay was before); the problem, if it cannot.
// The caller holds the core's mutex.
std::optional<std::string> jumpTo(LogCore& core, const JumpTarget& to) {
  Engine& e = core.jumper;
  if (!e.subject) {
    e.subject = core.spare ? std::move(core.spare) : core.source.open();
  }
  const bool used = core.jumped;
  core.jumped = true;
  return e.with([&](Subject& s) -> std::optional<std::string> {
    if (used) s.startAtHand(0);
    if (to.line) {
      if (!s.goToLine(*to.line)) return "position: no step reads line " + std::to_string(*to.line);
    } else {
      if (!s.ensureHand(*to.hand - 1)) return "position: the log has no hand " + std::to_string(*to.hand);
      s.setRound(*to.hand - 1);
      if (to.turn) s.setTurn(*to.turn);
    }
    return std::nullopt;
  });
}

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

std::vector<std::string> codesOf(const std::vector<std::size_t>& kinds) {
  std::vector<std::string> out;
  for (std::size_t k : kinds) out.push_back(pyview::codeOf(k));
  return out;
}

// Tiles given as a list of codes, or as one string of codes with or without spaces.
std::array<int, 42> countsOf(const py::object& tiles, std::size_t& size) {
  std::vector<std::string> codes;
  if (py::isinstance<py::str>(tiles)) {
    std::string text = tiles.cast<std::string>();
    std::string compact;
    for (char c : text) {
      if (c != ' ' && c != ',') compact += c;
    }
    if (compact.size() % 2 != 0) throw py::value_error("tiles: not a string of two-character tile codes");
    for (std::size_t i = 0; i < compact.size(); i += 2) codes.push_back(compact.substr(i, 2));
  } else {
    codes = tiles.cast<std::vector<std::string>>();
  }
  std::array<int, 42> counts{};
  for (const std::string& code : codes) {
    const int kind = pyview::kindOf(code);
    if (kind < 0) throw py::value_error("tiles: '" + text::printable(code) + "' is no tile code");
    ++counts[static_cast<std::size_t>(kind)];
  }
  size = codes.size();
  return counts;
}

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

// A column of n rows of `shape` each, owning its vector: no copy, no object per row.
template <typename T>
py::array column(std::vector<T>&& data, std::vector<py::ssize_t> shape) {
  auto* owned = new std::vector<T>(std::move(data));
  py::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, owned->data(), free);
}

#ifdef MAHJONG_HAVE_REVIEW
review::Counts playingCounts(const std::array<int, 42>& counts) {
  review::Counts out{};
  for (std::size_t k = 0; k < review::kKinds; ++k) out[k] = counts[k];
  return out;
}
#endif

// The training rows of a log, read in C++ with the GIL released.
struct DecisionRows {
  std::size_t n = 0;
  std::vector<std::uint8_t> seat, hand, discards, melds, unseen, discard;
  std::vector<std::int32_t> scores, turn, tilesLeft;
  std::vector<std::int64_t> line;
  std::uint64_t skipped = 0;
};

#ifdef MAHJONG_HAVE_REVIEW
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
#endif

struct Log {
  std::shared_ptr<LogCore> core;

  Positions positions() {
    auto walk = std::make_shared<Walk>();
    walk->core = core;
    {
      py::gil_scoped_release release;
      walk->live.subject = core->fresh();
    }
    return Positions{walk};
  }

  Position jump(std::optional<std::uint32_t> hand, std::optional<std::uint32_t> turn,
                std::optional<std::uint64_t> line) {
    if (line && (hand || turn)) throw py::value_error("position: give line=, or hand= with or without turn=");
    if (!line && !hand) throw py::value_error("position: give hand= (from 1) or line=");
    if (hand && *hand == 0) throw py::value_error("position: hands are counted from 1");
    Position p;
    p.core = core;
    p.target = JumpTarget{hand, turn, line};
    {
      py::gil_scoped_release release;
      std::lock_guard lock(core->mutex);
      const std::optional<std::string> problem = jumpTo(*core, p.target);
      if (problem) {
        py::gil_scoped_acquire acquire;
        throw py::index_error(*problem);
      }
      p.view = std::make_shared<pyview::PositionView>(core->jumper.with(pyview::readPosition));
    }
    return p;
  }

  const std::vector<results::Entry>& entries() {
    std::lock_guard lock(core->mutex);
    if (!core->entries) core->entries = results::readResults(core->source.load());
    return *core->entries;
  }
};

}  // namespace

PYBIND11_MODULE(mahjong_replay, m) {
  m.doc() =
      "The mahjong-replay engine as a library: replay a recorded game of four-player,\n"
      "16-tile mahjong from its Big5 log, read its results, audit it, and turn many logs\n"
      "into statistics or training arrays.\n"
      "\n"
      "    import mahjong_replay\n"
      "    log = mahjong_replay.open('game.csv')\n"
      "    for p in log.positions():\n"
      "        print(p.hand, p.turn, p.record, p.waits(p.seat_to_act))\n"
      "\n"
      "Tiles are codes, a rank digit and a suit letter: '0A'..'8A', '0B'..'8B', '0C'..'8C',\n"
      "dragons '0D'..'2D', winds '0E'..'3E', bonus tiles '0F'..'7F'. Seats are numbered 0 to 3 as the log numbers them. The GIL is\n"
      "released while the engine loads a log or replays it as a whole, so separate logs\n"
      "replay in separate threads at once; one step of positions() keeps it.";

  static py::exception<LogError> logError(m, "LogError", PyExc_ValueError);
  logError.doc() = "A log that cannot be used; the text is the program's own message.";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const LogError& e) {
      logError(e.what());
    }
  });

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
            return codesOf(analysis::seatWaits(p.get().table[static_cast<std::size_t>(seat)]));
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

  py::class_<Log>(m, "Log", "A loaded log. Made by mahjong_replay.open().")
      .def_property_readonly(
          "messages", [](const Log& log) { return log.core->messages; },
          "What the loader noticed, as (line, text) pairs: the first 100,000.")
      .def_property_readonly("name", [](const Log& log) { return log.core->source.name; }, "The file's name.")
      .def_property_readonly(
          "hands",
          [](Log& log) {
            const std::vector<results::Entry>* entries = nullptr;
            {
              py::gil_scoped_release release;
              entries = &log.entries();
            }
            py::list out;
            for (const auto& e : *entries) out.append(entryDict(e));
            return out;
          },
          "One dict per hand with the fields and values of --results --format json.")
      .def(
          "summary",
          [](Log& log) {
            std::string text;
            {
              py::gil_scoped_release release;
              Engine e{log.core->source.open()};
              std::ostringstream out;
              e.with([&](Subject& s) {
                {
                  Utf8Lines decoded(out);
                  s.setSummaryStream(decoded.stream());
                  runSummary(s);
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
              findings = s.bytes ? audit::auditBytes(*s.bytes, s.name) : audit::auditFile(s.name);
            }
            py::list out;
            for (const auto& f : findings) out.append(py::make_tuple(f.line, f.message));
            return out;
          },
          "The findings of --audit as (line, message) pairs, in its order.")
      .def("positions", &Log::positions, "Iterates the steps of playback from the start, one Position each.")
      .def("position", &Log::jump, py::kw_only(), py::arg("hand") = py::none(), py::arg("turn") = py::none(),
           py::arg("line") = py::none(),
           "The position the headless commands jump to: hand= (from 1, the hand's first step) with\n"
           "turn= (the turn group), or line= (the step that reads that line).")
#ifdef MAHJONG_HAVE_REVIEW
      .def(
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
          "Unreadable decisions are left out and counted in decisions_skipped.")
      .def_property_readonly(
          "decisions_skipped", [](const Log& log) { return log.core->decisionsSkipped; },
          "How many decisions the last decisions() call left out as unreadable.")
#endif
      .def("__repr__",
           [](const Log& log) { return "<mahjong_replay.Log " + text::printable(log.core->source.name) + ">"; });

  m.def(
      "open",
      [](py::object pathOrBytes) {
        auto core = std::make_shared<LogCore>();
        if (py::isinstance<py::bytes>(pathOrBytes) || py::isinstance<py::bytearray>(pathOrBytes)) {
          core->source.name = "log";
          core->source.bytes = std::make_shared<const std::string>(pathOrBytes.cast<std::string>());
        } else {
          core->source.name = py::str(py::module_::import("os").attr("fspath")(pathOrBytes)).cast<std::string>();
        }
        {
          py::gil_scoped_release release;
          core->spare = core->source.open(&core->messages);
        }
        return Log{core};
      },
      py::arg("path_or_bytes"),
      "Loads a log from a path or from bytes. Raises LogError with the program's message when\n"
      "the log cannot be used.");

  m.def(
      "waits",
      [](const py::object& tiles, int melds) {
        std::size_t size = 0;
        const auto counts = countsOf(tiles, size);
        if (melds < 0 || melds > 5 || size + 3 * static_cast<std::size_t>(melds) != 16) {
          throw py::value_error("waits: a hand of 16 - 3 x melds tiles");
        }
        return codesOf(analysis::waits(counts));
      },
      py::arg("tiles"), py::arg("melds") = 0,
      "The codes that complete a concealed hand of 16 - 3 x melds tiles (codes as a list or one\n"
      "string); empty when it waits on nothing.");

#ifdef MAHJONG_HAVE_REVIEW
  m.def(
      "shanten",
      [](const py::object& tiles, int melds) -> py::object {
        std::size_t size = 0;
        const auto counts = countsOf(tiles, size);
        // Only a concealed hand of playing tiles, 16 or 17 less 3 for each meld, has one.
        for (std::size_t k = review::kKinds; k < counts.size(); ++k) {
          if (counts[k] > 0) return py::none();
        }
        if (melds < 0 || melds > 5) return py::none();
        const std::size_t whole = size + 3 * static_cast<std::size_t>(melds);
        if (whole != 16 && whole != 17) return py::none();
        review::Counts limits;
        limits.fill(4);
        review::ShantenCalculator calculator;
        const review::Evaluation e = calculator.evaluate(playingCounts(counts), limits, 5 - melds);
        if (!e.possible()) return py::none();
        return py::int_(e.shanten());
      },
      py::arg("tiles"), py::arg("melds") = 0,
      "The shanten of a concealed hand with `melds` melds shown: how many tiles it lacks of a\n"
      "complete hand, less one (-1 for a complete hand, 0 for a ready one). None for a hand\n"
      "of another size than 16 or 17 tiles less 3 x melds, one with a bonus tile, or one no\n"
      "complete hand fits.");
#endif

  m.def(
      "stats_partial",
      [](const std::vector<std::string>& paths) {
        py::gil_scoped_release release;
        stats::Sums sums;
        for (const std::string& path : paths) {
          GameLog log;
          const GameLog::LoadResult loaded = log.loadFile(path);
          if (!loaded) throw LogError(text::printable(loaded.problem));
          stats::addLog(sums, results::readResults(log));
        }
        return stats::partial(sums);
      },
      py::arg("paths"),
      "The partial sums of --stats over these log files, as --stats --format partial writes them.");

  m.def(
      "stats_merge",
      [](const std::vector<std::string>& partials, const std::string& format) {
        if (format != "partial" && format != "text" && format != "json" && format != "tsv") {
          throw py::value_error("stats_merge: format is partial, text, json or tsv");
        }
        py::gil_scoped_release release;
        stats::Sums sums;
        for (const std::string& p : partials) {
          std::string problem;
          if (!stats::readPartial(p, sums, problem)) {
            py::gil_scoped_acquire acquire;
            throw py::value_error("not a --stats partial: " + problem);
          }
        }
        if (format == "partial") return stats::partial(sums);
        if (format == "json") return stats::json(sums) + "\n";
        if (format == "tsv") return stats::tsv(sums);
        return stats::text(sums);
      },
      py::arg("partials"), py::arg("format") = "partial",
      "Adds up partials (texts of stats_partial or --stats --format partial) and writes them as\n"
      "--stats --merge --format FORMAT does: partial (default), text, json or tsv.");
}
