// The Python module mahjong_replay: the engine as a library. Logs are loaded, replayed,
// read for results, audited, counted for statistics and turned into training arrays by
// the same code the program runs; the GIL is released while the engine works.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "analysis/waits.h"
#include "python/log.h"
#include "python/position.h"
#include "python/table_view.h"
#include "tiles/text.h"
#ifdef MAHJONG_HAVE_REVIEW
#include "review/shanten.h"
#endif

namespace py = pybind11;
using pymodule::LogError;

namespace {

// Tiles given as a list of codes, or as one string of codes with or without spaces.
std::array<int, 42> countsOf(const py::object& tiles, std::size_t& size) {
  std::vector<std::string> codes;
  if (py::isinstance<py::str>(tiles)) {
    std::string text = tiles.cast<std::string>();
    std::string compact;
    // Spaces and commas go wherever they stand: '0A 1A,2A' becomes '0A1A2A' and is cut into three
    // codes. An odd length cannot be cut into pairs and is refused.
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
  // The number of codes given, bonus tiles included, so that callers can check the size of the
  // hand without adding up the counts.
  size = codes.size();
  return counts;
}

#ifdef MAHJONG_HAVE_REVIEW
// Keeps the first kKinds counts and drops the rest, so the caller must have turned away bonus
// tiles first, as shanten() does.
review::Counts playingCounts(const std::array<int, 42>& counts) {
  review::Counts out{};
  for (std::size_t k = 0; k < review::kKinds; ++k) out[k] = counts[k];
  return out;
}
#endif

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
      "dragons '0D'..'2D', winds '0E'..'3E', bonus tiles '0F'..'7F'. Seats are numbered 0 to 3\n"
      "as the log numbers them. The GIL is released while the engine loads a log or replays\n"
      "it, so separate logs replay in separate threads at once; a walk's steps keep it\n"
      "(walks in several threads take turns).";

  // Static because the translator below, a lambda without captures, uses it on calls made long
  // after this function has returned. It must also exist before bindPositions() runs, which
  // fetches LogError from the module.
  static py::exception<LogError> logError(m, "LogError", PyExc_ValueError);
  logError.doc() = "A log that cannot be used; the text is the program's own message.";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // An exception of another type leaves this block again, and pybind11 then offers it to the
      // translators registered earlier.
      if (p) std::rethrow_exception(p);
    } catch (const LogError& e) {
      logError(e.what());
    }
  });

  pymodule::bindPositions(m);
  py::class_<pymodule::Log> log = pymodule::bindLog(m);
#ifdef MAHJONG_HAVE_REVIEW
  pymodule::bindDecisions(log);
#endif

  m.def(
      "waits",
      [](const py::object& tiles, int melds) {
        std::size_t size = 0;
        const auto counts = countsOf(tiles, size);
        // Each meld stands for three of the 16 tiles: with melds=2 the hand must have 10, as 10 +
        // 3 x 2 = 16. The range is tested first, so a negative number never reaches the unsigned
        // cast.
        if (melds < 0 || melds > 5 || size + 3 * static_cast<std::size_t>(melds) != 16) {
          throw py::value_error("waits: a hand of 16 - 3 x melds tiles");
        }
        // The search gets the concealed tiles alone; melds has served its purpose in the size
        // check.
        return pyview::codesOf(analysis::waits(counts));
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
        // A size that has no shanten gives None, where waits() raises ValueError; a bad tile code
        // raises in both. With two melds, 10 tiles (16 in all) or 11 (17 in all) pass.
        if (melds < 0 || melds > 5) return py::none();
        const std::size_t whole = size + 3 * static_cast<std::size_t>(melds);
        if (whole != 16 && whole != 17) return py::none();
        review::Counts limits;
        limits.fill(4);
        review::ShantenCalculator calculator;
        // A complete hand of 17 tiles is five sets and a pair, so two melds shown leave 5 - 2 = 3
        // sets to find among the concealed tiles.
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

  pymodule::bindStatistics(m);
}
