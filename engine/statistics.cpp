// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Ranges, quantiles and exact intervals for p, built on the tails.

#include "engine/binomial.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Pellmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Prob(a <= Sn <= b) from the tails that do not cancel: both on the side of the range away from
// the mean where it lies beyond it, else one minus the two beyond it.
template <class Lower, class Upper>
double Range(double p, std::int64_t n, std::int64_t a, std::int64_t b, const Lower& lower,
             const Upper& upper) {
  if (std::isnan(p)) {
    return kNaN;
  }
  if (p <= 0.0) {
    return a == 0 ? 1.0 : 0.0;
  }
  if (p >= 1.0) {
    return b == n ? 1.0 : 0.0;
  }
  if (a == 0) {
    return lower(b);
  }
  if (b == n) {
    return upper(a);
  }
  const double mean = (static_cast<double>(n) + 1.0) * p;
  if (static_cast<double>(a) >= mean) {
    return upper(a) - upper(b + 1);
  }
  if (static_cast<double>(b) + 1.0 <= mean) {
    return lower(b) - lower(a - 1);
  }
  return (1.0 - lower(a - 1)) - upper(b + 1);
}

}  // namespace

double RangeProbability(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept {
  return Range(
      p, n, a, b, [&](std::int64_t x) { return LowerTail(p, n, x); },
      [&](std::int64_t x) { return UpperTail(p, n, x); });
}

double RangeProbabilityAccurate(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept {
  return Range(
      p, n, a, b, [&](std::int64_t x) { return LowerTailAccurate(p, n, x); },
      [&](std::int64_t x) { return UpperTailAccurate(p, n, x); });
}

double LogRangeProbability(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept {
  return std::log(RangeProbabilityAccurate(p, n, a, b));
}

std::int64_t Quantile(double p, std::int64_t n, double q) noexcept {
  if (!(q > 0.0)) {
    return 0;
  }
  std::int64_t low = 0;
  std::int64_t high = n;
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    if (LowerTailAccurate(p, n, middle) >= q) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

namespace {

// The double p in [0, 1] where the increasing `f(p) >= target` first holds, by bisection over
// the doubles themselves.
template <class F>
double Crossing(const F& f, double target) {
  std::uint64_t low = 0;
  std::uint64_t high = std::bit_cast<std::uint64_t>(1.0);
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (f(std::bit_cast<double>(middle)) >= target) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return std::bit_cast<double>(high);
}

}  // namespace

Interval ExactInterval(std::int64_t n, std::int64_t x, double level) noexcept {
  const double alpha = 1.0 - level;
  Interval interval{0.0, 1.0};
  if (x > 0) {
    interval.lower = Crossing([&](double p) { return UpperTailAccurate(p, n, x); }, alpha / 2);
  }
  if (x < n) {
    interval.upper =
        Crossing([&](double p) { return 1.0 - LowerTailAccurate(p, n, x); }, 1.0 - alpha / 2);
  }
  return interval;
}

}  // namespace Pellmora
