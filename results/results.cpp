/*
 * Turns the lines of each hand into an Entry. Reader::readMore gives every hand a fresh
 * HandReader, passes it the lines in log order, then calls finish, which pairs tai records with
 * wins by position and settles the ending. Only the last scores outlive a hand: the HandReader
 * holds a reference to the Reader's lastScores_, so hands must be read in order for the changes to
 * come out right. Wins stores its records packed and works out a win's summary only when that win
 * is read. readResults and readMoreResults collect the entries, and standings hands them to a
 * StandingsTally.
 */
#include "results/results.h"

#include <algorithm>
#include <stdexcept>

#include "replay/game_log.h"
#include "replay/line_kind.h"
#include "replay/scoring.h"
#include "results/standings_tally.h"
#include "tiles/text.h"
#include "tiles/words.h"

namespace results {

namespace {

// The four scores of a score record, or none when one cannot be read.
std::optional<std::array<std::int32_t, 4>> scoresOf(const text::Fields& record) {
  std::array<std::int32_t, 4> scores{};
  for (std::size_t s = 0; s < 4; ++s) {
    const auto value = text::parseDecimal(record.field(1 + s));
    if (!value) return std::nullopt;
    scores[s] = *value;
  }
  return scores;
}

// A tai record, packed: a hostile hand can hold millions of them.
struct TaiRecord {
  // Both numbers hold 0 when the field could not be read; only the flags tell that from a real 0.
  std::int32_t base;
  std::int32_t total;
  std::uint32_t textEnd;  // in the reader's texts; it begins where the record before ends
  std::uint8_t flags;     // kHasBase, kHasTotal, kComplete (six fields or more)
};
// One set of bits serves two records: the first three are used in TaiRecord and copied into
// Wins::Packed, the last two only in Packed. All must stay distinct and fit in 8 bits.
constexpr std::uint8_t kHasBase = 1, kHasTotal = 2, kComplete = 4, kHasTaiRecord = 8, kSelfDrawnWord = 16;

// Reads one hand (or the cut-off lines) as the log gives it.
class HandReader {
 public:
  HandReader(std::optional<std::array<std::int32_t, 4>>& lastScores, bool firstHand)
      : lastScores_(lastScores), firstHand_(firstHand) {}

  // Sorts one line by its kind and notes what it adds to the entry. Call it in log order: a win
  // takes its discarder from the lines before it. Tai records are only gathered here, since they
  // reach their wins in finish.
  void line(std::string_view text, std::uint64_t number, Entry& entry) {
    const text::Fields record = text::splitAll(text, ',');
    if (entry.firstLine == 0) entry.firstLine = number;
    // Only the first header counts: once wind is set, a later one falls through to the record
    // kinds below.
    if (!entry.wind && line_kind::isHandHeader(record)) {
      entry.wind = std::string(record[1]);
      entry.dealer = text::parseDecimal(record.field(2));
      entry.run = text::parseDecimal(record.field(3)).value_or(0);
      entry.firstLine = number;
      // A new game: its scores start again from 0.
      if (!firstHand_ && record[1] == words::kFirstHandWind && *entry.run == 0) {
        entry.gameStart = true;
        // With no last scores, the changes below count from 0, so the new game's first score
        // record is not set against the old game's totals.
        lastScores_.reset();
      }
      return;
    }
    const line_kind::Record kind = line_kind::recordKind(record);
    if (kind == line_kind::Record::kShort) return;
    if (kind == line_kind::Record::kReady) {
      // An action record's ready word: the seat is ready in this hand.
      const bool action = !record[0].empty() && record[0][0] >= '0' && record[0][0] <= '9';
      const auto seat = text::parseDecimal(record[1]);
      if (action && seat && *seat >= 0 && *seat <= 3) entry.ready[static_cast<std::size_t>(*seat)] = true;
      return;
    }
    if (kind == line_kind::Record::kTai) {
      const auto base = text::parseDecimal(record.field(1));
      const auto total = text::parseDecimal(record.field(3));
      // (A hand holds at most 3 GiB of lines: the ends fit 32 bits.)
      taiTexts_.append(record.field(5));
      // An unreadable number still takes its place in the list, as dropping the record would shift
      // later tai records onto the wrong wins.
      tai_.push_back({base.value_or(0), total.value_or(0), static_cast<std::uint32_t>(taiTexts_.size()),
                      static_cast<std::uint8_t>((base ? kHasBase : 0) | (total ? kHasTotal : 0) |
                                                (record.size() >= 6 ? kComplete : 0))});
      return;
    }
    if (kind == line_kind::Record::kScore) {
      // Only a score record that can be read is applied, as the replay applies it.
      if (const auto scores = scoresOf(record)) {
        std::array<std::int64_t, 4> changes{};
        for (std::size_t s = 0; s < 4; ++s) {
          // Widened before subtracting, as the difference of two 32-bit scores can overflow 32
          // bits. A seat going from 100 to 84 gets -16.
          changes[s] = std::int64_t{(*scores)[s]} - (lastScores_ ? (*lastScores_)[s] : 0);
        }
        entry.scores = scores;
        entry.changes = changes;
        // A second score record in the same hand replaces the entry's scores, and its changes
        // count from the first one.
        lastScores_ = scores;
      }
      return;
    }
    if (!line_kind::actionSizeProblem(record).empty()) return;
    const auto seat = text::parseDecimal(record[1]);
    if (!seat || *seat < 0 || *seat > 3) return;
    const std::string_view word = record[2];
    if (word == words::kDiscard || word == words::kAddedKong) {
      // Not cleared by a win, so two wins off one discard both name the same seat.
      lastDiscarder_ = *seat;
    } else if (word == words::kWin || word == words::kSelfDrawnWin) {
      entry.wins.addWin(*seat, word == words::kSelfDrawnWin, word == words::kWin ? lastDiscarder_ : std::nullopt, number);
      selfDrawn_ += word == words::kSelfDrawnWin ? 1 : 0;
    }
  }

  // Call once, after the hand's last line. Tai records beyond the number of wins are dropped, and
  // wins beyond the number of tai records keep hasTaiRecord false.
  void finish(Entry& entry, bool drawnLine) {
    entry.wins.setRunCount(entry.run.value_or(0));
    for (std::size_t i = 0; i < entry.wins.size() && i < tai_.size(); ++i) {
      const TaiRecord& tai = tai_[i];
      // Texts "ab" and "cde" are stored as "abcde" with ends 2 and 5, so record 1 begins at 2 and
      // is 3 bytes long.
      const std::uint32_t begin = i == 0 ? 0 : tai_[i - 1].textEnd;
      entry.wins.setTaiRecord(i, tai.flags & kHasBase ? std::optional<std::int32_t>(tai.base) : std::nullopt,
                              tai.flags & kHasTotal ? std::optional<std::int32_t>(tai.total) : std::nullopt,
                              std::string_view(taiTexts_).substr(begin, tai.textEnd - begin), (tai.flags & kComplete) != 0);
    }
    // The order decides: a cut-off entry has no ending whatever it holds, and a win outranks the
    // drawn line.
    if (entry.cutOff) {
      entry.ending = Ending::kNone;
    } else if (entry.wins.size() >= 2) {
      entry.ending = Ending::kDoubleWin;
    } else if (entry.wins.size() == 1) {
      entry.ending = selfDrawn_ == 1 ? Ending::kSelfDrawn : Ending::kWin;
    } else if (drawnLine) {
      entry.ending = Ending::kDrawn;
    } else {
      entry.ending = Ending::kUnknown;
    }
  }

 private:
  std::optional<std::array<std::int32_t, 4>>& lastScores_;
  bool firstHand_;
  std::optional<std::int32_t> lastDiscarder_;
  std::deque<TaiRecord> tai_;
  std::string taiTexts_;
  int selfDrawn_ = 0;
};

}  // namespace

// Written out because a unique_ptr cannot be copied: the deque itself is duplicated, and a null
// one stays null.
Wins::Wins(const Wins& other)
    : packed_(other.packed_ ? std::make_unique<std::deque<Packed>>(*other.packed_) : nullptr),
      texts_(other.texts_),
      run_(other.run_) {}

Wins& Wins::operator=(const Wins& other) {
  // Copies into a temporary and moves from it, so a copy that throws leaves this object as it was.
  if (this != &other) *this = Wins(other);
  return *this;
}

void Wins::addWin(std::int32_t winner, bool selfDrawnWord, std::optional<std::int32_t> from, std::uint64_t line) {
  // Seats are 0 to 3 here: the reader takes only those.
  if (!packed_) packed_ = std::make_unique<std::deque<Packed>>();
  // The textEnd set here is only a placeholder until setTaiRecord gives the win its text.
  packed_->push_back({line, 0, 0, static_cast<std::uint32_t>(texts_.size()), static_cast<std::int8_t>(winner),
                     static_cast<std::int8_t>(from ? *from : -1), selfDrawnWord ? kSelfDrawnWord : std::uint8_t{0}});
}

// Needs i below size(), which is not checked, and one call per win from win 0 upwards, because
// each text is appended to the shared string.
void Wins::setTaiRecord(std::size_t i, std::optional<std::int32_t> baseTai, std::optional<std::int32_t> totalTai,
                        std::string_view text, bool complete) {
  // Tai records go to the wins in order: win i's text follows win i - 1's.
  Packed& win = (*packed_)[i];
  texts_.append(text);
  win.baseTai = baseTai.value_or(0);
  win.totalTai = totalTai.value_or(0);
  win.textEnd = static_cast<std::uint32_t>(texts_.size());
  // Keeps the self-drawn bit from addWin and sets the others afresh.
  win.flags = static_cast<std::uint8_t>((win.flags & kSelfDrawnWord) | kHasTaiRecord | (baseTai ? kHasBase : 0) |
                                        (totalTai ? kHasTotal : 0) | (complete ? kComplete : 0));
}

// Builds a new Win at each call, copying its text, so keep the result rather than indexing again
// for each member. The index is not checked; at() does that.
Win Wins::operator[](std::size_t i) const {
  const Packed& p = (*packed_)[i];
  Win win;
  win.winner = p.winner;
  win.selfDrawnWord = (p.flags & kSelfDrawnWord) != 0;
  if (p.from >= 0) win.from = p.from;
  win.line = p.line;
  win.hasTaiRecord = (p.flags & kHasTaiRecord) != 0;
  // Must come before the text is cut out. With three wins and one 5-byte text, win 1 still has
  // textEnd 0 while its begin would be 5, and the unsigned difference would wrap.
  if (!win.hasTaiRecord) return win;
  if (p.flags & kHasBase) win.baseTai = p.baseTai;
  if (p.flags & kHasTotal) win.totalTai = p.totalTai;
  const std::uint32_t begin = i == 0 ? 0 : (*packed_)[i - 1].textEnd;
  win.text.assign(texts_, begin, p.textEnd - begin);
  if ((p.flags & kComplete) && win.baseTai && win.totalTai) {
    // The run count is applied at reading time, so setRunCount has to come before the first read.
    scoring::SummaryTai shown = scoring::summaryTai(*win.baseTai, *win.totalTai, win.text, run_);
    win.tai = shown.tai;
    win.summaryText = std::move(shown.text);
  }
  return win;
}

Win Wins::at(std::size_t i) const {
  if (i >= size()) throw std::out_of_range("results::Wins::at");
  return (*this)[i];
}

std::string_view endingName(Ending ending) {
  switch (ending) {
    case Ending::kWin:
      return "win";
    case Ending::kSelfDrawn:
      return "self-drawn";
    case Ending::kDoubleWin:
      return "double win";
    case Ending::kDrawn:
      return "drawn";
    case Ending::kUnknown:
      return "unknown";
    case Ending::kNone:
      // Leaves the switch for the shared return below, which also serves a value outside the
      // enumerators.
      break;
  }
  return "none";
}

Reader::Reader(const std::vector<Entry>& entries) {
  cutOffRead_ = !entries.empty() && entries.back().cutOff;
  // Hands are numbered from 0 and each has one entry, so the count of hand entries is the next
  // hand: five entries with the last cut off give 4.
  next_ = static_cast<std::uint32_t>(entries.size() - (cutOffRead_ ? 1 : 0));
  // Looks back for the latest scores of the current game. An entry's scores are tested before its
  // gameStart, since a game's first hand may have a score record of its own.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->scores) {
      lastScores_ = it->scores;
      break;
    }
    if (it->gameStart) break;
  }
}

std::size_t Reader::readMore(const GameLog& log, const Sink& each) {
  // Hands come only at the end; a cut-off entry, made once the log was whole, stays last.
  if (cutOffRead_) return 0;
  std::size_t handed = 0;
  for (; next_ < log.handCount();) {
    // Advanced before the sink is called, so a sink that stops the reading finds the next call
    // starting after this hand.
    const std::uint32_t h = next_++;
    Entry entry;
    entry.hand = h + 1;
    entry.gameStart = h == 0;
    HandReader reader(lastScores_, h == 0);
    std::string_view last;
    for (std::uint32_t t = log.nextFilledTurn(h, 0); t < log.turnGroupCount(h); t = log.nextFilledTurn(h, t + 1)) {
      for (std::uint32_t i = 0; i < log.lineCount(h, t); ++i) {
        last = log.line(h, t, i);
        const std::uint64_t number = log.lineNumber(h, t, i);
        reader.line(last, number, entry);
        entry.lastLine = number;
      }
    }
    // Judged on the hand's last line alone; a score word there rules out a draw even when the
    // drawn-hand word is present too.
    const bool drawn = !text::contains(last, words::kScore) && text::contains(last, words::kDrawnHand);
    reader.finish(entry, drawn);
    ++handed;
    if (!each(entry)) return handed;
  }
  const auto& cut = log.atEnd() ? log.cutOff() : std::nullopt;
  if (cut) {
    cutOffRead_ = true;
    Entry entry;
    entry.hand = log.handCount() + 1;
    entry.cutOff = true;
    // Only the header of the cut-off lines is read, for the wind, dealer and run. finish is not
    // called, so the ending is set below.
    if (!cut->header.empty()) {
      HandReader reader(lastScores_, log.handCount() == 0);
      reader.line(cut->header, cut->firstLine, entry);
    }
    // The header may have set this and the first line, so both are written after it is read.
    entry.gameStart = false;  // not a hand
    entry.firstLine = cut->firstLine;
    entry.lastLine = cut->lastLine;
    entry.ending = Ending::kNone;
    ++handed;
    each(entry);
  }
  return handed;
}

std::vector<Entry> readResults(const GameLog& log) {
  std::vector<Entry> entries;
  readMoreResults(log, entries);
  return entries;
}

bool readMoreResults(const GameLog& log, std::vector<Entry>& entries) {
  // The Reader takes what it needs from entries while being built and keeps no reference, so the
  // sink may append to the same vector.
  Reader reader(entries);
  return reader.readMore(log, [&](Entry& entry) {
    entries.push_back(std::move(entry));
    return true;
  }) > 0;
}

std::array<Standing, 4> standings(const std::vector<Entry>& entries, const std::array<std::int32_t, 4>& startScores) {
  StandingsTally tally(startScores);
  for (const Entry& entry : entries) tally.add(entry);
  return tally.standings();
}

}  // namespace results
