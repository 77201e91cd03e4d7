// Program entry: the headless mode its first argument names, from a table, or else the
// window. Each mode reads its own options.

#include <iostream>
#include <string_view>

#include "cli/animate_command.h"
#include "cli/audit_command.h"
#include "cli/check.h"
#include "cli/html_command.h"
#include "cli/render_command.h"
#include "cli/results_command.h"
#include "cli/review_command.h"
#include "cli/stats_command.h"
#include "cli/summary_command.h"
#include "cli/text_output.h"
#include "cli/usage_text.h"  // kUsage, made from packaging/usage.txt
#include "cli/window_command.h"

#ifndef MAHJONG_VERSION
#define MAHJONG_VERSION "unknown"
#endif

namespace {

int helpCommand(int, char**) {
  std::cout << kUsage;
  return 0;
}

int versionCommand(int, char**) {
  std::cout << "mahjong-replay " MAHJONG_VERSION "\n";
  return 0;
}

int reviewMode(int argc, char** argv) { return afterOutput(reviewCommand(argc, argv)); }

struct Mode {
  std::string_view name;
  int (*run)(int argc, char** argv);  // the whole command line, argv[1] the mode
  // Text written through std::cout and std::cerr, by this program's own output buffers
  // (text_output.h).
  bool text;
};

constexpr Mode kModes[] = {
    {"--help", helpCommand, false},      {"-h", helpCommand, false},
    {"--version", versionCommand, false}, {"--summary", summaryCommand, true},
    {"--script", scriptCommand, true},    {"--check", checkCommand, true},
    {"--audit", auditCommand, true},      {"--results", resultsCommand, true},
    {"--stats", statsCommand, true},      {"--review", reviewMode, true},
    {"--render", renderCommand, false},   {"--animate", animateCommand, false},
    {"--html", htmlCommand, false},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc >= 2 ? argv[1] : "";
  for (const Mode& mode : kModes) {
    if (mode.name != first) continue;
    if (!mode.text) return mode.run(argc, argv);
    TextOutput output;
    return output.finish(mode.run(argc, argv));
  }
  // Anything else is the window's command line: its options and LOG.
  return windowCommand(argc, argv);
}
