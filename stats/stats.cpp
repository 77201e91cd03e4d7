/*
 * Folds the results of played hands into per-seat totals and writes these as JSON, TSV, an aligned
 * text table or a comparison of two sets. LogFold takes entries in log order, because a game's
 * placements are settled only when the next game starts or sums() is asked for; LogCounter adds
 * checkpoints to it so that a count can also go back. The totals are integers, so add() merges
 * them exactly, while rates, means and bounds are derived at output time. partial() writes the
 * same integers, and readPartial() parses, checks and adds them, all or nothing.
 */
#include "stats/stats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace stats {

namespace {

using results::Entry;
using results::Win;

// The placements of one game by its last scores: ties share the best rank, and a game
// without a score record ties all four first.
void placeGame(Sums& sums, const std::optional<std::array<std::int32_t, 4>>& scores) {
  ++sums.games;
  for (std::size_t s = 0; s < 4; ++s) {
    std::size_t rank = 0;
    // The rank is the number of seats with a strictly higher score: 30, 30, 20, 10 gives ranks 0,
    // 0, 2, 3. Each seat therefore gets exactly one placement per game, which readOne later relies
    // on when it checks a partial.
    for (std::size_t o = 0; scores && o < 4; ++o) rank += (*scores)[o] > (*scores)[s] ? 1 : 0;
    ++sums.seats[s].placements[rank];
  }
}

std::string wideText(Wide value) {
  // The digit loop below yields nothing for zero, so it needs its own answer.
  if (value == 0) return "0";
  const bool negative = value < 0;
  // The magnitude as unsigned, so that the least value has one too.
  UWide magnitude = negative ? -static_cast<UWide>(value) : static_cast<UWide>(value);
  std::string digits;
  while (magnitude > 0) {
    // The remainder gives the lowest digit first, hence the insertion at the front: 305 grows as
    // "5", "05", "305".
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  }
  return negative ? "-" + digits : digits;
}

double toDouble(Wide value) { return static_cast<double>(value); }

// Φ(−|z|) · 2: the two-sided p of a standard normal z.
double twoSided(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

// A figure that could not be computed becomes a JSON null; number() gives the same for a value
// that is not finite, so the output stays valid JSON.
std::string optionalNumber(const std::optional<double>& value) { return value ? number(*value) : "null"; }

// `n` is written even when the other three are null, so a reader can tell "no data" (n 0) from
// "too little for bounds" (a mean with n 1).
std::string estimateJson(const Estimate& e) {
  return "{\"value\":" + optionalNumber(e.value) + ",\"low\":" + optionalNumber(e.low) +
         ",\"high\":" + optionalNumber(e.high) + ",\"n\":" + std::to_string(e.n) + "}";
}

std::string differenceJson(const Difference& d) {
  return "{\"a\":" + optionalNumber(d.a) + ",\"b\":" + optionalNumber(d.b) + ",\"difference\":" +
         optionalNumber(d.difference) + ",\"low\":" + optionalNumber(d.low) + ",\"high\":" + optionalNumber(d.high) +
         ",\"p\":" + optionalNumber(d.p) + "}";
}

// Fixed decimals, for the text table.
std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string out = buffer;
  // A small negative value rounds to a signed zero: -0.04 with one decimal prints as "-0.0" and is
  // shown as "0.0". The list covers one to three decimals, the ones used here; a call with another
  // count needs its own entry.
  if (out == "-0.0" || out == "-0.00" || out == "-0.000") out.erase(0, 1);
  return out;
}

// Takes a fraction and shows it in percent: a value of 0.25 becomes "25.0 %", followed by the
// range in brackets when both bounds exist. Without a value, that is with n 0, the cell is a dash.
std::string rateText(const Estimate& e) {
  if (!e.value) return "-";
  std::string out = fixed(*e.value * 100, 1) + " %";
  if (e.low && e.high) out += " (" + fixed(*e.low * 100, 1) + "\u2013" + fixed(*e.high * 100, 1) + ")";
  return out;
}

// The counterpart of rateText for means, in plain units with two decimals. A mean of a single
// sample has a value but no bounds and is shown without brackets.
std::string meanText(const Estimate& e) {
  if (!e.value) return "-";
  std::string out = fixed(*e.value, 2);
  if (e.low && e.high) out += " (" + fixed(*e.low, 2) + "\u2013" + fixed(*e.high, 2) + ")";
  return out;
}

// The display width of UTF-8 text: one column per code point (the table holds no wide
// characters).
std::size_t width(std::string_view text) {
  std::size_t columns = 0;
  // Bytes of the form 10xxxxxx continue a code point and add no column, so the three-byte en dash
  // in a range counts as one. Padding by size() would push the columns after it out of line.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// An aligned table: the first columns to the left, the others to the right, two spaces
// between columns, no trailing blanks.
std::string aligned(const std::vector<std::vector<std::string>>& rows, std::size_t leftColumns = 1) {
  // Two passes: the widest cell of each column has to be known before the first line can be
  // padded. Rows may differ in length; a short one simply ends early.
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], width(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Cannot go below zero, since widths[c] is the maximum over this very column.
      const std::string pad(widths[c] - width(row[c]), ' ');
      if (c > 0) line += "  ";
      line += c < leftColumns ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// A missing value leaves the cell empty, unlike the null of the JSON, but its tab is still written
// by the caller so that the columns hold.
std::string tsvOptional(const std::optional<double>& value) { return value ? number(*value) : ""; }

// One named figure of a seat for every output: a count, a rate or a mean.
struct Figure {
  std::string_view name;   // JSON and TSV
  std::string_view title;  // the text table's heading
  // Decides which of the fields below carries the figure: `count`, `estimate` (for both rates and
  // means) or `placements`. The others stay empty, so the writers must switch on it before reading
  // one.
  enum Kind { kCount, kRate, kMean, kPlacements } kind;
  std::uint64_t count = 0;
  Estimate estimate;
  std::array<std::uint64_t, 4> placements{};
};

// The single list behind the JSON, the TSV and the text table. Its order is their column order,
// and headers and rows both walk it, so a figure added here appears in each of them without
// further change.
std::vector<Figure> figures(const SeatFigures& f) {
  return {
      {"hands", "hands", Figure::kCount, f.hands, {}, {}},
      {"wins", "wins", Figure::kCount, f.wins, {}, {}},
      {"self_drawn", "self-drawn", Figure::kCount, f.selfDrawn, {}, {}},
      {"win_rate", "win rate", Figure::kRate, 0, f.winRate, {}},
      {"self_drawn_rate", "self-drawn rate", Figure::kRate, 0, f.selfDrawnRate, {}},
      {"deal_ins", "deal-ins", Figure::kCount, f.dealIns, {}, {}},
      {"deal_in_rate", "deal-in rate", Figure::kRate, 0, f.dealInRate, {}},
      {"ready", "ready", Figure::kCount, f.ready, {}, {}},
      {"ready_rate", "ready rate", Figure::kRate, 0, f.readyRate, {}},
      {"tai_per_win", "tai per win", Figure::kMean, 0, f.taiPerWin, {}},
      {"score_per_hand", "score per hand", Figure::kMean, 0, f.scorePerHand, {}},
      {"dealer_hands", "dealer hands", Figure::kCount, f.dealerHands, {}, {}},
      {"dealer_repeats", "dealer repeats", Figure::kCount, f.dealerRepeats, {}, {}},
      {"games", "games", Figure::kCount, f.games, {}, {}},
      {"placements", "placements", Figure::kPlacements, 0, {}, f.placements},
      {"average_placement", "average placement", Figure::kMean, 0, f.averagePlacement, {}},
      {"first_rate", "first rate", Figure::kRate, 0, f.firstRate, {}},
  };
}

std::string seatJson(const Sums& sums, std::size_t seat) {
  std::string out = "{\"seat\":" + std::to_string(seat);
  // The leading comma of each figure is always right because "seat" has been written before the
  // loop.
  for (const Figure& figure : figures(seatFigures(sums, seat))) {
    out += ",\"" + std::string(figure.name) + "\":";
    switch (figure.kind) {
      case Figure::kCount:
        out += std::to_string(figure.count);
        break;
      case Figure::kRate:
      case Figure::kMean:
        out += estimateJson(figure.estimate);
        break;
      case Figure::kPlacements:
        out += "[";
        for (std::size_t r = 0; r < 4; ++r) {
          if (r) out += ',';
          out += std::to_string(figure.placements[r]);
        }
        out += "]";
        break;
    }
  }
  return out + "}";
}

}  // namespace

void LogFold::add(const Entry& entry) {
  // A cut off entry leaves the fold untouched: it adds no hand and neither opens nor closes a
  // game.
  if (entry.cutOff) return;
  ++counted_;
  Sums& sums = sums_;
  // The first counted entry opens a game even without a start mark, as for a log that begins in
  // mid-game. A later start first places the game before it, then clears the scores so that they
  // cannot leak into the new one.
  if (entry.gameStart || !inGame_) {
    if (inGame_) placeGame(sums, gameScores_);
    inGame_ = true;
    gameScores_.reset();
  }
  // Overwritten only when the entry has scores, so a hand without them leaves the last known ones
  // of the game in force.
  if (entry.scores) gameScores_ = entry.scores;
  ++sums.hands;
  if (entry.ending == results::Ending::kDrawn) ++sums.drawn;
  // Flags per seat rather than direct increments: if one entry holds two wins of the same seat,
  // `wins` rises by two but `wonHands` by one. That keeps each per-hand tally at or below `hands`,
  // as rate() needs.
  std::array<bool, 4> won{}, wonSelfDrawn{}, dealtIn{};
  for (const Win& win : entry.wins) {
    const auto w = static_cast<std::size_t>(win.winner);
    // A negative winner turns into a huge unsigned number in the cast, so this one comparison
    // refuses both ends of the range. The win is then skipped whole, its tai included.
    if (w > 3) continue;
    SeatSums& seat = sums.seats[w];
    won[w] = true;
    // `wins` and `selfDrawn` are disjoint counts; a self-drawn win raises only the latter. `won`
    // is set for both kinds, so the win rate covers them together.
    if (win.selfDrawnWord) {
      ++seat.selfDrawn;
      wonSelfDrawn[w] = true;
    } else {
      ++seat.wins;
      // A discarder counts only when it is a real seat other than the winner. Two winners on one
      // discard set the same flag, so the discarder is charged with one deal-in for the hand.
      if (win.from && *win.from >= 0 && *win.from <= 3 && *win.from != win.winner) {
        dealtIn[static_cast<std::size_t>(*win.from)] = true;
      }
    }
    // Only wins with a known total enter the moments, so the n of tai per win can be smaller than
    // the number of wins.
    if (win.totalTai) seat.tai.add(*win.totalTai);
  }
  for (std::size_t seatIndex = 0; seatIndex < 4; ++seatIndex) {
    SeatSums& seat = sums.seats[seatIndex];
    seat.wonHands += won[seatIndex] ? 1 : 0;
    seat.selfDrawnHands += wonSelfDrawn[seatIndex] ? 1 : 0;
    seat.dealIns += dealtIn[seatIndex] ? 1 : 0;
    seat.ready += entry.ready[seatIndex] ? 1 : 0;
    // A hand without recorded changes adds a 0 instead of being left out. The n of the score
    // moments thus equals `hands` for every seat, and readOne refuses a partial where it does not.
    seat.score.add(entry.changes ? (*entry.changes)[seatIndex] : 0);
    if (entry.dealer && static_cast<std::size_t>(*entry.dealer) == seatIndex) {
      ++seat.dealerHands;
      // Counted only inside the dealer's branch, so repeats never exceed dealer hands. A missing
      // run counts as 0, meaning no repeat.
      seat.dealerRepeats += entry.run.value_or(0) > 0 ? 1 : 0;
    }
  }
}

Sums LogFold::sums() const {
  // The game still open ends at the last hand counted.
  Sums shown = sums_;
  // Placed in the copy, not in sums_, so the fold can take more hands of the same game afterwards
  // and sums() can be called repeatedly without counting that game twice.
  if (inGame_) placeGame(shown, gameScores_);
  return shown;
}

// Counts at most `hands` hands of one log; entries that are cut off do not use up the limit. The
// log gets a fold of its own, so a game left open at its end is closed there and does not run on
// into the next log. `files` is not raised by LogFold::add.
void addLog(Sums& sums, const std::vector<Entry>& entries, std::size_t hands) {
  LogFold fold;
  for (std::size_t e = 0; e < entries.size() && fold.hands() < hands; ++e) fold.add(entries[e]);
  add(sums, fold.sums());
}

// Needed before countTo is given a different log: the state and the checkpoints hold positions in
// the entries seen so far and would be applied to the new ones unnoticed.
void LogCounter::reset() {
  state_ = State{};
  checkpoints_.clear();
}

// Brings the count to `hands` hands, going on from the current state where it can. Between resets
// the entries already counted must stay as they were; new ones may be appended. The result refers
// to shown_, which the next call overwrites.
const Sums& LogCounter::countTo(const std::vector<Entry>& entries, std::size_t hands) {
  if (hands < state_.fold.hands()) {
    // Back: from the last checkpoint at or before the hand (the first is at 0 hands).
    const std::size_t at = std::min(hands / kCheckpointEvery, checkpoints_.size() - 1);
    state_ = checkpoints_[at];
    // The later checkpoints are dropped because the size of the list tells the loop below which
    // one is due next; they are stored again as the count moves forward.
    checkpoints_.resize(at + 1);
  }
  State& s = state_;
  // Has to come before the loop: this is the state at 0 hands, the one that going back falls to
  // when no later checkpoint fits.
  if (checkpoints_.empty()) checkpoints_.push_back(s);
  while (s.next < entries.size() && s.fold.hands() < hands) {
    s.fold.add(entries[s.next++]);
    const std::size_t counted = s.fold.hands();
    // The size check admits each checkpoint once. A cut off entry moves `next` but not the number
    // of hands, so the count can stand at a multiple for several rounds. With an interval of 100,
    // the state at 200 is stored only while the list holds two, those at 0 and 100.
    if (counted % kCheckpointEvery == 0 && checkpoints_.size() == counted / kCheckpointEvery) {
      checkpoints_.push_back(s);
    }
  }
  shown_ = s.fold.sums();
  return shown_;
}

// Adds field by field, so the order of merging does not matter and the result equals a single run
// over the same logs. A new field in the sums must be added here too, or merges would lose it.
void add(Sums& sums, const Sums& more) {
  sums.files += more.files;
  sums.games += more.games;
  sums.hands += more.hands;
  sums.drawn += more.drawn;
  for (std::size_t s = 0; s < 4; ++s) {
    SeatSums& to = sums.seats[s];
    const SeatSums& from = more.seats[s];
    to.wins += from.wins;
    to.selfDrawn += from.selfDrawn;
    to.wonHands += from.wonHands;
    to.selfDrawnHands += from.selfDrawnHands;
    to.dealIns += from.dealIns;
    to.ready += from.ready;
    to.dealerHands += from.dealerHands;
    to.dealerRepeats += from.dealerRepeats;
    to.tai.add(from.tai);
    to.score.add(from.score);
    for (std::size_t r = 0; r < 4; ++r) to.placements[r] += from.placements[r];
  }
}

// The Wilson score interval, which stays sensible for small n and for rates near 0 or 1. `k` must
// not exceed `n`, or p(1 − p) turns negative. For k = 1, n = 4 and a z of 1.96, p is 0.25, the
// centre 0.372 and the half width 0.327, which gives 0.046 to 0.699. With n = 0 only `n` is set.
Estimate rate(std::uint64_t k, std::uint64_t n) {
  Estimate e;
  e.n = n;
  if (n == 0) return e;
  const double nd = static_cast<double>(n);
  const double p = static_cast<double>(k) / nd;
  const double z2 = kZ * kZ;
  const double denominator = 1 + z2 / nd;
  const double centre = (p + z2 / (2 * nd)) / denominator;
  const double half = kZ * std::sqrt(p * (1 - p) / nd + z2 / (4 * nd * nd)) / denominator;
  e.value = p;
  // At k = 0 and k = n the bounds are 0 and 1 exactly; rounding would miss them.
  e.low = k == 0 ? 0.0 : std::max(0.0, centre - half);
  e.high = k == n ? 1.0 : std::min(1.0, centre + half);
  return e;
}

// Mean, sample variance and normal bounds from n, Σx and Σx² alone, without the single values. For
// 2, 4, 6 these are 3, 12 and 56: the mean is 4, the spread 3 · 56 − 12² = 24 and the variance 24
// / (3 · 2) = 4.
Estimate mean(const Moments& m) {
  Estimate e;
  e.n = m.n;
  if (m.n == 0) return e;
  const double nd = static_cast<double>(m.n);
  e.value = toDouble(m.sum) / nd;
  if (*e.value == 0) e.value = 0.0;  // never -0
  // One sample gives a mean but no variance; going on would divide by n − 1 = 0.
  if (m.n < 2) return e;
  // n·Σx² − (Σx)² exactly where it fits, so that the variance is never below 0.
  double spread = 0;
  Wide a = 0, b = 0, difference = 0;
  // The builtins report overflow instead of wrapping. If any of the three steps does not fit, the
  // branch below computes in floating point.
  if (!__builtin_mul_overflow(static_cast<Wide>(m.n), m.squares, &a) && !__builtin_mul_overflow(m.sum, m.sum, &b) &&
      !__builtin_sub_overflow(a, b, &difference)) {
    spread = toDouble(difference);
  } else {
    const long double sum = static_cast<long double>(m.sum);
    spread = static_cast<double>(static_cast<long double>(m.n) * static_cast<long double>(m.squares) - sum * sum);
  }
  // The floating-point branch can end slightly below 0 through rounding, and a negative variance
  // would make the square root below NaN. The division by n(n − 1) turns n·Σx² − (Σx)² into the
  // sample variance; the further division by n below gives that of the mean.
  const double variance = std::max(0.0, spread) / (nd * (nd - 1));
  const double half = kZ * std::sqrt(variance / nd);
  e.variance = variance;
  e.low = *e.value - half;
  e.high = *e.value + half;
  return e;
}

// Compares ka/na with kb/nb as a − b. For 30 of 100 against 20 of 100 the difference is 0.1, the
// pooled rate 0.25, z about 1.63 and p about 0.10. If either side has no trials, only the rate of
// the other side is filled in.
Difference compareRates(std::uint64_t ka, std::uint64_t na, std::uint64_t kb, std::uint64_t nb) {
  Difference d;
  if (na > 0) d.a = static_cast<double>(ka) / static_cast<double>(na);
  if (nb > 0) d.b = static_cast<double>(kb) / static_cast<double>(nb);
  if (!d.a || !d.b) return d;
  const double pa = *d.a, pb = *d.b;
  const double nad = static_cast<double>(na), nbd = static_cast<double>(nb);
  d.difference = pa - pb;
  if (*d.difference == 0) d.difference = 0.0;
  const double se = std::sqrt(pa * (1 - pa) / nad + pb * (1 - pb) / nbd);
  // The error is 0 when both rates are 0 or 1; an interval of zero width would claim certainty, so
  // there is none.
  if (se > 0) {
    d.low = *d.difference - kZ * se;
    d.high = *d.difference + kZ * se;
  }
  // The p-value tests whether both sides share one rate and therefore uses the error under that
  // common rate, unlike the interval above. With 0 of 5 against 5 of 5 the interval is missing but
  // the pooled rate is 0.5, so p still exists.
  const double pooled = static_cast<double>(ka + kb) / (nad + nbd);
  const double pooledSe = std::sqrt(pooled * (1 - pooled) * (1 / nad + 1 / nbd));
  if (pooledSe > 0) d.p = twoSided(*d.difference / pooledSe);
  return d;
}

Difference compareMeans(const Moments& a, const Moments& b) {
  Difference d;
  const Estimate ea = mean(a), eb = mean(b);
  d.a = ea.value;
  d.b = eb.value;
  if (!d.a || !d.b) return d;
  d.difference = *d.a - *d.b;
  if (*d.difference == 0) d.difference = 0.0;
  // A side with fewer than two samples has no variance, so the means and their difference are
  // given without bounds or p.
  if (!ea.variance || !eb.variance) return d;
  // Each side contributes its own variance over its own n, so the two need not be equally spread
  // or equally large. The p-value comes from the normal distribution, which is an approximation
  // for small samples.
  const double se = std::sqrt(*ea.variance / static_cast<double>(a.n) + *eb.variance / static_cast<double>(b.n));
  if (se > 0) {
    d.low = *d.difference - kZ * se;
    d.high = *d.difference + kZ * se;
    d.p = twoSided(*d.difference / se);
  }
  return d;
}

// Rebuilds the moments of the places 1 to 4 from their counts, so that mean() and compareMeans()
// can take them like any other. Counts 2, 0, 1, 1 give n = 4, sum 2 + 3 + 4 = 9 and squares 2 + 9
// + 16 = 27, an average place of 2.25.
Moments placementMoments(const SeatSums& seat) {
  Moments m;
  for (std::size_t r = 0; r < 4; ++r) {
    const auto place = static_cast<Wide>(r + 1);
    m.n += seat.placements[r];
    m.sum += place * seat.placements[r];
    m.squares += place * place * seat.placements[r];
  }
  return m;
}

SeatFigures seatFigures(const Sums& sums, std::size_t seat) {
  // `seat` must be 0 to 3; the index is not checked.
  const SeatSums& s = sums.seats[seat];
  SeatFigures f{};
  f.hands = sums.hands;
  f.wins = s.wins;
  f.selfDrawn = s.selfDrawn;
  f.dealIns = s.dealIns;
  f.ready = s.ready;
  f.dealerHands = s.dealerHands;
  f.dealerRepeats = s.dealerRepeats;
  f.games = sums.games;
  f.placements = s.placements;
  // Built on hands won, not on `wins`: that count leaves out self-drawn wins and can rise more
  // than once in a hand, so wins / hands need not equal this rate.
  f.winRate = rate(s.wonHands, sums.hands);
  f.selfDrawnRate = rate(s.selfDrawnHands, sums.hands);
  f.dealInRate = rate(s.dealIns, sums.hands);
  f.readyRate = rate(s.ready, sums.hands);
  f.taiPerWin = mean(s.tai);
  f.scorePerHand = mean(s.score);
  f.averagePlacement = mean(placementMoments(s));
  f.firstRate = rate(s.placements[0], sums.games);
  return f;
}

// The figures that the three versus outputs share, in the order of their rows. `isRate` tells
// versusText to show percent instead of plain units. The list is built on the first call, so the
// returned reference stays valid.
const std::vector<Compared>& comparedFigures() {
  static const std::vector<Compared> compared = {
      {"win_rate", "win rate", true,
       [](const Sums& a, const Sums& b, std::size_t s) {
         return compareRates(a.seats[s].wonHands, a.hands, b.seats[s].wonHands, b.hands);
       }},
      {"self_drawn_rate", "self-drawn rate", true,
       [](const Sums& a, const Sums& b, std::size_t s) {
         return compareRates(a.seats[s].selfDrawnHands, a.hands, b.seats[s].selfDrawnHands, b.hands);
       }},
      {"deal_in_rate", "deal-in rate", true,
       [](const Sums& a, const Sums& b, std::size_t s) {
         return compareRates(a.seats[s].dealIns, a.hands, b.seats[s].dealIns, b.hands);
       }},
      {"ready_rate", "ready rate", true,
       [](const Sums& a, const Sums& b, std::size_t s) {
         return compareRates(a.seats[s].ready, a.hands, b.seats[s].ready, b.hands);
       }},
      {"tai_per_win", "tai per win", false,
       [](const Sums& a, const Sums& b, std::size_t s) { return compareMeans(a.seats[s].tai, b.seats[s].tai); }},
      {"score_per_hand", "score per hand", false,
       [](const Sums& a, const Sums& b, std::size_t s) { return compareMeans(a.seats[s].score, b.seats[s].score); }},
      {"average_placement", "average placement", false,
       [](const Sums& a, const Sums& b, std::size_t s) {
         return compareMeans(placementMoments(a.seats[s]), placementMoments(b.seats[s]));
       }},
      {"first_rate", "first rate", true,
       [](const Sums& a, const Sums& b, std::size_t s) {
         return compareRates(a.seats[s].placements[0], a.games, b.seats[s].placements[0], b.games);
       }},
  };
  return compared;
}

std::string number(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) value = 0.0;
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // regardless of the locale: 0.1 gives "0.1". That form is far shorter than the buffer, which is
  // why the error code is not looked at.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string json(const Sums& sums) {
  std::string out = "{\"files\":" + std::to_string(sums.files) + ",\"games\":" + std::to_string(sums.games) +
                    ",\"hands\":" + std::to_string(sums.hands) + ",\"drawn\":" + std::to_string(sums.drawn) +
                    ",\"drawn_rate\":" + estimateJson(rate(sums.drawn, sums.hands)) + ",\"seats\":[";
  for (std::size_t s = 0; s < 4; ++s) {
    out += s ? ",\n" : "\n";
    out += seatJson(sums, s);
  }
  return out + "\n]}";
}

std::string tableLine(const Sums& sums) {
  return "files " + std::to_string(sums.files) + "  games " + std::to_string(sums.games) + "  hands " +
         std::to_string(sums.hands) + "  drawn " + std::to_string(sums.drawn) + "  drawn rate " +
         rateText(rate(sums.drawn, sums.hands));
}

std::string text(const Sums& sums) { return tableLine(sums) + "\n" + aligned(tableCells(sums)); }

// One header row, then one row per seat. The placements spread over four cells, and the header and
// the rows must do so alike, or later cells would slide under the wrong heading.
std::vector<std::vector<std::string>> tableCells(const Sums& sums) {
  std::vector<std::vector<std::string>> rows(1, {"seat"});
  // Only the kinds and titles are used, and these are the same for every seat, so seat 0 stands
  // for all.
  const std::vector<Figure> titles = figures(seatFigures(sums, 0));
  for (const Figure& figure : titles) {
    if (figure.kind == Figure::kPlacements) {
      for (const char* place : {"1st", "2nd", "3rd", "4th"}) rows[0].emplace_back(place);
    } else {
      rows[0].emplace_back(figure.title);
    }
  }
  for (std::size_t s = 0; s < 4; ++s) {
    std::vector<std::string> row = {"p" + std::to_string(s)};
    for (const Figure& figure : figures(seatFigures(sums, s))) {
      switch (figure.kind) {
        case Figure::kCount:
          row.push_back(std::to_string(figure.count));
          break;
        case Figure::kRate:
          row.push_back(rateText(figure.estimate));
          break;
        case Figure::kMean:
          row.push_back(meanText(figure.estimate));
          break;
        case Figure::kPlacements:
          for (const std::uint64_t c : figure.placements) row.push_back(std::to_string(c));
          break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string tsv(const Sums& sums) {
  std::string header = "seat";
  // Must write as many names for a kind as the row loop below writes cells: one for a count, four
  // each for a rate, a mean and the placements.
  const auto columnsOf = [](const Figure& figure, std::string& line) {
    const std::string name(figure.name);
    switch (figure.kind) {
      case Figure::kCount:
        line += "\t" + name;
        break;
      case Figure::kRate:
      case Figure::kMean:
        line += "\t" + name + "\t" + name + "_low\t" + name + "_high\t" + name + "_n";
        break;
      case Figure::kPlacements:
        line += "\tplacement_1\tplacement_2\tplacement_3\tplacement_4";
        break;
    }
  };
  for (const Figure& figure : figures(seatFigures(sums, 0))) columnsOf(figure, header);
  header += "\tfiles\tdrawn\tdrawn_rate\tdrawn_rate_low\tdrawn_rate_high\tdrawn_rate_n\n";
  const Estimate drawn = rate(sums.drawn, sums.hands);
  // The figures of the whole set are repeated at the end of every seat's row, so that a row can be
  // read by itself. The order must follow the last part of the header.
  const std::string table = "\t" + std::to_string(sums.files) + "\t" + std::to_string(sums.drawn) + "\t" +
                            tsvOptional(drawn.value) + "\t" + tsvOptional(drawn.low) + "\t" +
                            tsvOptional(drawn.high) + "\t" + std::to_string(drawn.n) + "\n";
  std::string out = header;
  for (std::size_t s = 0; s < 4; ++s) {
    out += "p" + std::to_string(s);
    for (const Figure& figure : figures(seatFigures(sums, s))) {
      switch (figure.kind) {
        case Figure::kCount:
          out += "\t" + std::to_string(figure.count);
          break;
        case Figure::kRate:
        case Figure::kMean:
          out += "\t" + tsvOptional(figure.estimate.value) + "\t" + tsvOptional(figure.estimate.low) + "\t" +
                 tsvOptional(figure.estimate.high) + "\t" + std::to_string(figure.estimate.n);
          break;
        case Figure::kPlacements:
          for (const std::uint64_t c : figure.placements) {
            out += '\t';
            out += std::to_string(c);
          }
          break;
      }
    }
    out += table;
  }
  return out;
}

// Holds both sets in full and then, for each seat, the differences a − b, so a reader need not run
// either side again.
std::string versusJson(const Sums& a, const Sums& b) {
  std::string out = "{\"a\":" + json(a) + ",\n\"b\":" + json(b) + ",\n\"versus\":[";
  for (std::size_t s = 0; s < 4; ++s) {
    out += (s ? ",\n" : "\n") + std::string("{\"seat\":") + std::to_string(s);
    for (const Compared& figure : comparedFigures()) {
      out += ",\"" + std::string(figure.name) + "\":" + differenceJson(figure.compare(a, b, s));
    }
    out += "}";
  }
  return out + "\n]}";
}

std::string versusText(const Sums& a, const Sums& b) {
  std::vector<std::vector<std::string>> rows = {{"seat", "figure", "A", "B", "A \u2212 B", "p"}};
  for (std::size_t s = 0; s < 4; ++s) {
    for (const Compared& figure : comparedFigures()) {
      const Difference d = figure.compare(a, b, s);
      const bool isRate = figure.isRate;
      // Rates are stored as fractions and shown times 100, so a difference of 0.1 appears as "10.0
      // %", meaning percentage points.
      const auto shown = [&](const std::optional<double>& v) {
        return !v ? std::string("-") : isRate ? fixed(*v * 100, 1) + " %" : fixed(*v, 2);
      };
      std::string difference = shown(d.difference);
      if (d.low && d.high) {
        difference += " (";
        difference += isRate ? fixed(*d.low * 100, 1) : fixed(*d.low, 2);
        difference += "\u2013";
        difference += isRate ? fixed(*d.high * 100, 1) : fixed(*d.high, 2);
        difference += ")";
      }
      // Three decimals would show a tiny p as 0.000, as if it were exactly zero.
      const std::string p = !d.p ? "-" : *d.p < 0.001 ? "<0.001" : fixed(*d.p, 3);
      std::string seat(1, 'p');
      seat += std::to_string(s);
      rows.push_back({seat, std::string(figure.title), shown(d.a), shown(d.b), difference, p});
    }
  }
  // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an
  // overlapping copy (a false -Wrestrict).
  std::string out = "A\n";
  out += text(a);
  out += "\nB\n";
  out += text(b);
  out += '\n';
  // Two left-aligned columns, the seat and the name of the figure; the numbers after them stay
  // right-aligned.
  out += aligned(rows, 2);
  return out;
}

// The long form: one row per seat and figure. Rates stay plain fractions here, and a value that
// could not be computed is an empty cell.
std::string versusTsv(const Sums& a, const Sums& b) {
  std::string out = "seat\tfigure\ta\tb\tdifference\tlow\thigh\tp\n";
  for (std::size_t s = 0; s < 4; ++s) {
    for (const Compared& figure : comparedFigures()) {
      const Difference d = figure.compare(a, b, s);
      out += 'p';
      out += std::to_string(s) + "\t" + std::string(figure.name) + "\t" + tsvOptional(d.a) + "\t" +
             tsvOptional(d.b) + "\t" + tsvOptional(d.difference) + "\t" + tsvOptional(d.low) + "\t" +
             tsvOptional(d.high) + "\t" + tsvOptional(d.p) + "\n";
    }
  }
  return out;
}

// ---- Partials -------------------------------------------------------------------------

namespace {

constexpr std::string_view kPartialFormat = "mahjong-replay stats partial";
// readOne takes this version only and refuses fields it does not know, so a change to the fields
// written by partial() calls for a new number.
constexpr int kPartialVersion = 1;

// Starts with a comma, so it must follow another member. All three are written as exact integers,
// which lets a merge give the same mean and variance as a single run.
std::string momentsJson(std::string_view name, const Moments& m) {
  const std::string key(name);
  return ",\"" + key + "_n\":" + std::to_string(m.n) + ",\"" + key + "_sum\":" + wideText(m.sum) + ",\"" + key +
         "_squares\":" + wideText(m.squares);
}

// The few shapes a partial holds: objects, arrays, integers and strings.
struct Value {
  // Tells which of the fields below is filled; readOne checks it before using one.
  enum Kind { kObject, kArray, kInteger, kString } kind = kInteger;
  Wide integer = 0;
  std::string string;
  // An object's fields as two parallel lists: a vector of pairs holding Value would need
  // Value complete where it is declared, which Clang's library checks refuse.
  std::vector<std::string> keys;
  std::vector<Value> members;
  std::vector<Value> items;

  // Gives the first member of that name, or null. A repeated name is not noticed here but by
  // Fields::allUsed, through the number of members. The pointer lives only as long as this Value.
  const Value* member(std::string_view name) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == name) return &members[i];
    }
    return nullptr;
  }
};

class Reader {
 public:
  // Keeps a view, so the text must outlive the reader. Successive calls of read() go on from where
  // the last value ended, which is how several partials in a row are taken.
  explicit Reader(std::string_view text) : text_(text) {}

  // True at the end of the text (blanks aside).
  bool atEnd() {
    blanks();
    return at_ == text_.size();
  }
  // The next value of the text.
  bool read(Value& value, std::string& problem) {
    if (!parse(value, 0)) {
      // at_ still stands where parsing stopped; the message counts bytes from 1.
      problem = problem_ + " at byte " + std::to_string(at_ + 1);
      return false;
    }
    return true;
  }

 private:
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }
  bool parse(Value& value, int depth) {
    // Bounds the recursion on hostile or broken nesting. A real partial goes down to depth 4: the
    // object, its seats, a seat, its placements and a count.
    if (depth > 8) return fail("nested too deep");
    blanks();
    if (at_ >= text_.size()) return fail("unexpected end");
    const char c = text_[at_];
    if (c == '{') {
      value.kind = Value::kObject;
      ++at_;
      blanks();
      // The empty object is settled here, because the loop below insists on a key. For the same
      // reason a comma before the closing brace fails.
      if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
      for (;;) {
        blanks();
        std::string key;
        if (!string(key)) return false;
        blanks();
        if (at_ >= text_.size() || text_[at_] != ':') return fail("':' expected");
        ++at_;
        Value member;
        if (!parse(member, depth + 1)) return false;
        value.keys.push_back(std::move(key));
        value.members.push_back(std::move(member));
        blanks();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
        return fail("',' or '}' expected");
      }
    }
    if (c == '[') {
      value.kind = Value::kArray;
      ++at_;
      blanks();
      if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
      for (;;) {
        Value item;
        if (!parse(item, depth + 1)) return false;
        value.items.push_back(std::move(item));
        blanks();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
        return fail("',' or ']' expected");
      }
    }
    if (c == '"') {
      value.kind = Value::kString;
      return string(value.string);
    }
    // Whatever starts no other shape is tried as an integer, so words such as true or null end in
    // "a value expected". Of 1.5 only the 1 is taken, and the caller then fails at the point.
    value.kind = Value::kInteger;
    const bool negative = c == '-';
    if (negative) ++at_;
    const std::size_t start = at_;
    UWide magnitude = 0;
    constexpr auto kMost = static_cast<UWide>(std::numeric_limits<std::uint64_t>::max()) << 62;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      magnitude = magnitude * 10 + static_cast<unsigned>(text_[at_] - '0');
      if (magnitude > kMost) return fail("number too large");
      ++at_;
    }
    if (at_ == start) return fail("a value expected");
    // A lone 0 passes, while 007 does not.
    if (at_ - start > 1 && text_[start] == '0') return fail("a number with a leading zero");
    value.integer = negative ? -static_cast<Wide>(magnitude) : static_cast<Wide>(magnitude);
    return true;
  }
  bool string(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return fail("'\"' expected");
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      // Escapes are refused rather than decoded; the names and the format string that partial()
      // writes contain none.
      if (text_[at_] == '\\' || static_cast<unsigned char>(text_[at_]) < 0x20) return fail("an escape in a name");
      out += text_[at_++];
    }
    if (at_ >= text_.size()) return fail("unexpected end");
    ++at_;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string problem_;
};

// Takes a named whole number of an object: false, with `problem`, when it is missing,
// negative where counts must not be, or not a whole number.
class Fields {
 public:
  // Holds references to both, so the object and the problem text must outlive it. Each field is to
  // be taken once, since allUsed compares the number taken with the number present.
  Fields(const Value& object, std::string& problem) : object_(object), problem_(problem) {}
  bool count(std::string_view name, std::uint64_t& out) {
    Wide value = 0;
    if (!integer(name, value)) return false;
    // Checked while still wide: narrowing first would turn -1 into a huge but valid-looking count.
    if (value < 0 || value > static_cast<Wide>(std::numeric_limits<std::uint64_t>::max())) {
      return fail("\"" + std::string(name) + "\" is not a count");
    }
    out = static_cast<std::uint64_t>(value);
    return true;
  }
  bool integer(std::string_view name, Wide& out) {
    const Value* value = object_.member(name);
    if (value == nullptr) return fail("\"" + std::string(name) + "\" is missing");
    if (value->kind != Value::kInteger) return fail("\"" + std::string(name) + "\" is not a whole number");
    out = value->integer;
    ++used_;
    return true;
  }
  bool moments(std::string_view name, Moments& out) {
    const std::string key(name);
    return count(key + "_n", out.n) && integer(key + "_sum", out.sum) && integer(key + "_squares", out.squares);
  }
  // Every member was taken: a partial with unknown fields is another kind of partial.
  bool allUsed(std::size_t others) {
    // `others` is the number of members the caller looks up itself. At the top these are "format"
    // and "seats", which with version, files, games, hands and drawn make 7. Because repeats also
    // raise the member count, they fail here as well.
    if (used_ + others != object_.members.size()) return fail("unknown or repeated fields");
    return true;
  }
  bool fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }

 private:
  const Value& object_;
  std::string& problem_;
  std::size_t used_ = 0;
};

}  // namespace

// Writes the raw tallies only, since rates and means cannot be added up. The names must match
// those in readOne, and each partial ends with a line break, so outputs can be joined end to end.
std::string partial(const Sums& sums) {
  std::string out = "{\"format\":\"" + std::string(kPartialFormat) + "\",\"version\":" + std::to_string(kPartialVersion) +
                    ",\"files\":" + std::to_string(sums.files) + ",\"games\":" + std::to_string(sums.games) +
                    ",\"hands\":" + std::to_string(sums.hands) + ",\"drawn\":" + std::to_string(sums.drawn) +
                    ",\"seats\":[";
  for (std::size_t s = 0; s < 4; ++s) {
    const SeatSums& seat = sums.seats[s];
    out += (s ? ",\n" : "\n") + std::string("{\"wins\":") + std::to_string(seat.wins) +
           ",\"self_drawn\":" + std::to_string(seat.selfDrawn) + ",\"won_hands\":" + std::to_string(seat.wonHands) +
           ",\"self_drawn_hands\":" + std::to_string(seat.selfDrawnHands) +
           ",\"deal_ins\":" + std::to_string(seat.dealIns) + ",\"ready\":" + std::to_string(seat.ready) +
           ",\"dealer_hands\":" + std::to_string(seat.dealerHands) +
           ",\"dealer_repeats\":" + std::to_string(seat.dealerRepeats) + momentsJson("tai", seat.tai) +
           momentsJson("score", seat.score) + ",\"placements\":[";
    for (std::size_t r = 0; r < 4; ++r) {
      if (r) out += ',';
      out += std::to_string(seat.placements[r]);
    }
    out += "]}";
  }
  return out + "\n]}\n";
}

namespace {

// Fills `part` step by step and may leave it half filled on failure, so the caller must drop it
// then. The returns use the comma operator: the message is assigned first, then false is returned.
bool readOne(const Value& root, Sums& part, std::string& problem) {
  if (root.kind != Value::kObject) return problem = "not a JSON object", false;
  const Value* format = root.member("format");
  if (format == nullptr || format->kind != Value::kString || format->string != kPartialFormat) {
    return problem = "not a --stats --format partial output", false;
  }
  Fields top(root, problem);
  Wide version = 0;
  if (!top.integer("version", version)) return false;
  // Tested before the other fields, so that a partial of another version is named as such and not
  // reported for a missing or unknown field.
  if (version != kPartialVersion) {
    return problem = "a partial of version " + wideText(version) + ", this program reads version " +
                     std::to_string(kPartialVersion),
           false;
  }
  if (!top.count("files", part.files) || !top.count("games", part.games) || !top.count("hands", part.hands) ||
      !top.count("drawn", part.drawn)) {
    return false;
  }
  const Value* seats = root.member("seats");
  if (seats == nullptr || seats->kind != Value::kArray || seats->items.size() != 4) {
    return problem = "\"seats\" is not an array of four seats", false;
  }
  if (!top.allUsed(2)) return false;
  for (std::size_t s = 0; s < 4; ++s) {
    const Value& object = seats->items[s];
    if (object.kind != Value::kObject) return problem = "a seat is not an object", false;
    Fields f(object, problem);
    SeatSums& seat = part.seats[s];
    if (!f.count("wins", seat.wins) || !f.count("self_drawn", seat.selfDrawn) || !f.count("won_hands", seat.wonHands) ||
        !f.count("self_drawn_hands", seat.selfDrawnHands) || !f.count("deal_ins", seat.dealIns) ||
        !f.count("ready", seat.ready) || !f.count("dealer_hands", seat.dealerHands) ||
        !f.count("dealer_repeats", seat.dealerRepeats) || !f.moments("tai", seat.tai) ||
        !f.moments("score", seat.score)) {
      return false;
    }
    const Value* placements = object.member("placements");
    if (placements == nullptr || placements->kind != Value::kArray || placements->items.size() != 4) {
      return problem = "\"placements\" is not an array of four counts", false;
    }
    // placeGame gives a seat one place per game, so its four counts have to add up to the number
    // of games.
    std::uint64_t games = 0;
    for (std::size_t r = 0; r < 4; ++r) {
      const Value& c = placements->items[r];
      if (c.kind != Value::kInteger || c.integer < 0 || c.integer > static_cast<Wide>(part.games)) {
        return problem = "\"placements\" is not an array of four counts", false;
      }
      seat.placements[r] = static_cast<std::uint64_t>(c.integer);
      games += seat.placements[r];
    }
    if (!f.allUsed(1)) return false;
    // Sums that no run could give: each hand counted at most once, a game in one place.
    if (games != part.games || seat.wonHands > part.hands || seat.selfDrawnHands > seat.wonHands ||
        seat.dealIns > part.hands || seat.ready > part.hands || seat.dealerRepeats > seat.dealerHands ||
        seat.score.n != part.hands || seat.tai.squares < 0 || seat.score.squares < 0) {
      // These bounds follow from LogFold::add: the per-hand flags rise at most once a hand, a
      // self-drawn hand is also a won one, and the score moments take one value per hand. The n of
      // the tai moments is left unchecked, as a win may lack a total.
      return problem = "the sums of seat " + std::to_string(s) + " do not fit together", false;
    }
  }
  if (part.drawn > part.hands) return problem = "more drawn hands than hands", false;
  return true;
}

}  // namespace

bool readPartial(std::string_view text, Sums& sums, std::string& problem) {
  Reader reader(text);
  // Everything is gathered here first and reaches `sums` only after the whole text has been read,
  // so a fault in the third partial does not leave the first two added.
  Sums all;
  std::size_t count = 0;
  while (!reader.atEnd()) {
    Value root;
    Sums part;
    if (!reader.read(root, problem) || !readOne(root, part, problem)) {
      // The number is given from the second partial on; a fault in the first is reported without
      // one, because the text may hold just that.
      if (count > 0) problem = "partial " + std::to_string(count + 1) + ": " + problem;
      return false;
    }
    add(all, part);
    ++count;
  }
  // Text that is empty or only blanks never enters the loop and counts as an error, not as sums of
  // zero.
  if (count == 0) return problem = "no partial in it", false;
  add(sums, all);
  return true;
}

}  // namespace stats
