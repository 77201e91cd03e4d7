#include "cli/window_command.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/mode_arguments.h"
#include "cli/usage_text.h"  // kUsage, made from packaging/usage.txt
#include "cli/window_module.h"
#include "gl/program_module.h"
#include "tiles/text.h"

namespace {

// The window, from its module. Without the module there is no window, but the headless
// modes still work.
int runWindow(int argc, char** argv, const WindowOptions& options) {
  std::string error;
  const auto run = reinterpret_cast<RunWindow>(programModuleSymbol(kWindowModule, "mahjongRunWindow", error));
  if (!run) {
    std::cerr << "mahjong-replay: cannot open the window: " << error
              << "; the modes --summary, --script, --render and --check work without it\n";
    return 1;
  }
  return run(argc, argv, &options);
}

// A whole decimal number from 1, as the viewer's position options take it.
bool parsePositive(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 1;
}

// The viewer's command line: LOG and its options in any order, "--" ending the options.
// Returns an empty string or what is wrong.
std::string parseWindowArguments(int argc, char** argv, WindowOptions& options) {
  bool optionsEnded = false;
  bool handGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && (arg == "--hand" || arg == "--turn" || arg == "--line")) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      const std::string_view value = argv[++i];
      std::uint64_t number = 0;
      const bool ok = parsePositive(value, number);
      if (arg == "--line") {
        if (options.line != 0) return "--line given twice";
        if (!ok) return "--line needs a line number from 1, not '" + text::printable(value) + "'";
        options.line = number;
      } else {
        const bool hand = arg == "--hand";
        if (hand ? handGiven : options.turn != 0) return std::string(arg) + " given twice";
        if (!ok || number > UINT32_MAX) {
          return std::string(arg) + " needs a " + (hand ? "hand" : "turn") + " number from 1, not '" +
                 text::printable(value) + "'";
        }
        (hand ? options.hand : options.turn) = static_cast<std::uint32_t>(number);
        if (hand) handGiven = true;
      }
      continue;
    }
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      options.help = true;
      continue;
    }
    if (!optionsEnded && arg == "--no-settings") {
      options.noSettings = true;
      continue;
    }
    if (!optionsEnded && arg == "--follow") {
      options.follow = true;
      continue;
    }
    if (!optionsEnded && arg == "--tiles") {
      if (options.tiles != nullptr) return "--tiles given twice";
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--tiles needs a folder";
      options.tiles = argv[++i];
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + text::printable(arg) + " (put -- before a LOG whose name starts with -)";
    }
    if (options.log != nullptr) return "more than one LOG given";
    options.log = argv[i];
  }
  if (options.line != 0 && (options.hand != 0 || options.turn != 0)) return "--line cannot go with --hand or --turn";
  // A turn alone is a turn of the first hand, as --render reads it.
  if (options.turn != 0 && options.hand == 0) options.hand = 1;
  return {};
}
}  // namespace

int windowCommand(int argc, char** argv) {
  if (argc < 2) return runWindow(argc, argv, WindowOptions{});
  // The viewer, with its own options in any order around LOG.
  WindowOptions options;
  if (const std::string problem = parseWindowArguments(argc, argv, options); !problem.empty()) {
    return usageError(problem);
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  return runWindow(argc, argv, options);
}
