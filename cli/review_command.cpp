/*
 * Scores the discards of a log and writes the result as text, JSON or TSV. reviewCommand parses
 * the arguments, then goes through ReviewBatch when batch::needsBatch asks for it, or straight to
 * reviewOfLog and reviewOne for a single log. reviewOne works in rounds: it copies hands into
 * chunks on the calling thread, lets workers review them, and joins the workers before Gathered
 * takes the chunks in log order. Each worker has its own Reviewer and fills only the chunks it
 * claimed, so the atomic index is the one thing they all modify. JSON and TSV go out round by
 * round, while text mode holds its losses until they can be sorted.
 */
#include "cli/review_command.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/format_option.h"
#include "cli/load_log.h"
#include "cli/parallel_plan.h"
#include "cli/text_fields.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "review/at_position.h"
#include "tiles/text.h"
#include "tiles/tiles.h"

using review::Decision;
using review::kindList;
using review::Loss;
using review::Option;
using review::SeatTotals;

namespace {

// The kind must be a valid index into kCodes, as nothing is checked here; meldsText tests its
// kinds before it calls this.
std::string_view code(int kind) { return tiles::kCodes[static_cast<std::size_t>(kind)]; }

// The kinds of a set, in catalogue order, as JSON strings or joined by `separator`.

std::string countsList(const review::Counts& counts, bool json, std::string_view separator) {
  std::string out;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    // A kind held n times is written n times, so a pair shows up as two equal codes and a count of
    // zero writes nothing.
    for (int n = 0; n < counts[k]; ++n) {
      if (!out.empty()) out += separator;
      if (json) out += '"';
      out += code(static_cast<int>(k));
      if (json) out += '"';
    }
  }
  return out;
}

// JSON gives one array per meld, without the outer brackets, which reviewJson adds; the plain form
// puts spaces within a meld and "|" between melds, as in "a b c|d d d".
std::string meldsText(const Decision& d, bool json) {
  std::string out;
  for (std::size_t m = 0; m < d.melds.size(); ++m) {
    if (m > 0) out += json ? "," : "|";
    if (json) out += '[';
    for (std::size_t i = 0; i < d.melds[m].size(); ++i) {
      if (i > 0) out += json ? "," : " ";
      const int k = d.melds[m][i];
      // A kind outside the catalogue becomes "?", so that the table of codes is not read out of
      // its bounds.
      const std::string_view c = k >= 0 && static_cast<std::size_t>(k) < tiles::kTileCount ? code(k) : "?";
      if (json) out += '"';
      out += c;
      if (json) out += '"';
    }
    if (json) out += ']';
  }
  return out;
}

std::string percent(std::uint64_t part, std::uint64_t whole) {
  // With nothing to divide by there is no share to show, so a seat without readable decisions gets
  // "-"; 2 of 3 gives "66.7%".
  if (whole == 0) return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return buffer;
}

std::string seatJson(int seat, const SeatTotals& t) {
  return "{\"seat\":" + std::to_string(seat) + ",\"decisions\":" + std::to_string(t.decisions) +
         ",\"unreadable\":" + std::to_string(t.unreadable) + ",\"agreed\":" + std::to_string(t.agreed) +
         ",\"shanten_losses\":" + std::to_string(t.shantenLosses) +
         ",\"acceptance_losses\":" + std::to_string(t.acceptanceLosses) + ",\"declined\":" + std::to_string(t.declined) +
         ",\"accepted_lost\":" + std::to_string(t.acceptedLost) + "}";
}

std::string seatLine(std::string_view file, int seat, const SeatTotals& t) {
  // Agreement is measured against readable decisions only: 10 decisions with 2 unreadable and 6
  // agreed read "agreed 6 of 8 (75.0%)". The subtraction is unsigned, so unreadable must not
  // exceed decisions.
  const std::uint64_t readable = t.decisions - t.unreadable;
  return std::string(file) + ": p" + std::to_string(seat) + ": " + std::to_string(t.decisions) + " decisions, " +
         std::to_string(t.unreadable) + " unreadable, agreed " + std::to_string(t.agreed) + " of " +
         std::to_string(readable) + " (" + percent(t.agreed, readable) + "), " + std::to_string(t.shantenLosses) +
         " shanten losses, " + std::to_string(t.acceptanceLosses) + " acceptance losses (" +
         std::to_string(t.acceptedLost) + " tiles), " + std::to_string(t.declined) + " declined wins\n";
}


// Builds one row with the 17 columns of kReviewTsvHeader; a column added or moved there must be
// changed in both returns here.
std::string tsvRow(const Decision& d) {
  std::string out = std::to_string(d.hand) + '\t' + std::to_string(d.turn) + '\t' + std::to_string(d.line) + '\t' +
                    std::to_string(d.seat) + '\t' + (d.ready ? "1" : "0") + '\t';
  // An unscored decision has no chosen option to read, so the row ends early: five filled columns,
  // eleven empty ones, then the reason, escaped so that it cannot break the row.
  if (!d.scored()) return out + "\t\t\t\t\t\t\t\t\t\t\t" + tsvText(d.unreadable) + '\n';
  const Option& mine = d.chosen();
  int bestAccepted = 0;
  for (const Option& o : d.options) {
    // The best set holds one bit per kind, so shifting it right by the option's kind brings that
    // kind's bit to the bottom.
    if (d.best >> o.kind & 1) bestAccepted = o.accepted;
  }
  // The tab just before the line end leaves the last column, the unreadable reason, empty for a
  // scored decision.
  out += countsList(d.tiles, false, " ") + '\t' + meldsText(d, false) + '\t' + std::string(code(d.discard)) + '\t' +
         std::to_string(d.shanten) + '\t' + std::to_string(mine.shanten) + '\t' + std::to_string(mine.accepted) + '\t' +
         kindList(d.best, false, " ") + '\t' + std::to_string(bestAccepted) + '\t' +
         std::string(review::lossName(d.loss)) + '\t' + std::to_string(d.shantenLost) + '\t' +
         std::to_string(d.acceptedLost) + "\t\n";
  return out;
}

// A loss as the text mode lists it, kept small until the list is written: what its line
// says and what it is sorted by.
struct LossEntry {
  // True when the loss is kDeclined; lossText then adds that the hand was complete.
  bool declined = false;
  int shantenLost = 0;
  int acceptedLost = 0;
  std::uint64_t line = 0;
  int seat = 0;
  int discard = 0;
  int shanten = 0;   // the discard's
  int accepted = 0;
  // One bit per kind, so several equally good discards fit in one entry; the two fields below come
  // from the first option found in this set.
  review::KindSet best = 0;
  int bestShanten = 0;
  int bestAccepted = 0;
};

// Copies what a loss line needs, so that the whole Decision with its options need not be kept
// until the sort. The decision must be scored, and its best set must name at least one of its
// options, because the pointer found below is dereferenced.
LossEntry lossEntry(const Decision& d) {
  const Option& mine = d.chosen();
  const Option* best = nullptr;
  for (const Option& o : d.options) {
    if (d.best >> o.kind & 1) {
      best = &o;
      break;
    }
  }
  // The values are given by position and must follow the order of LossEntry's fields; several
  // neighbours are all int, so a swap would still compile.
  return {d.loss == Loss::kDeclined, d.shantenLost, d.acceptedLost, d.line,     d.seat,       d.discard,
          mine.shanten,              mine.accepted, d.best,         best->shanten, best->accepted};
}

std::string lossText(std::string_view file, const LossEntry& l) {
  std::string out = std::string(file) + ':' + std::to_string(l.line) + ": p" + std::to_string(l.seat) + " discarded " +
                    std::string(code(l.discard)) + " (shanten " + std::to_string(l.shanten) + ", " +
                    std::to_string(l.accepted) + " tiles); best " + kindList(l.best, false, " ") + " (shanten " +
                    std::to_string(l.bestShanten) + ", " + std::to_string(l.bestAccepted) + " tiles)";
  if (l.declined) out += "; the hand was complete";
  return out;
}

constexpr std::string_view kUsage = "usage: mahjong-replay --review [--seat S] [--format text|json|tsv] [--] LOG|DIR...\n";

// Writes to standard error, which keeps standard output free for results, and returns the exit
// status for bad arguments.
int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --review: " << message << "\n" << kUsage;
  return 2;
}

enum class Format { kText, kJson, kTsv };

// --review in a batch: one table, one array of the files' objects, or the files' texts
// one after another.
class ReviewBatch : public batch::Mode {
 public:
  ReviewBatch(std::string format, int seat) : format_(std::move(format)), seat_(seat) {}
  // A worker gets the same format and seat as this run; --seat is left out for a negative seat,
  // which stands for all seats and which the option's parser would refuse.
  std::vector<std::string> workerOptions() const override {
    std::vector<std::string> options = {"--review", "--format", format_};
    if (seat_ >= 0) {
      options.emplace_back("--seat");
      options.push_back(std::to_string(seat_));
    }
    return options;
  }
  // The file is reviewed on a single thread here.
  int runHere(const std::string& file) override { return reviewOfLog(file, seat_, format_, 1); }
  // The way outputs are joined follows from their shape: JSON objects become array elements, TSV
  // outputs share one header, and texts follow one another.
  batch::Joining joining() const override {
    if (format_ == "json") return batch::Joining::kArray;
    return format_ == "tsv" ? batch::Joining::kTable : batch::Joining::kLines;
  }
  // A text cut short would lose its totals.
  bool onlyWhenWell() const override { return true; }
  std::string_view tableHeader() const override { return kReviewTsvHeader; }

 private:
  const std::string format_;
  const int seat_;
};

// A run of hands, copied out of the log for a worker thread, and what it made of them.
struct Chunk {
  std::vector<std::uint32_t> hands;  // counted from 1
  std::vector<std::string> texts;    // each hand's lines, one string
  std::vector<std::vector<review::HandLine>> lines;
  // The sum over the hands taken so far; reviewOne starts another chunk once it reaches
  // kLinesPerChunk.
  std::size_t lineCount = 0;
  std::string out;  // JSON (each decision after ",\n") or TSV rows
  std::array<SeatTotals, 4> totals{};
  std::vector<LossEntry> losses;
};

// Adds a decision to what a chunk made.
void addDecision(Chunk& chunk, const Decision& d, int seat, Format format) {
  // The seat filter comes before the totals, so a skipped seat adds neither to the counts nor to
  // the output.
  if (seat >= 0 && d.seat != seat) return;
  // The decision's seat is used as an index unchecked and must be 0 to 3.
  chunk.totals[static_cast<std::size_t>(d.seat)].add(d);
  switch (format) {
    case Format::kJson:
      chunk.out += ",\n";
      chunk.out += reviewJson(d);
      break;
    case Format::kTsv:
      chunk.out += tsvRow(d);
      break;
    case Format::kText:
      // Agreed and unreadable decisions count in the totals but leave no entry, so text mode's
      // memory grows with the losses and not with the decisions.
      if (d.scored() && d.loss != Loss::kNone) chunk.losses.push_back(lossEntry(d));
      break;
  }
}

// Runs on a worker thread or on the calling one. It touches only the given reviewer and chunk, so
// no lock is needed as long as no two threads are given the same one.
void reviewChunk(review::Reviewer& reviewer, Chunk& chunk, int seat, Format format) {
  for (std::size_t i = 0; i < chunk.hands.size(); ++i) {
    reviewer.reviewHand(chunk.hands[i], chunk.lines[i], [&](const Decision& d) { addDecision(chunk, d, seat, format); });
  }
  // The copied text is dropped as soon as it is reviewed, so that it is not held until the round
  // ends. Both lists go together, since the lines are views into the texts.
  chunk.texts.clear();
  chunk.lines.clear();
}

// The lines of hand `h` of the log.
std::size_t handLineCount(const GameLog& log, std::uint32_t h) {
  std::size_t n = 0;
  // The walk goes from one filled turn to the next, passing over empty ones, and stops when the
  // next index reaches the number of turn groups.
  for (std::uint32_t t = log.nextFilledTurn(h, 0); t < log.turnGroupCount(h); t = log.nextFilledTurn(h, t + 1)) {
    n += log.lineCount(h, t);
  }
  return n;
}

// Copies hand `h` of the log into the chunk: the log is read by one thread only.
void takeHand(const GameLog& log, std::uint32_t h, Chunk& chunk) {
  // These lines still view the log's own text; they stay valid for the copying below and are
  // pointed at the copy later by pointLines.
  std::vector<review::HandLine> lines = review::handLines(log, h);
  std::string text;
  for (const review::HandLine& l : lines) text += l.text;
  chunk.lineCount += lines.size();
  chunk.texts.push_back(std::move(text));
  // The log counts hands from 0 and the chunk from 1, so index 0 is stored as hand 1.
  chunk.hands.push_back(h + 1);
  chunk.lines.push_back(std::move(lines));
}

// The chunk's lines point into its texts, which moved: point them again.
void pointLines(Chunk& chunk) {
  // Call this once the chunk has all its hands: a growing vector moves its strings, and a short
  // string keeps its characters inside the object, so earlier views would dangle.
  for (std::size_t i = 0; i < chunk.lines.size(); ++i) {
    std::size_t at = 0;
    for (review::HandLine& l : chunk.lines[i]) {
      // Only the old view's length is used, never its characters. The lines were joined without
      // separators, so lengths 5 and 7 give the ranges starting at 0 and at 5.
      l.text = std::string_view(chunk.texts[i]).substr(at, l.text.size());
      at += l.text.size();
    }
  }
}

// What the chunks made, in log order: totals, losses, and output written as it comes.
struct Gathered {
  Format format = Format::kText;
  std::array<SeatTotals, 4> totals{};
  std::vector<LossEntry> losses;
  bool first = true;  // no decision written yet

  // Call in log order and from one thread, as it writes to standard output. It empties the chunk's
  // results, so the same chunk can be filled and taken again without counting anything twice.
  void take(Chunk& c) {
    for (std::size_t s = 0; s < 4; ++s) {
      totals[s].add(c.totals[s]);
      c.totals[s] = SeatTotals{};
    }
    // Chunks without decisions leave the flag set, so the comma is dropped from the first decision
    // really written, whichever chunk holds it.
    if (format == Format::kJson && first && !c.out.empty()) {
      std::cout << std::string_view(c.out).substr(1);  // the first decision comes after "[" and a line end only
      first = false;
    } else {
      std::cout << c.out;
    }
    c.out.clear();
    losses.insert(losses.end(), c.losses.begin(), c.losses.end());
    c.losses.clear();
  }
};

// Reviews one log; its output to standard output. Past a few megabytes, in `threads`
// worker threads, each a run of hands at a time; the output is the same. A hand of
// very many lines is read from the log on this thread, its output written as it comes,
// so that neither its lines nor its output are held.
int reviewOne(const std::string& path, int seat, Format format, unsigned threads) {
  GameLog log;
  // Loading comes before any output, so a log that cannot be used leaves no half-written JSON
  // object or lone table header.
  if (!loadLogOrSay(log, path)) return 1;
  const std::string shownPath = text::printable(path);
  threads = std::max(1u, threads);
  std::vector<std::unique_ptr<review::Reviewer>> reviewers;
  // One reviewer per thread is made up front and reused over all rounds, so no two workers share
  // one.
  for (unsigned t = 0; t < threads; ++t) reviewers.push_back(std::make_unique<review::Reviewer>());
  std::string out;
  if (format == Format::kJson) out = "{\"file\":" + jsonString(validUtf8(path)) + ",\"decisions\":[";
  if (format == Format::kTsv) out = kReviewTsvHeader;
  std::cout << out;
  out.clear();
  Gathered gathered;
  gathered.format = format;
  // Enough lines per chunk and chunks per round to keep the threads busy (starting them
  // costs more than a short hand's review), little enough output held at once.
  constexpr std::size_t kLinesPerChunk = 1024;
  constexpr std::size_t kBigHand = 65536;  // lines
  constexpr std::size_t kOutputHeld = std::size_t{1} << 20;
  // Four threads, for instance, get up to eight chunks a round, so a thread that finishes early
  // finds another to claim.
  const std::size_t chunksPerRound = std::size_t{threads} * 2;
  for (std::uint32_t h = 0; h < log.handCount();) {
    std::vector<Chunk> chunks;
    chunks.reserve(chunksPerRound);
    bool big = false;
    while (h < log.handCount()) {
      const std::size_t lines = handLineCount(log, h);
      if (lines > kBigHand) {
        // A big hand is taken alone. If chunks are already waiting, they are reviewed and written
        // first, and the next round meets this same hand with no chunks before it, which keeps the
        // log order.
        big = chunks.empty();
        break;
      }
      // A chunk is closed only after it has reached the limit, so hands are never split: with
      // hands of 600 lines, two make a chunk of 1200 and the third opens a new one.
      if (chunks.empty() || chunks.back().lineCount >= kLinesPerChunk) {
        // The round is full; the hand has not been taken yet, so the next round starts with it.
        if (chunks.size() == chunksPerRound) break;
        chunks.emplace_back();
      }
      takeHand(log, h++, chunks.back());
    }
    for (Chunk& c : chunks) pointLines(c);
    if (big) {
      Chunk c;
      reviewers[0]->reviewHand(log, h++, [&](const Decision& d) {
        addDecision(c, d, seat, format);
        // Taking the chunk in the middle of the hand keeps about a mebibyte of output at most,
        // plus one decision. In text mode the output stays empty, so the losses wait for the take
        // after the hand.
        if (c.out.size() >= kOutputHeld) gathered.take(c);
      });
      gathered.take(c);
      continue;
    }
    if (threads == 1) {
      for (Chunk& c : chunks) reviewChunk(*reviewers[0], c, seat, format);
    } else {
      std::atomic<std::size_t> next{0};
      std::vector<std::thread> workers;
      // No more threads are started than there are chunks to claim.
      for (unsigned t = 0; t < threads && t < chunks.size(); ++t) {
        // The thread number is captured by value because the loop changes it; everything else is
        // captured by reference, which holds because the workers are joined before this block
        // ends.
        workers.emplace_back([&, t] {
          // Each fetch of the counter hands out an index once, so no chunk is reviewed twice,
          // whatever the order in which threads finish.
          for (std::size_t i = next++; i < chunks.size(); i = next++) reviewChunk(*reviewers[t], chunks[i], seat, format);
        });
      }
      for (std::thread& w : workers) w.join();
    }
    // Chunks may have been finished in any order; taking them by index restores the order of the
    // log.
    for (Chunk& c : chunks) gathered.take(c);
  }
  const std::array<SeatTotals, 4>& totals = gathered.totals;
  const bool first = gathered.first;
  std::vector<LossEntry>& allLosses = gathered.losses;
  if (format == Format::kJson) {
    // An empty decisions array closes on the same line, otherwise the bracket goes on a line of
    // its own.
    out += first ? "],\"seats\":[" : "\n],\"seats\":[";
    bool firstSeat = true;
    for (int s = 0; s < 4; ++s) {
      if (seat >= 0 && s != seat) continue;
      out += firstSeat ? "\n" : ",\n";
      out += seatJson(s, totals[static_cast<std::size_t>(s)]);
      firstSeat = false;
    }
    out += "\n]}\n";
  } else if (format == Format::kText) {
    for (int s = 0; s < 4; ++s) {
      if (seat < 0 || s == seat) out += seatLine(shownPath, s, totals[static_cast<std::size_t>(s)]);
    }
    // A stable sort leaves losses of equal cost in log order, so the list does not depend on the
    // number of threads.
    std::stable_sort(allLosses.begin(), allLosses.end(), review::costlier<LossEntry>);
    for (const LossEntry& l : allLosses) {
      out += lossText(shownPath, l);
      out += '\n';
      if (out.size() >= kOutputHeld) {
        std::cout << out;
        out.clear();
      }
    }
  }
  // Output that cannot all be written is the caller's to report (afterOutput).
  std::cout << out << std::flush;
  return 0;
}

}  // namespace

int reviewOfLog(const std::string& log, int seat, std::string_view format, unsigned threads) {
  // Any name other than "json" and "tsv" means text; the command line has already refused unknown
  // names.
  const Format f = format == "json" ? Format::kJson : format == "tsv" ? Format::kTsv : Format::kText;
  return reviewOne(log, seat, f, threads);
}

std::string reviewJson(const Decision& d) {
  std::string out = "{\"hand\":" + std::to_string(d.hand) + ",\"turn\":" + std::to_string(d.turn) +
                    ",\"line\":" + std::to_string(d.line) + ",\"seat\":" + std::to_string(d.seat);
  // An unscored decision ends here with its reason and has none of the tile, option or loss keys;
  // readers can tell the two shapes apart by "unreadable".
  if (!d.scored()) {
    return out + ",\"ready\":" + (d.ready ? "true" : "false") + ",\"unreadable\":" + jsonString(d.unreadable) + "}";
  }
  out += ",\"hand_tiles\":[" + countsList(d.tiles, true, ",") + "],\"melds\":[" + meldsText(d, true) +
         "],\"discard\":\"" + std::string(code(d.discard)) + "\",\"unseen\":[";
  // One number per kind in catalogue order, zeros included, so that the position tells the kind.
  for (std::size_t k = 0; k < d.unseen.size(); ++k) {
    if (k) out += ',';
    out += std::to_string(d.unseen[k]);
  }
  out += "],\"shanten\":" + std::to_string(d.shanten) + ",\"options\":[";
  for (std::size_t i = 0; i < d.options.size(); ++i) {
    const Option& o = d.options[i];
    out += (i ? ",{\"discard\":\"" : "{\"discard\":\"") + std::string(code(o.kind)) +
           "\",\"shanten\":" + std::to_string(o.shanten) + ",\"accepts\":[" + kindList(o.accepts, true, ",") +
           "],\"accepted\":" + std::to_string(o.accepted) + "}";
  }
  out += "],\"best\":[" + kindList(d.best, true, ",") + "],\"loss\":\"" + std::string(review::lossName(d.loss)) +
         "\",\"shanten_lost\":" + std::to_string(d.shantenLost) + ",\"accepted_lost\":" + std::to_string(d.acceptedLost) +
         ",\"ready\":" + (d.ready ? "true" : "false") + "}";
  return out;
}

// Goes through the same entry as text mode, so both give the same wording; the decision must be
// scored and have a best option.
std::string lossLine(std::string_view file, const Decision& d) { return lossText(file, lossEntry(d)); }


int reviewCommand(int argc, char** argv) {
  std::optional<std::string> format;
  std::optional<int> seat;
  std::optional<unsigned> jobs;
  std::vector<std::string> logs;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--format") {
      const std::string problem = takeFormat(argc, argv, i, format, {"text", "json", "tsv"});
      if (!problem.empty()) return badArguments(problem);
    } else if (!optionsEnded && arg == "--seat") {
      // The optional tells a seat not given from seat 0, which is a valid choice.
      if (seat) return badArguments("--seat given twice");
      if (i + 1 >= argc) return badArguments("--seat needs a seat number 0 to 3");
      const std::string_view value = argv[++i];
      // Exactly one digit is accepted, so "03" and "4" are both refused and the subtraction below
      // gives 0 to 3.
      if (value.size() != 1 || value[0] < '0' || value[0] > '3') {
        return badArguments("--seat needs a seat number 0 to 3, not '" + text::printable(value) + "'");
      }
      seat = value[0] - '0';
    } else if (!optionsEnded && arg == "--jobs") {
      unsigned n = 0;
      // A repeated option, a missing value and a bad number share one message; the order of the
      // tests keeps argv from being read past its end.
      if (jobs || i + 1 >= argc || !parallel::parseJobs(argv[i + 1], n)) {
        return badArguments("--jobs takes a number of threads from 1 to " + std::to_string(parallel::kMaxJobs));
      }
      jobs = n;
      // Steps over the value, which would otherwise be taken for a log.
      ++i;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to reach this and is kept as a log name.
      return badArguments("unknown option " + text::printable(arg) + " (put -- before a LOG whose name starts with -)");
    } else {
      logs.emplace_back(arg);
    }
  }
  if (logs.empty()) return badArguments("missing LOG");
  const std::string formatName = format.value_or("text");
  if (batch::needsBatch(logs)) {
    ReviewBatch mode(formatName, seat.value_or(-1));
    return batch::run(logs, mode);
  }
  // A single log gets the threads asked for, or a number chosen for that log when none was given.
  return reviewOfLog(logs.front(), seat.value_or(-1), formatName, jobs.value_or(parallel::automaticJobs(logs.front())));
}
