/*
 * Gives Python two functions that share one kind of sums: the first reads log files and returns
 * their total as a partial text, the second reads such texts back, adds them up and writes the
 * result in a chosen format. Partials made in separate calls can so be joined later. Both work on
 * C++ copies of their arguments with the GIL released.
 */
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "python/log.h"
#include "python/no_hand.h"
#include "replay/hand_setup.h"
#include "replay/game_log.h"
#include "results/results.h"
#include "stats/stats.h"
#include "tiles/text.h"

namespace pymodule {

void bindStatistics(py::module_& m) {
  m.def(
      "stats_partial",
      [](const std::vector<std::string>& paths) {
        // The loop touches no Python object, so other Python threads can run meanwhile. An
        // exception that leaves the lambda takes the GIL back on its way out, before pybind11
        // translates it.
        py::gil_scoped_release release;
        stats::Sums sums;
        for (const std::string& path : paths) {
          GameLog log;
          const GameLog::LoadResult loaded = log.loadFile(path);
          if (!loaded) throw LogError(text::printable(loaded.problem));
          // As --stats refuses it: a file cut into "hands" at words it happens to hold.
          if (!holdsAHand(log)) {
            log = GameLog();  // its index let go before the log is read again
            throw LogError(noHandRefusal(Source{path, nullptr}, "are no statistics to count"));
          }
          // Each entry is folded in as it is read: none is kept.
          stats::LogFold fold;
          results::Reader reader;
          reader.readMore(log, [&](const results::Entry& entry) {
            fold.add(entry);
            return true;
          });
          // A file joins the total only after its reading ends, and a throw for a later path drops
          // the total: the caller gets the sums of all paths or none.
          stats::add(sums, fold.sums());
        }
        return stats::partial(sums);
      },
      py::arg("paths"),
      "The partial sums of --stats over these log files, as --stats --format partial writes them.\n"
      "Raises LogError with the program's message for a file --stats cannot use: one that cannot\n"
      "be read, or one that holds no hand (a text, an empty file), which --stats leaves out.");

  m.def(
      "stats_merge",
      [](const std::vector<std::string>& partials, const std::string& format) {
        // Checked before a partial is read, so that the last return below is left with "text"
        // alone.
        if (format != "partial" && format != "text" && format != "json" && format != "tsv") {
          throw py::value_error("stats_merge: format is partial, text, json or tsv");
        }
        py::gil_scoped_release release;
        stats::Sums sums;
        for (const std::string& p : partials) {
          std::string problem;
          if (!stats::readPartial(p, sums, problem)) {
            // The Python error is made with the GIL held; unwinding ends this inner scope before
            // the outer release.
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

}  // namespace pymodule
