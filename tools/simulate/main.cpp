// simulate: plays games of 16-tile mahjong between computer players and writes their
// logs, for the viewer's samples, tests and load tests.
//
//   simulate [--seed N] [--winds N] [--hands N] [--games N] [--out FILE] [--stats]
//
// --winds: wind rounds a game plays, 1 to 4 (4, east to north, by default); --hands: stop
// a game after that many hands; --games: that many games in one log, from seeds N, N+1, ...
// (a large log for load tests); --stats: what each game held, on standard error.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/simulate/game.h"

namespace {

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "simulate: " << problem << "\n"
            << "usage: simulate [--seed N] [--winds 1-4] [--hands N] [--games N] [--out FILE] [--stats]\n";
  std::exit(2);
}

// A whole decimal number in [low, high], or a usage message naming the option.
unsigned long long number(const char* option, const char* text, unsigned long long low, unsigned long long high) {
  if (text == nullptr) usage(std::string(option) + " needs a number");
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < low || value > high)
    usage(std::string(option) + ": not a number from " + std::to_string(low) + " to " + std::to_string(high) +
          ": " + text);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  simulate::GameOptions options;
  unsigned long long games = 1;
  std::string outPath;
  bool stats = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--seed") {
      options.seed = number("--seed", value, 0, UINT64_MAX), ++i;
    } else if (arg == "--winds") {
      options.windRounds = static_cast<int>(number("--winds", value, 1, 4)), ++i;
    } else if (arg == "--hands") {
      options.maxHands = static_cast<int>(number("--hands", value, 1, 1000)), ++i;
    } else if (arg == "--games") {
      games = number("--games", value, 1, 1000000), ++i;
    } else if (arg == "--out") {
      if (value == nullptr) usage("--out needs a file name");
      outPath = value, ++i;
    } else if (arg == "--stats") {
      stats = true;
    } else if (arg == "--help" || arg == "-h") {
      usage("plays mahjong games and writes their logs");
    } else {
      usage("unknown argument: " + std::string(arg));
    }
  }

  std::ofstream file;
  if (!outPath.empty()) {
    file.open(outPath, std::ios::binary);
    if (!file) {
      std::cerr << "simulate: cannot write " << outPath << ": " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  std::ostream& out = outPath.empty() ? std::cout : file;
  const std::uint64_t firstSeed = options.seed;
  for (unsigned long long g = 0; g < games; ++g) {
    options.seed = firstSeed + g;
    simulate::GameStats held;
    out << simulate::playGame(options, &held);
    if (stats) {
      std::cerr << "seed " << options.seed << " hands " << held.hands << " drawn " << held.drawnHands
                << " double-wins " << held.doubleWins << " words";
      for (int count : held.words) std::cerr << ' ' << count;
      std::cerr << "\n";
    }
  }
  out.flush();
  if (!out) {
    std::cerr << "simulate: writing the log failed\n";
    return 1;
  }
  return 0;
}
