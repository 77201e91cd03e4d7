#pragma once
// The results of a game, read from its log as loaded (not from playback): one entry per
// hand, plus one for lines cut off after the last end line. Plain C++, no drawing: the
// window's hand list, banner, standings and chart and the headless --results read it.
// Texts are the log's Big5 bytes, never decoded here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameLog;

namespace results {

enum class Ending { kWin, kSelfDrawn, kDoubleWin, kDrawn, kUnknown, kNone };

// "win", "self-drawn", "double win", "drawn", "unknown" or "none".
std::string_view endingName(Ending ending);

// One win record of a hand, with the tai record that belongs to it (the i-th tai record of
// a hand belongs to its i-th win record).
struct Win {
  std::int32_t winner = -1;
  bool selfDrawnWord = false;  // the record's word: 自摸 when true, else 胡
  // The seat of the latest discard or added kong before the win; none when self-drawn.
  std::optional<std::int32_t> from;
  std::uint64_t line = 0;  // the win record's 1-based line
  bool hasTaiRecord = false;
  std::optional<std::int32_t> baseTai;
  std::optional<std::int32_t> totalTai;
  std::string text;  // the scoring text as the log gives it
  // What the summary line shows for it: none when it prints no line (a tai number that
  // cannot be read, or no tai record).
  std::optional<std::int64_t> tai;
  std::optional<std::string> summaryText;
};

// The wins of a hand, read as a sequence of Win values. Kept packed (24 bytes a win and
// its scoring text's bytes), since a hostile hand can hold millions of win records; each
// Win is made when it is read.
class Wins {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Win;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Win;
    Iterator(const Wins* wins, std::size_t index) : wins_(wins), index_(index) {}
    Win operator*() const { return (*wins_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    const Wins* wins_;
    std::size_t index_;
  };

  Wins() = default;
  Wins(const Wins& other);
  Wins& operator=(const Wins& other);
  Wins(Wins&&) noexcept = default;
  Wins& operator=(Wins&&) noexcept = default;

  std::size_t size() const { return packed_ ? packed_->size() : 0; }
  bool empty() const { return size() == 0; }
  Win operator[](std::size_t i) const;
  Win at(std::size_t i) const;  // throws std::out_of_range past the end
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // Filled in by the reader, in order: the win records, then the tai records for the
  // first of them (win 0's first), then the hand's dealer run count.
  void addWin(std::int32_t winner, bool selfDrawnWord, std::optional<std::int32_t> from, std::uint64_t line);
  void setTaiRecord(std::size_t i, std::optional<std::int32_t> baseTai, std::optional<std::int32_t> totalTai,
                    std::string_view text, bool complete);
  void setRunCount(std::int32_t run) { run_ = run; }

 private:
  struct Packed {
    std::uint64_t line;
    std::int32_t baseTai;
    std::int32_t totalTai;
    std::uint32_t textEnd;  // in texts_; the text begins where the win before ends its own
    std::int8_t winner;
    std::int8_t from;       // -1: none
    std::uint8_t flags;
  };
  // Made at the first win: most hands have none, and an empty deque still allocates.
  std::unique_ptr<std::deque<Packed>> packed_;
  std::string texts_;
  std::int32_t run_ = 0;
};

struct Entry {
  std::uint32_t hand = 0;  // counted from 1
  bool cutOff = false;     // lines after the last end line: not a hand that can be jumped to
  // The first hand of a game: the log's first hand, and every later one whose header
  // reads 東風東 with a run count of 0 (a log may hold several games, scores restarting).
  bool gameStart = false;
  std::optional<std::string> wind;     // none without a header
  std::optional<std::int32_t> dealer;  // none without a header or when it is not a number
  std::optional<std::int32_t> run;     // none without a header; 0 when it is not a number
  Ending ending = Ending::kNone;
  Wins wins;
  std::array<bool, 4> ready{};  // by seat number: the seat made a 聽 record in the hand
  std::optional<std::array<std::int32_t, 4>> scores;  // by seat number
  // Each score against the last score record of the same game (0 at a game's start).
  std::optional<std::array<std::int64_t, 4>> changes;
  std::uint64_t firstLine = 0;  // the header's line, else the hand's first
  std::uint64_t lastLine = 0;   // the end line's; for the cut-off entry, the log's last line
};

// Reads a log's results an entry at a time, keeping none of them: what an entry needs
// from the hands before it (the game's last score record) is carried from hand to hand,
// so that a log of millions of hands is read in a bounded memory. readResults and
// readMoreResults are made of it.
class Reader {
 public:
  Reader() = default;
  // Goes on after `entries`, read earlier from the same log.
  explicit Reader(const std::vector<Entry>& entries);

  // What is handed each entry, in order; it may move from it. False stops the reading
  // after that entry.
  using Sink = std::function<bool(Entry&)>;
  // Reads the hands indexed since the last call, and the cut-off entry once the whole
  // log is indexed. Returns how many entries it handed on.
  std::size_t readMore(const GameLog& log, const Sink& each);

 private:
  std::uint32_t next_ = 0;  // the hand to read next
  bool cutOffRead_ = false;
  // The scores a hand's changes count from: the last score record read before it in
  // the same game.
  std::optional<std::array<std::int32_t, 4>> lastScores_;
};

// Reads the results of every hand of `log`.
std::vector<Entry> readResults(const GameLog& log);
// Appends to `entries` (readResults of the same log, taken earlier) the hands indexed
// since, and the cut-off entry once the whole log is indexed: as readResults reads them
// now. False when nothing was added.
bool readMoreResults(const GameLog& log, std::vector<Entry>& entries);

// One seat at the end of the game.
struct Standing {
  std::int32_t seat = 0;
  std::int32_t rank = 1;   // 1 for the best score; ties share a rank
  std::int32_t score = 0;  // the last score record's, else the scores the entries start from
  std::uint32_t wins = 0;  // wins off a discard and self-drawn wins
  std::uint32_t selfDrawn = 0;
  std::uint32_t dealtIn = 0;  // wins this seat's discard or added kong gave away
};
// The four seats, best score first (ties by seat number). `startScores` are the scores
// before the first entry: 0 at a game's start, those the game holds on entering the
// first hand of a log cut from a longer one.
std::array<Standing, 4> standings(const std::vector<Entry>& entries,
                                  const std::array<std::int32_t, 4>& startScores = {});

}  // namespace results
