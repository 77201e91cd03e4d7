#include "cli/results_command.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/batch.h"
#include "texts/big5.h"
#include "cli/format_option.h"
#include "cli/load_log.h"
#include "cli/text_output.h"
#include "replay/game_log.h"
#include "tiles/text.h"

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string tsvText(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

using results::Entry;
using results::Win;

template <typename T>
std::string jsonNumber(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "null";
}

std::string jsonText(const std::optional<std::string>& big5) { return big5 ? jsonString(decodeBig5(*big5)) : "null"; }

template <typename T>
std::string jsonFour(const std::optional<std::array<T, 4>>& values) {
  if (!values) return "null";
  std::string out = "[";
  for (std::size_t s = 0; s < 4; ++s) {
    if (s) out += ',';
    out += std::to_string((*values)[s]);
  }
  return out + "]";
}


template <typename T>
std::string tsvNumber(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string();
}

std::string tsvTextOf(const std::optional<std::string>& big5) { return big5 ? tsvText(decodeBig5(*big5)) : ""; }

constexpr std::string_view kUsage = "usage: mahjong-replay --results [--format tsv|json] [--] LOG\n";

int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --results: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

void writeResultsJson(const std::vector<Entry>& entries, std::ostream& out) {
  out << "[";
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const Entry& entry = entries[e];
    out << (e ? ",\n " : "\n ") << "{\"hand\":" << entry.hand << ",\"wind\":" << jsonText(entry.wind)
        << ",\"dealer\":" << jsonNumber(entry.dealer) << ",\"run\":" << jsonNumber(entry.run)
        << ",\"end\":" << jsonString(results::endingName(entry.ending)) << ",\"wins\":[";
    for (std::size_t w = 0; w < entry.wins.size(); ++w) {
      const Win& win = entry.wins[w];
      // The word tells a win off a discard from a self-drawn one also when no discard
      // came before it.
      out << (w ? "," : "") << "{\"winner\":" << win.winner
          << ",\"word\":" << (win.selfDrawnWord ? "\"自摸\"" : "\"胡\"") << ",\"from\":" << jsonNumber(win.from)
          << ",\"base_tai\":" << jsonNumber(win.baseTai) << ",\"total_tai\":" << jsonNumber(win.totalTai)
          << ",\"text\":" << (win.hasTaiRecord ? jsonString(decodeBig5(win.text)) : "null")
          << ",\"tai\":" << jsonNumber(win.tai) << ",\"summary_text\":" << jsonText(win.summaryText)
          << ",\"line\":" << win.line << "}";
    }
    out << "],\"changes\":" << jsonFour(entry.changes) << ",\"scores\":" << jsonFour(entry.scores)
        << ",\"first_line\":" << entry.firstLine << ",\"last_line\":" << entry.lastLine << "}";
  }
  out << (entries.empty() ? "]\n" : "\n]\n");
}

void writeResultsTsv(const std::vector<Entry>& entries, std::ostream& out) {
  out << kResultsTsvHeader;
  for (const Entry& entry : entries) {
    const std::size_t rows = entry.wins.empty() ? 1 : entry.wins.size();
    for (std::size_t r = 0; r < rows; ++r) {
      out << entry.hand << '\t' << tsvTextOf(entry.wind) << '\t' << tsvNumber(entry.dealer) << '\t'
          << tsvNumber(entry.run) << '\t' << results::endingName(entry.ending) << '\t';
      if (entry.wins.empty()) {
        out << "\t\t\t\t\t\t\t\t";
      } else {
        const Win& win = entry.wins[r];
        out << win.winner << '\t' << tsvNumber(win.from) << '\t' << tsvNumber(win.baseTai) << '\t'
            << tsvNumber(win.totalTai) << '\t' << (win.hasTaiRecord ? tsvText(decodeBig5(win.text)) : "") << '\t'
            << tsvNumber(win.tai) << '\t' << tsvTextOf(win.summaryText) << '\t' << win.line << '\t';
      }
      for (std::size_t s = 0; s < 4; ++s) out << (entry.changes ? std::to_string((*entry.changes)[s]) : "") << '\t';
      for (std::size_t s = 0; s < 4; ++s) out << (entry.scores ? std::to_string((*entry.scores)[s]) : "") << '\t';
      out << entry.firstLine << '\t' << entry.lastLine << '\n';
    }
  }
}

int resultsCommand(int argc, char** argv) {
  std::optional<std::string> format;
  std::vector<std::string> logs;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--format") {
      const std::string problem = takeFormat(argc, argv, i, format, {"tsv", "json"});
      if (!problem.empty()) return badArguments(problem);
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return badArguments("unknown option " + text::printable(arg));
    } else {
      logs.emplace_back(arg);
    }
  }
  if (logs.empty()) return badArguments("missing LOG");
  if (needsBatch(logs)) {
    BatchOptions options;
    options.mode = BatchMode::kResults;
    options.json = format.value_or("tsv") == "json";
    options.logs = logs;
    return runBatch(options);
  }
  return afterOutput(resultsOfLog(logs.front(), format.value_or("tsv") == "json"));
}

int resultsOfLog(const std::string& log, bool json) {
  GameLog game;
  if (!loadLogOrSay(game, log)) return 1;
  const std::vector<Entry> entries = results::readResults(game);
  if (json) {
    writeResultsJson(entries, std::cout);
  } else {
    writeResultsTsv(entries, std::cout);
  }
  return 0;
}
