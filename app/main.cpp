// Program entry: the window by default, or one of the headless modes.

#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "app/check.h"
#include "app/headless.h"
#include "app/render_command.h"
#include "app/window.h"
#include "render/program_module.h"
#include "replay/subject.h"

#ifndef MAHJONG_VERSION
#define MAHJONG_VERSION "unknown"
#endif

namespace {

constexpr std::string_view kUsage =
    "usage: mahjong-replay [LOG]\n"
    "       mahjong-replay --script LOG < COMMANDS\n"
    "       mahjong-replay --summary LOG\n"
    "       mahjong-replay --render OUT.png [--hand N] [--turn T] [--size WxH] LOG\n"
    "       mahjong-replay --check LOG\n"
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

Subject& loadEngine(const std::string& log) {
  Subject& subject = Subject::getInstance(log);
  morvane::morvane = &subject;
  return subject;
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
    if (argc != 3) return usageError(std::string(first) + " needs exactly one LOG");
    fillStandInPictures();
    Subject& subject = loadEngine(argv[2]);
    if (first == "--summary") {
      runSummary(subject);
      return 0;
    }
    return runScript(subject, std::cin, std::cout, std::cerr);
  }
  if (first == "--render") return renderCommand(argc, argv);
  if (first == "--check") {
    if (argc != 3) return usageError("--check needs exactly one LOG");
    return runCheck(argv[2], std::cout);
  }
  if (first == "--") {
    if (argc != 3) return usageError("-- needs exactly one LOG");
    return runWindow(argc, argv, argv[2]);
  }
  if (first.size() > 1 && first[0] == '-') return usageError("unknown option " + std::string(first));
  if (argc != 2) return usageError("too many arguments");
  return runWindow(argc, argv, argv[1]);
}
