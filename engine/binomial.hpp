// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace Pellmora {

// The largest n for which every C(n, k) is a finite double, so that the tails are the
// direct sums of the binomial terms; above it they come from the incomplete beta function.
inline constexpr std::int32_t kMaxDirectN = 1029;

// The largest count the engine takes: below 2^53 every count, and n + 1, is exact in double.
inline constexpr std::int64_t kMaxCount = (std::int64_t{1} << 53) - 1;

// The engine's accuracy above kMaxDirectN, relative, for each tail, each logarithm of one and
// each point probability wherever the value exceeds 1e-290 (below, it holds relative to 1e-290).
inline constexpr double kTailAccuracy = 1.5e-15;

// Prob(Sn <= x) and Prob(Sn >= x) for 1 <= n <= kMaxCount, 0 <= x <= n, 0 <= p <= 1 or NaN p:
// the direct sums up to kMaxDirectN (within about 1e-13 absolute), the regularized incomplete
// beta function above, within kTailAccuracy at a cost that does not grow with n.
double LowerTail(double p, std::int64_t n, std::int64_t x) noexcept;
double UpperTail(double p, std::int64_t n, std::int64_t x) noexcept;

// Both, for a caller that shows both: the same values to the bits, with the binomial term that
// the two large-n tails start from, at x and at the count next to it, formed once.
struct TailPair {
  double lower;
  double upper;
};
TailPair Tails(double p, std::int64_t n, std::int64_t x) noexcept;

// The same tails correctly rounded: the double nearest the exact tail for the double p, for
// callers that show all the digits (and every n, where the direct sums lose the small tails to
// cancellation and pass 1 by their rounding); subnormal results are the nearest subnormal.
double LowerTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept;
double UpperTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept;
// Both at once, the same values, from one tail and the term at x where that settles both.
TailPair TailsAccurate(double p, std::int64_t n, std::int64_t x) noexcept;
// The logarithms, the point probability and its logarithm, correctly rounded likewise; a
// logarithm nearer 0 than the least subnormal is -0.
double LogLowerTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept;
double LogUpperTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept;
double PointProbabilityAccurate(double p, std::int64_t n, std::int64_t x) noexcept;
double LogPointProbabilityAccurate(double p, std::int64_t n, std::int64_t x) noexcept;

// The natural logarithms of the two tails, and Prob(Sn = x) with its logarithm, for the same
// inputs and every n, from the same methods as the tails: within kTailAccuracy, the logarithms
// finite however far below the least double the value lies, and -infinity only where it is 0
// (p = 0 or 1 and x beyond the one count that has all of the distribution). A logarithm near
// 0 comes from the small complement of its tail, without cancellation.
double LogLowerTail(double p, std::int64_t n, std::int64_t x) noexcept;
double LogUpperTail(double p, std::int64_t n, std::int64_t x) noexcept;
double PointProbability(double p, std::int64_t n, std::int64_t x) noexcept;
double LogPointProbability(double p, std::int64_t n, std::int64_t x) noexcept;

// Prob(a <= Sn <= b) for 0 <= a <= b <= n, in the same three forms as the tails: as the seven
// decimals need it, in full precision, and as its natural logarithm.
double RangeProbability(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept;
double RangeProbabilityAccurate(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept;
double LogRangeProbability(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept;

// The smallest X with Prob(Sn <= X) >= q for 0 <= q <= 1 (0 for q = 0), decided exactly against
// the double q.
std::int64_t Quantile(double p, std::int64_t n, double q) noexcept;

// The exact (Clopper-Pearson) interval for p from x successes in n trials at a level 0 < level
// < 1: the alpha / 2 quantile of Beta(x, n - x + 1) (0 for x = 0) and the 1 - alpha / 2 quantile
// of Beta(x + 1, n - x) (1 for x = n), alpha = 1 - level.
struct Interval {
  double lower;
  double upper;
};
Interval ExactInterval(std::int64_t n, std::int64_t x, double level) noexcept;

}  // namespace Pellmora
