/*
 * Writes the result of each hand in a log to a stream, as JSON or as tab-separated rows.
 * resultsCommand reads the arguments and either hands the logs to a batch or calls resultsOfLog,
 * which passes entries from the reader straight to a ResultsWriter. A writer must get begin, then
 * its entries, then end. Both writers build their text in the shared `row_` buffer and send it on
 * in pieces, so memory stays small even for a hand with very many wins.
 */
#include "cli/results_command.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/batch.h"
#include "cli/check.h"
#include "texts/big5.h"
#include "cli/format_option.h"
#include "cli/load_log.h"
#include "cli/text_fields.h"
#include "cli/text_output.h"
#include "replay/game_log.h"
#include "replay/hand_setup.h"
#include "tiles/text.h"

namespace {

using results::Entry;
using results::Win;

// Rows are made in a string and written at once: a write to the stream per field would
// cost more than the rest of a hand's reading.
template <typename T>
void putNumber(std::string& out, T value) {
  // A 64-bit integer takes at most 20 characters with its sign, so 24 are enough and the error
  // code of to_chars needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// A number, or `none` in its place.
template <typename T>
void putNumber(std::string& out, const std::optional<T>& value, std::string_view none) {
  // Only a missing value gives `none`; a zero is present and is written as 0.
  if (value) {
    putNumber(out, *value);
  } else {
    out += none;
  }
}

void putJsonText(std::string& out, const std::optional<std::string>& big5) {
  // A missing text becomes the bare word null without quotes, which keeps it apart from a text
  // that is present but empty.
  out += big5 ? jsonString(decodeBig5(*big5)) : "null";
}

template <typename T>
void putJsonFour(std::string& out, const std::optional<std::array<T, 4>>& values) {
  if (!values) {
    out += "null";
    return;
  }
  // Four values come out as [24,-8,-8,-8], with the comma before each one but the first.
  out += '[';
  for (std::size_t s = 0; s < 4; ++s) {
    if (s) out += ',';
    putNumber(out, (*values)[s]);
  }
  out += ']';
}

void putTsvText(std::string& out, const std::optional<std::string>& big5) {
  // A missing text writes nothing; the caller adds the tab, so the column remains and is empty.
  if (big5) out += tsvText(decodeBig5(*big5));
}

constexpr std::string_view kUsage = "usage: mahjong-replay --results [--format tsv|json] [--] LOG\n";

int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --results: " << message << "\n" << kUsage;
  return 2;
}

// --results in a batch: one table, or one array of {"file": FILE, "hands": [...]}.
class ResultsBatch : public batch::Mode {
 public:
  explicit ResultsBatch(bool json) : json_(json) {}
  // The format is spelled out even when it is the default, so a worker's output always has the
  // shape that joining() announces.
  std::vector<std::string> workerOptions() const override { return {"--results", "--format", json_ ? "json" : "tsv"}; }
  int runHere(const std::string& file) override { return resultsOfLog(file, json_); }
  batch::Joining joining() const override { return json_ ? batch::Joining::kArray : batch::Joining::kTable; }
  std::string_view tableHeader() const override { return kResultsTsvHeader; }
  std::string_view arrayKey() const override { return "hands"; }

 private:
  const bool json_;
};

}  // namespace

// No newline here, because each entry brings its own in front. With no entries, the opening and
// closing together give "[]".
void JsonResultsWriter::begin() { out_ << "["; }

void JsonResultsWriter::entry(const Entry& entry) {
  std::string& o = row_;
  // assign drops the previous entry's text. The separator goes before an entry, since the writer
  // cannot know whether another will follow; `any_` is never reset, so one writer makes one array.
  o.assign(any_ ? ",\n " : "\n ");
  any_ = true;
  o += "{\"hand\":";
  putNumber(o, entry.hand);
  o += ",\"wind\":";
  putJsonText(o, entry.wind);
  o += ",\"dealer\":";
  putNumber(o, entry.dealer, "null");
  o += ",\"run\":";
  putNumber(o, entry.run, "null");
  o += ",\"end\":";
  o += jsonString(results::endingName(entry.ending));
  o += ",\"wins\":[";
  for (std::size_t w = 0; w < entry.wins.size(); ++w) {
    const Win& win = entry.wins[w];
    if (w) o += ',';
    o += "{\"winner\":";
    putNumber(o, win.winner);
    // The word tells a win off a discard from a self-drawn one also when no discard
    // came before it.
    o += ",\"word\":";
    o += win.selfDrawnWord ? "\"自摸\"" : "\"胡\"";
    o += ",\"from\":";
    putNumber(o, win.from, "null");
    o += ",\"base_tai\":";
    putNumber(o, win.baseTai, "null");
    o += ",\"total_tai\":";
    putNumber(o, win.totalTai, "null");
    o += ",\"text\":";
    // The flag decides, not the text's length: a record with an empty text is written as a string,
    // and only a missing record as null.
    o += win.hasTaiRecord ? jsonString(decodeBig5(win.text)) : "null";
    o += ",\"tai\":";
    putNumber(o, win.tai, "null");
    o += ",\"summary_text\":";
    putJsonText(o, win.summaryText);
    o += ",\"line\":";
    putNumber(o, win.line);
    o += '}';
    // A hand of millions of wins is written a piece at a time.
    if (o.size() >= kFlushBytes) {
      out_.write(o.data(), static_cast<std::streamsize>(o.size()));
      // Emptying the buffer in the middle of an entry is harmless, because the commas depend on
      // `w` and `any_`, not on what the buffer holds. The write after the closing brace sends
      // whatever is left.
      o.clear();
    }
  }
  o += "],\"changes\":";
  putJsonFour(o, entry.changes);
  o += ",\"scores\":";
  putJsonFour(o, entry.scores);
  o += ",\"first_line\":";
  putNumber(o, entry.firstLine);
  o += ",\"last_line\":";
  putNumber(o, entry.lastLine);
  o += '}';
  out_.write(o.data(), static_cast<std::streamsize>(o.size()));
}

void JsonResultsWriter::end() { out_ << (any_ ? "\n]\n" : "]\n"); }

void TsvResultsWriter::begin() { out_ << kResultsTsvHeader; }

void TsvResultsWriter::entry(const Entry& entry) {
  std::string& o = row_;
  o.clear();
  // A hand without a win still gets one row; a hand with three wins gets three, each repeating the
  // hand's own columns.
  const std::size_t rows = entry.wins.empty() ? 1 : entry.wins.size();
  for (std::size_t r = 0; r < rows; ++r) {
    putNumber(o, entry.hand);
    o += '\t';
    putTsvText(o, entry.wind);
    o += '\t';
    putNumber(o, entry.dealer, "");
    o += '\t';
    putNumber(o, entry.run, "");
    o += '\t';
    o += results::endingName(entry.ending);
    o += '\t';
    if (entry.wins.empty()) {
      // Eight tabs stand for the eight columns from winner to line. The other branch also writes
      // eight, and the two must stay equal to the header or the later columns shift.
      o += "\t\t\t\t\t\t\t\t";
    } else {
      const Win& win = entry.wins[r];
      putNumber(o, win.winner);
      o += '\t';
      putNumber(o, win.from, "");
      o += '\t';
      putNumber(o, win.baseTai, "");
      o += '\t';
      putNumber(o, win.totalTai, "");
      o += '\t';
      if (win.hasTaiRecord) o += tsvText(decodeBig5(win.text));
      o += '\t';
      putNumber(o, win.tai, "");
      o += '\t';
      putTsvText(o, win.summaryText);
      o += '\t';
      putNumber(o, win.line);
      o += '\t';
    }
    for (std::size_t s = 0; s < 4; ++s) {
      if (entry.changes) putNumber(o, (*entry.changes)[s]);
      // The tab is written whether or not there is a value, so missing changes leave four empty
      // columns; the scores below work the same way.
      o += '\t';
    }
    for (std::size_t s = 0; s < 4; ++s) {
      if (entry.scores) putNumber(o, (*entry.scores)[s]);
      o += '\t';
    }
    putNumber(o, entry.firstLine);
    o += '\t';
    putNumber(o, entry.lastLine);
    o += '\n';
    // The second test sends the remainder at the last row. As there is at least one row, no entry
    // ends with text still in the buffer.
    if (o.size() >= kFlushBytes || r + 1 == rows) {
      out_.write(o.data(), static_cast<std::streamsize>(o.size()));
      o.clear();
    }
  }
}

namespace {

void writeAllThrough(ResultsWriter& writer, const std::vector<Entry>& entries) {
  // An empty list still gives a complete output: "[]" in JSON, or the header row alone in TSV.
  writer.begin();
  for (const Entry& entry : entries) writer.entry(entry);
  writer.end();
}

}  // namespace

void writeResultsJson(const std::vector<Entry>& entries, std::ostream& out) {
  JsonResultsWriter writer(out);
  writeAllThrough(writer, entries);
}

void writeResultsTsv(const std::vector<Entry>& entries, std::ostream& out) {
  TsvResultsWriter writer(out);
  writeAllThrough(writer, entries);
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
      // A lone "-" is not an option and is taken as a LOG.
      return badArguments("unknown option " + text::printable(arg));
    } else {
      logs.emplace_back(arg);
    }
  }
  if (logs.empty()) return badArguments("missing LOG");
  // The logs were only collected so far, so a mistake anywhere in the options is reported before
  // any log is opened.
  if (batch::needsBatch(logs)) {
    ResultsBatch mode(format.value_or("tsv") == "json");
    return batch::run(logs, mode);
  }
  return afterOutput(resultsOfLog(logs.front(), format.value_or("tsv") == "json"));
}

int resultsOfLog(const std::string& log, bool json) {
  GameLog game;
  // Loading comes before begin(), so a log that cannot be used leaves no stray bracket or header
  // on standard output.
  if (!loadHandsOrSay(game, log, "are no results to list")) return 1;
  JsonResultsWriter jsonWriter(std::cout);
  TsvResultsWriter tsvWriter(std::cout);
  // Making both writers costs nothing, as neither writes before begin(). The cast gives the two
  // branches the common base type that the conditional needs.
  ResultsWriter& writer = json ? static_cast<ResultsWriter&>(jsonWriter) : tsvWriter;
  writer.begin();
  // Each entry is written as it is read; once the output has failed, reading on is
  // of no use.
  results::Reader reader;
  reader.readMore(game, [&](const Entry& entry) {
    writer.entry(entry);
    return !std::cout.fail();
  });
  // After a failed write this adds nothing more. The 0 below means that the log could be read; the
  // failure remains visible in the state of std::cout.
  writer.end();
  return 0;
}
