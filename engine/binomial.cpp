// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "engine/binomial.hpp"

#include "engine/internal.hpp"

#include <cmath>
#include <limits>

namespace Pellmora {

// Computes binomial probabilities for n trials with success chance p: the two tails, the
// single-count term and their logarithms. The first two functions give the factors of one term,
// the probability of a single arrangement of k successes and the number of such arrangements.
// Plain tails go to direct sums up to kMaxDirectN and to LargeN above it, while logarithms and
// point probabilities use LargeN for every n. The correctly rounded forms settle the edges first
// and leave the rest to LargeN. Nothing here keeps state between calls.
double ProbPattern(double p, std::int32_t n, std::int32_t k) noexcept {
  if (k == 0) {
    if (p >= 1.0) {
      return 0.0;
    }
    return std::exp(std::log(1.0 - p) * n);
  }
  if (k == n) {
    if (p <= 0.0) {
      return 0.0;
    }
    return std::exp(std::log(p) * n);
  }
  // With 0 < k < n both outcomes must occur, so a certain outcome gives 0; returning here also
  // keeps log(0) out of the sum below. A NaN p fails both tests and comes out as NaN.
  if (p <= 0.0 || p >= 1.0) {
    return 0.0;
  }
  const std::int32_t failures = n - k;
  const double t = std::log(1.0 - p) * failures;
  // The logarithms are added before the one exp, so neither power can underflow on its own. For p
  // = 0.5, n = 3, k = 1 this is exp(3 log 0.5) = 0.125.
  return std::exp(std::log(p) * k + t);
}

// Multiplies (n + 1 - i) / i for i from y down to 1, so the cost grows with y. C(5, 2) is 4/2 = 2,
// then 5/1 * 2 = 10. Partial products never exceed the final one, apart from rounding. A y outside
// 1..n-1 gives 1, which is the coefficient for y = 0 and y = n.
double Combi(std::int32_t n, std::int32_t y) noexcept {
  double r = 1.0;
  if (y < 1 || y >= n) {
    return r;
  }
  double i = y;
  const double m = static_cast<double>(n) + 1.0;
  do {
    r = ((m - i) / i) * r;
    i = i - 1.0;
  } while (i >= 1.0);
  return r;
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// The edge cases give the values the direct sums give, or their logarithms; the large-n methods
// are only asked for 0 < p < 1. Up to kMaxDirectN the accurate tails are summed in pairs of
// doubles, above it they come from the large-n methods.
double LowerLargeN(double p, std::int64_t n, std::int64_t x, LargeN::Output output) noexcept {
  const bool logs = output == LargeN::Output::kLog;
  // NaN fails every comparison below, so without this test it would reach LargeN.
  if (std::isnan(p)) {
    return kNaN;
  }
  // This must come before the p >= 1 test: at p = 1 and x = n the tail is 1, not 0.
  if (p <= 0.0 || x == n) {
    return logs ? 0.0 : 1.0;
  }
  if (p >= 1.0) {
    return logs ? kMinusInfinity : 0.0;
  }
  return LargeN::LowerTail(p, n, x, output, n <= kMaxDirectN && !logs).value;
}

double UpperLargeN(double p, std::int64_t n, std::int64_t x, LargeN::Output output) noexcept {
  const bool logs = output == LargeN::Output::kLog;
  if (std::isnan(p)) {
    return kNaN;
  }
  // Mirror of the lower tail: x = 0 is settled before p <= 0, because at p = 0 and x = 0 the tail
  // is 1.
  if (p >= 1.0 || x == 0) {
    return logs ? 0.0 : 1.0;
  }
  if (p <= 0.0) {
    return logs ? kMinusInfinity : 0.0;
  }
  return LargeN::UpperTail(p, n, x, output, n <= kMaxDirectN && !logs).value;
}

double PointLargeN(double p, std::int64_t n, std::int64_t x, LargeN::Output output) noexcept {
  const bool logs = output == LargeN::Output::kLog;
  if (std::isnan(p)) {
    return kNaN;
  }
  // p = 0 or 1 puts all of the distribution on x = 0 or x = n.
  if (p <= 0.0 || p >= 1.0) {
    // For p = 1 and n = 10 only x = 10 gets probability 1, or logarithm 0.
    const bool all = x == (p <= 0.0 ? 0 : n);
    return logs ? (all ? 0.0 : kMinusInfinity) : (all ? 1.0 : 0.0);
  }
  return LargeN::Point(p, n, x, output).value;
}

}  // namespace

double LowerTail(double p, std::int64_t n, std::int64_t x) noexcept {
  if (n <= kMaxDirectN) {
    // The casts lose nothing, since 0 <= x <= n <= kMaxDirectN here.
    return LowerTailSum(p, static_cast<std::int32_t>(n), static_cast<std::int32_t>(x));
  }
  return LowerLargeN(p, n, x, LargeN::Output::kValue);
}

double UpperTail(double p, std::int64_t n, std::int64_t x) noexcept {
  if (n <= kMaxDirectN) {
    return UpperTailSum(p, static_cast<std::int32_t>(n), static_cast<std::int32_t>(x));
  }
  return UpperLargeN(p, n, x, LargeN::Output::kValue);
}

// Both tails include x itself, so they add up to 1 plus the probability of x: n = 2, p = 0.5, x =
// 1 gives 0.75 and 0.75.
TailPair Tails(double p, std::int64_t n, std::int64_t x) noexcept {
  if (n <= kMaxDirectN) {
    return {LowerTail(p, n, x), UpperTail(p, n, x)};
  }
  // A degenerate or NaN p goes through the single-tail helpers, which settle it without calling
  // LargeN.
  if (std::isnan(p) || p <= 0.0 || p >= 1.0) {
    return {LowerLargeN(p, n, x, LargeN::Output::kValue),
            UpperLargeN(p, n, x, LargeN::Output::kValue)};
  }
  const LargeN::TailPair tails = LargeN::Tails(p, n, x);
  return {tails.lower.value, tails.upper.value};
}

namespace {

// A correctly rounded quantity: the edges as the other paths give them, else LargeN's.
double Correct(Quantity quantity, double p, std::int64_t n, std::int64_t x, bool logs) noexcept {
  if (std::isnan(p)) {
    return kNaN;
  }
  // Probability 1 or 0 in the requested form; the logarithm of 0 is minus infinity.
  const auto whole = [logs] { return logs ? 0.0 : 1.0; };
  const auto none = [logs] { return logs ? kMinusInfinity : 0.0; };
  switch (quantity) {
    case Quantity::kLower:
      if (p <= 0.0 || x == n) {
        return whole();
      }
      if (p >= 1.0) {
        return none();
      }
      break;
    case Quantity::kUpper:
      if (p >= 1.0 || x == 0) {
        return whole();
      }
      if (p <= 0.0) {
        return none();
      }
      break;
    case Quantity::kPoint:
      if (p <= 0.0 || p >= 1.0) {
        return x == (p <= 0.0 ? 0 : n) ? whole() : none();
      }
      break;
  }
  // Reached only with 0 < p < 1, and for every n: there is no switch to the direct sums at
  // kMaxDirectN.
  return LargeN::CorrectlyRounded(quantity, p, n, x, logs);
}

}  // namespace

TailPair TailsAccurate(double p, std::int64_t n, std::int64_t x) noexcept {
  // At x = 0 the upper tail is exactly 1 and at x = n the lower one is, so the joint routine is
  // kept for 0 < x < n.
  if (std::isnan(p) || p <= 0.0 || p >= 1.0 || x <= 0 || x >= n) {
    return {LowerTailAccurate(p, n, x), UpperTailAccurate(p, n, x)};
  }
  TailPair tails{};
  LargeN::CorrectlyRoundedTails(p, n, x, tails.lower, tails.upper);
  return tails;
}

double LowerTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept {
  return Correct(Quantity::kLower, p, n, x, false);
}

double UpperTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept {
  return Correct(Quantity::kUpper, p, n, x, false);
}

double LogLowerTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept {
  return Correct(Quantity::kLower, p, n, x, true);
}

double LogUpperTailAccurate(double p, std::int64_t n, std::int64_t x) noexcept {
  return Correct(Quantity::kUpper, p, n, x, true);
}

double PointProbabilityAccurate(double p, std::int64_t n, std::int64_t x) noexcept {
  return Correct(Quantity::kPoint, p, n, x, false);
}

double LogPointProbabilityAccurate(double p, std::int64_t n, std::int64_t x) noexcept {
  return Correct(Quantity::kPoint, p, n, x, true);
}

// No branch on n, unlike LowerTail: a small n also goes to LargeN, since the logarithm of a direct
// sum would be lost once the sum underflows to 0.
double LogLowerTail(double p, std::int64_t n, std::int64_t x) noexcept {
  return LowerLargeN(p, n, x, LargeN::Output::kLog);
}

double LogUpperTail(double p, std::int64_t n, std::int64_t x) noexcept {
  return UpperLargeN(p, n, x, LargeN::Output::kLog);
}

double PointProbability(double p, std::int64_t n, std::int64_t x) noexcept {
  return PointLargeN(p, n, x, LargeN::Output::kValue);
}

double LogPointProbability(double p, std::int64_t n, std::int64_t x) noexcept {
  return PointLargeN(p, n, x, LargeN::Output::kLog);
}

}  // namespace Pellmora
