#pragma once
// The --results mode: every hand's result as JSON or as tab-separated rows, in UTF-8.
//
//   mahjong-replay --results [--format tsv|json] [--] LOG

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "results/results.h"

// Results written as they are read: the opening, then each entry, then the closing,
// so that no entry need be kept.
class ResultsWriter {
 public:
  virtual ~ResultsWriter() = default;
  virtual void begin() = 0;
  virtual void entry(const results::Entry& entry) = 0;
  virtual void end() = 0;

 protected:
  // A hand's text is handed to the stream a piece of about this size at a time.
  static constexpr std::size_t kFlushBytes = 64 << 10;
  std::string row_;
};

// One JSON array, one object per entry; texts decoded from Big5.
class JsonResultsWriter : public ResultsWriter {
 public:
  explicit JsonResultsWriter(std::ostream& out) : out_(out) {}
  void begin() override;
  void entry(const results::Entry& entry) override;
  void end() override;

 private:
  std::ostream& out_;
  bool any_ = false;
};

// The header row of the TSV results.
inline constexpr std::string_view kResultsTsvHeader =
    "hand\twind\tdealer\trun\tend\twinner\tfrom\tbase_tai\ttotal_tai\ttext\ttai\tsummary_text\tline"
    "\tchange0\tchange1\tchange2\tchange3\tscore0\tscore1\tscore2\tscore3\tfirst_line\tlast_line\n";

// A header row, then one row per win (a hand without a win, one row).
class TsvResultsWriter : public ResultsWriter {
 public:
  explicit TsvResultsWriter(std::ostream& out) : out_(out) {}
  void begin() override;
  void entry(const results::Entry& entry) override;
  void end() override {}

 private:
  std::ostream& out_;
};

// All the entries through a writer of that shape.
void writeResultsJson(const std::vector<results::Entry>& entries, std::ostream& out);
void writeResultsTsv(const std::vector<results::Entry>& entries, std::ostream& out);

// The results of one log on std::cout (JSON when `json`, else TSV), written as its hands
// are read; or, on std::cerr, the reason it cannot be read or that it holds no hand: 0,
// or 1.
int resultsOfLog(const std::string& log, bool json);

// argv[1] is "--results". Returns the exit status: 0, 2 for bad arguments, 1 when the
// log cannot be used.
int resultsCommand(int argc, char** argv);
