// Program entry: the window by default, or one of the headless modes.

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/check.h"
#include "app/headless.h"
#include "app/render_command.h"
#include "app/window.h"
#include "render/program_module.h"
#include "replay/subject.h"
#include "tiles/text.h"

#ifndef MAHJONG_VERSION
#define MAHJONG_VERSION "unknown"
#endif

namespace {

constexpr std::string_view kUsage =
    "usage: mahjong-replay [LOG]\n"
    "       mahjong-replay --script [--] LOG < COMMANDS\n"
    "       mahjong-replay --summary [--] LOG\n"
    "       mahjong-replay --render OUT.png|- [--hand N] [--turn T] [--size WxH] [--] LOG\n"
    "       mahjong-replay --check [--] LOG\n"
    "       mahjong-replay --help | --version\n"
    "\n"
    "Replays a recorded game of four-player mahjong from its Big5 comma-separated log.\n"
    "Without LOG the viewer asks for a file name on standard input.\n"
    "\n"
    "  --script LOG   replay driven by commands on standard input, one per line:\n"
    "                 step, paint, hand N, turn T, state, labels\n"
    "  --summary LOG  replay the whole log and print only the hand results\n"
    "  --render OUT.png  paint one position offscreen and write it as a PNG: the first\n"
    "                 step, or hand N (counted from 1) and then turn T\n"
    "  --check LOG    list what in LOG the viewer cannot apply or will skip, with line\n"
    "                 numbers; exit status 0 when there is nothing to report\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n";

int usageError(const std::string& message) {
  std::cerr << "mahjong-replay: " << message << "\n" << kUsage;
  return 2;
}

// The window, from its module. Without the module there is no window, but the headless
// modes still work.
int runWindow(int argc, char** argv, const char* log) {
  std::string error;
  const auto run = reinterpret_cast<RunWindow>(programModuleSymbol(kWindowModule, "mahjongRunWindow", error));
  if (!run) {
    std::cerr << "mahjong-replay: cannot open the window: " << error
              << "; the modes --summary, --script, --render and --check work without it\n";
    return 1;
  }
  return run(argc, argv, log);
}

// The one LOG after a mode's name: "--" may come first, so that a log whose name starts
// with '-' can be named; an option where the log is expected is refused.
std::optional<std::string> onlyLog(int argc, char** argv, std::string_view mode, std::string& problem) {
  int i = 2;
  if (i < argc && std::string_view(argv[i]) == "--") ++i;
  if (i >= argc) {
    problem = std::string(mode) + " needs a LOG";
    return std::nullopt;
  }
  const std::string_view log = argv[i];
  if (i == 2 && log.size() > 1 && log[0] == '-') {
    problem = std::string(mode) + " takes one LOG, not the option " + std::string(log) +
              " (put -- before a LOG whose name starts with -)";
    return std::nullopt;
  }
  if (i + 1 < argc) {
    problem = std::string(mode) + " needs exactly one LOG";
    return std::nullopt;
  }
  return std::string(log);
}

// Loads the log for a headless mode. False, with the reason on standard error, when
// the log cannot be used ("Open file error!" is the loader's own line before it).
bool loadEngine(const std::string& log, Subject*& subject) {
  subject = &Subject::getInstance(log);
  morvane::morvane = subject;
  if (subject->loadProblem().empty()) return true;
  std::cerr << "mahjong-replay: " << subject->loadProblem() << std::endl;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return runWindow(argc, argv, nullptr);
  const std::string_view first = argv[1];

  if (first == "--help" || first == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (first == "--version") {
    std::cout << "mahjong-replay " MAHJONG_VERSION "\n";
    return 0;
  }
  if (first == "--script" || first == "--summary") {
    std::string problem;
    const std::optional<std::string> log = onlyLog(argc, argv, first, problem);
    if (!log) return usageError(problem);
    fillStandInPictures();
    Subject* subject = nullptr;
    if (!loadEngine(*log, subject)) return 1;
    if (first == "--summary") {
      runSummary(*subject);
      return 0;
    }
    return runScript(*subject, std::cin, std::cout, std::cerr);
  }
  if (first == "--render") return renderCommand(argc, argv);
  if (first == "--check") {
    std::string problem;
    const std::optional<std::string> log = onlyLog(argc, argv, first, problem);
    if (!log) return usageError(problem);
    return runCheck(*log, std::cout);
  }
  if (first == "--") {
    if (argc != 3) return usageError("-- needs exactly one LOG");
    return runWindow(argc, argv, argv[2]);
  }
  if (first.size() > 1 && first[0] == '-') return usageError("unknown option " + text::printable(first));
  if (argc != 2) return usageError("too many arguments");
  return runWindow(argc, argv, argv[1]);
}
