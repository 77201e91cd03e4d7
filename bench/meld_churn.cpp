// meld_churn: writes simulated games the way a program with a bug in its meld lists
// would, for measuring the replay on them. Every action record's chow, pong, kong and
// concealed-kong lists differ from those of the seat's record before: the melds the seat
// holds are listed in an order that turns with every record, one of the four lists also
// holds a stale entry that moves on at every record (a meld the seat never made, which
// the replay adds), and every other record ends each list in a space. All else is the
// simulator's log, byte for byte. The same options always give the same bytes.
//
//   meld_churn [--seed N] [--games N] [--out FILE]

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/simulate/game.h"

namespace {

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "meld_churn: " << problem << "\n"
            << "usage: meld_churn [--seed N] [--games N] [--out FILE]\n";
  std::exit(2);
}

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

std::vector<std::string_view> split(std::string_view text, char delimiter) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == delimiter) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// Rewrites the four meld lists of an action record; `count` is how many records the
// seat had before this one.
void churn(const std::vector<std::string_view>& fields, std::uint64_t count, std::string& out) {
  // A stale entry in list count % 4: a chow code of suits A to C, or a tile index of the
  // suits, dragons and winds.
  const std::size_t staleList = count % 4;
  const std::uint64_t stale = staleList == 0 ? count % 63 : (count + 7 * staleList) % 34;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    if (i < 5 || i > 8) {
      out += fields[i];
      continue;
    }
    std::vector<std::string_view> entries;
    for (std::string_view entry : split(fields[i], ' ')) {
      if (!entry.empty()) entries.push_back(entry);
    }
    const std::size_t turn = entries.empty() ? 0 : count % entries.size();
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (k > 0) out += ' ';
      out += entries[(k + turn) % entries.size()];
    }
    if (i - 5 == staleList) {
      if (!entries.empty()) out += ' ';
      out += std::to_string(stale);
    }
    if (count % 2 == 1) out += ' ';
  }
}

}  // namespace

int main(int argc, char** argv) {
  simulate::GameOptions options;
  unsigned long long games = 1;
  std::string outPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--seed") {
      options.seed = number("--seed", value, 0, UINT64_MAX), ++i;
    } else if (arg == "--games") {
      games = number("--games", value, 1, 1000000), ++i;
    } else if (arg == "--out") {
      if (value == nullptr) usage("--out needs a file name");
      outPath = value, ++i;
    } else if (arg == "--help" || arg == "-h") {
      usage("writes simulated games whose meld lists change at every record");
    } else {
      usage("unknown argument: " + std::string(arg));
    }
  }

  std::ofstream file;
  if (!outPath.empty()) {
    file.open(outPath, std::ios::binary);
    if (!file) {
      std::cerr << "meld_churn: cannot write " << outPath << ": " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  std::ostream& out = outPath.empty() ? std::cout : file;
  std::array<std::uint64_t, 4> records{};  // action records written per seat
  const std::uint64_t firstSeed = options.seed;
  std::string written;
  for (unsigned long long g = 0; g < games; ++g) {
    options.seed = firstSeed + g;
    const std::string game = simulate::playGame(options);
    written.clear();
    std::size_t start = 0;
    while (start < game.size()) {
      std::size_t end = game.find('\n', start);
      end = end == std::string::npos ? game.size() : end + 1;
      std::string_view line(game.data() + start, end - start);
      start = end;
      std::size_t body = line.size();
      while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
      const std::string_view ending = line.substr(body);
      line = line.substr(0, body);
      const std::vector<std::string_view> fields = split(line, ',');
      // An action record: a turn number, a seat 0 to 3 and ten fields.
      const bool action = fields.size() == 10 && !fields[0].empty() && fields[0][0] >= '0' && fields[0][0] <= '9' &&
                          fields[1].size() == 1 && fields[1][0] >= '0' && fields[1][0] <= '3';
      if (action) {
        const std::size_t seat = static_cast<std::size_t>(fields[1][0] - '0');
        churn(fields, records[seat]++, written);
      } else {
        written += line;
      }
      written += ending;
    }
    out << written;
  }
  out.flush();
  if (!out) {
    std::cerr << "meld_churn: writing the log failed\n";
    return 1;
  }
  return 0;
}
