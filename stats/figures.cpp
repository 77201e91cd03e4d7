/*
 * Turns the integer sums of a set of logs into estimates with 95 % intervals, and two such sets
 * into differences with p-values. seatFigures picks one seat's fields and hands each to rate or
 * mean; the entries of comparedFigures do the same for two sets through compareRates and
 * compareMeans. Where a figure is not defined its optional stays empty, and the later steps test
 * for that instead of dividing by zero. The functions keep no state beyond the constant table of
 * compared figures.
 */
#include "stats/figures.h"

#include <algorithm>
#include <cmath>

namespace stats {

namespace {

double toDouble(Wide value) { return static_cast<double>(value); }

// Φ(−|z|) · 2: the two-sided p of a standard normal z.
double twoSided(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

}  // namespace

// Needs k <= n, since past it p * (1 - p) is negative under the square root. For 1 of 10 the value
// is 0.1, the centre 0.211 and the half width 0.193, so the interval is 0.018 to 0.404 and does
// not lie evenly about the value.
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

// The values 1, 2 and 4 have n = 3, sum 7 and squares 21: the spread is 3 * 21 - 49 = 14, the
// variance 14 / (3 * 2) = 2.33 and the half width 1.73.
Estimate mean(const Moments& m) {
  Estimate e;
  e.n = m.n;
  if (m.n == 0) return e;
  const double nd = static_cast<double>(m.n);
  e.value = toDouble(m.sum) / nd;
  if (*e.value == 0) e.value = 0.0;  // never -0
  // One value has a mean but no spread to judge it by, so the bounds and the variance stay empty.
  if (m.n < 2) return e;
  // n·Σx² − (Σx)² exactly where it fits, so that the variance is never below 0.
  double spread = 0;
  Wide a = 0, b = 0, difference = 0;
  if (!__builtin_mul_overflow(static_cast<Wide>(m.n), m.squares, &a) && !__builtin_mul_overflow(m.sum, m.sum, &b) &&
      !__builtin_sub_overflow(a, b, &difference)) {
    spread = toDouble(difference);
  } else {
    // Long double may round two nearly equal products to a difference just below 0; the max that
    // follows lifts it to 0 before the square root.
    const long double sum = static_cast<long double>(m.sum);
    spread = static_cast<double>(static_cast<long double>(m.n) * static_cast<long double>(m.squares) - sum * sum);
  }
  const double variance = std::max(0.0, spread) / (nd * (nd - 1));
  const double half = kZ * std::sqrt(variance / nd);
  e.variance = variance;
  e.low = *e.value - half;
  e.high = *e.value + half;
  return e;
}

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
  if (se > 0) {
    d.low = *d.difference - kZ * se;
    d.high = *d.difference + kZ * se;
  }
  // Under the hypothesis of equal rates both sides share one rate. For 30 of 100 against 20 of 100
  // it is 0.25, the error 0.0612, z 1.63 and p about 0.10. Rates of 1 and 0 have p but no
  // interval, because the unpooled error is 0 there.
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
  // A side with a single value still gives a difference, but no interval or p.
  if (!ea.variance || !eb.variance) return d;
  const double se = std::sqrt(*ea.variance / static_cast<double>(a.n) + *eb.variance / static_cast<double>(b.n));
  if (se > 0) {
    d.low = *d.difference - kZ * se;
    d.high = *d.difference + kZ * se;
    d.p = twoSided(*d.difference / se);
  }
  return d;
}

// Placements of 2, 1, 0 and 1 games give n = 4, sum 2 + 2 + 4 = 8 and squares 2 + 4 + 16 = 22.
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
  // The numerators are the counts of hands, not s.wins and s.selfDrawn, which are reported beside
  // them as they are.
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

// Built on the first call and then shared. The lambdas capture nothing, so they convert to the
// plain function pointer of Compared. The flag must agree with the function called, since the text
// output scales by it.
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

}  // namespace stats
