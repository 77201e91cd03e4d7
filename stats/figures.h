#pragma once
// The figures made of the sums: rates with their Wilson intervals, means with their
// normal intervals, and the differences of two sets of logs with their p-values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "stats/sums.h"

namespace stats {

inline constexpr double kZ = 1.959963984540054;  // two-sided 95 %

// A rate or a mean with its 95 % interval; none where it is not defined.
struct Estimate {
  std::optional<double> value;
  std::optional<double> low;
  std::optional<double> high;
  std::uint64_t n = 0;
  // For a mean, its sample variance (n - 1), to compare two means; none when n < 2.
  std::optional<double> variance;
};
// k of n, with the Wilson score interval.
Estimate rate(std::uint64_t k, std::uint64_t n);
// The mean of the moments, with mean ± z·s/√n.
Estimate mean(const Moments& m);

// A difference of two rates or two means, A − B, with its 95 % interval and two-sided p.
struct Difference {
  std::optional<double> a, b, difference, low, high, p;
};
// Rates: two-proportion z-test, pooled for p, unpooled for the interval.
Difference compareRates(std::uint64_t ka, std::uint64_t na, std::uint64_t kb, std::uint64_t nb);
// Means: Welch's z with the normal distribution.
Difference compareMeans(const Moments& a, const Moments& b);

// The figures of one seat, by name, in the order every output gives them.
struct SeatFigures {
  std::uint64_t hands, wins, selfDrawn, dealIns, ready, dealerHands, dealerRepeats, games;
  std::array<std::uint64_t, 4> placements;
  Estimate winRate, selfDrawnRate, dealInRate, readyRate, taiPerWin, scorePerHand, averagePlacement, firstRate;
};
SeatFigures seatFigures(const Sums& sums, std::size_t seat);
// The moments of a seat's placements (1 to 4, one per game).
Moments placementMoments(const SeatSums& seat);

// The rates and means that --versus compares.
struct Compared {
  std::string_view name;   // JSON and TSV
  std::string_view title;  // the text table's
  bool isRate;
  Difference (*compare)(const Sums& a, const Sums& b, std::size_t seat);
};
const std::vector<Compared>& comparedFigures();

}  // namespace stats
