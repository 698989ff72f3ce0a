// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Ranges, quantiles and exact intervals for p, built on the tails.

#include "engine/binomial.hpp"
#include "engine/internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace Pellmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Prob(a <= Sn <= b), or its log: the edges, a range from 0 or to n as the tail it is (by `lower`
// and `upper`, the form asked for), else the correctly rounded range (accurate_range.cpp), which
// keeps its digits where the tails beyond it cancel.
template <class Lower, class Upper>
double Range(double p, std::int64_t n, std::int64_t a, std::int64_t b, bool logs,
             const Lower& lower, const Upper& upper) {
  if (std::isnan(p) || a < 0 || a > b || b > n) {
    return kNaN;
  }
  const double whole = logs ? 0.0 : 1.0;
  const double none = logs ? kMinusInfinity : 0.0;
  if (p <= 0.0) {
    return a == 0 ? whole : none;
  }
  if (p >= 1.0) {
    return b == n ? whole : none;
  }
  if (a == 0) {
    return b == n ? whole : lower(b);
  }
  if (b == n) {
    return upper(a);
  }
  return LargeN::RangeCorrectlyRounded(p, n, a, b, logs);
}

}  // namespace

double RangeProbabilityAccurate(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept {
  return Range(
      p, n, a, b, false, [&](std::int64_t x) { return LowerTailAccurate(p, n, x); },
      [&](std::int64_t x) { return UpperTailAccurate(p, n, x); });
}

// The seven decimals take the correctly rounded range too: below kMaxDirectN the fast tails keep
// only what seven decimals need, and above it a difference of them would not keep 2e-15.
double RangeProbability(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept {
  return RangeProbabilityAccurate(p, n, a, b);
}

double LogRangeProbability(double p, std::int64_t n, std::int64_t a, std::int64_t b) noexcept {
  return Range(
      p, n, a, b, true, [&](std::int64_t x) { return LogLowerTailAccurate(p, n, x); },
      [&](std::int64_t x) { return LogUpperTailAccurate(p, n, x); });
}

namespace {

// z <= 0 with Phi(z) = tail for 0 < tail <= 1/2, by Newton's method on log Phi(z) = log(erfcx(w)
// / 2) - w^2, w = -z / sqrt 2, whose slope is the density over Phi; from a start by the tail's
// logarithm. A start for the quantile's search and the interval's, which need a few digits.
double NormalQuantile(double tail) {
  const double target = std::log(tail);
  double z = std::min(-std::sqrt(-2.0 * target) + 1.0, 0.0);
  for (int i = 0; i < 20; ++i) {
    const double w = -z / std::numbers::sqrt2;
    // Phi(z) e^(w^2) = erfcx(w) / 2: beyond 8 by its asymptotic series, to 1e-7 there.
    const double w2 = 1.0 / (w * w);
    const double scaled =
        w < 8.0 ? 0.5 * LargeN::ScaledErfc(w)
                : 0.5 / (w * std::sqrt(std::numbers::pi)) *
                      (1.0 - 0.5 * w2 * (1.0 - 1.5 * w2 * (1.0 - 2.5 * w2 * (1.0 - 3.5 * w2))));
    const double logPhi = std::log(scaled) - w * w;
    // density / Phi = e^(-z^2 / 2) / (sqrt(2 pi) Phi) = 1 / (sqrt(2 pi) scaled)
    const double slope = 1.0 / (std::sqrt(2.0 * std::numbers::pi) * scaled);
    const double step = (logPhi - target) / slope;
    z = std::min(z - step, 0.0);
    if (std::fabs(step) < 1e-9) {
      break;
    }
  }
  return z;
}

// z with Phi(z) = q for 0 < q < 1.
double NormalQuantileOf(double q) { return q > 0.5 ? -NormalQuantile(1.0 - q) : NormalQuantile(q); }

// How far the fast tails may be from the exact ones, with room to spare (they are within 1.5e-15
// relative on every reference set, and within half the least subnormal besides where they
// underflow): beyond it their side of q is certain.
constexpr double kFastMargin = 1e-9;
constexpr double kFastFloor = 0x1p-1070;

// Whether Prob(Sn <= x) >= q for 0 < p < 1 and 0 < q < 1: from the fast tails where they lie
// clear of q (for q above 1/2 the upper tail beyond x against 1 - q, which is exact), else by
// the exact comparison.
bool AtLeast(double p, std::int64_t n, std::int64_t x, double q) {
  if (x < 0) {
    return false;
  }
  if (x >= n) {
    return true;
  }
  if (q <= 0.5) {
    const double lower = LowerTail(p, n, x);
    if (std::fabs(lower - q) > kFastMargin * q + kFastFloor) {
      return lower > q;
    }
  } else {
    const double rest = 1.0 - q;
    const double upper = UpperTail(p, n, x + 1);
    if (std::fabs(upper - rest) > kFastMargin * rest + kFastFloor) {
      return upper < rest;
    }
  }
  return LargeN::CompareLowerTail(p, n, x, q) >= 0;
}

}  // namespace

std::int64_t Quantile(double p, std::int64_t n, double q) noexcept {
  if (!(q > 0.0) || std::isnan(p) || p <= 0.0 || n <= 0) {
    return 0;
  }
  if (p >= 1.0 || q >= 1.0) {
    return n;
  }
  // The Cornish-Fisher start: the normal quantile with the skewness term and the continuity
  // correction, then steps that double until they pass the quantile, then bisection.
  const auto nn = static_cast<double>(n);
  const double sigma = std::sqrt(nn * p * (1.0 - p));
  const double z = NormalQuantileOf(q);
  const double skew = (1.0 - 2.0 * p) / sigma;
  const double guess = nn * p + sigma * (z + skew * (z * z - 1.0) / 6.0) - 0.5;
  std::int64_t x =
      std::isfinite(guess) ? static_cast<std::int64_t>(std::clamp(std::ceil(guess), 0.0, nn)) : 0;
  std::int64_t low = 0;   // Prob(Sn <= low - 1) < q
  std::int64_t high = n;  // Prob(Sn <= high) >= q
  if (AtLeast(p, n, x, q)) {
    high = x;
    for (std::int64_t step = 1; x - step >= 0; step *= 2) {
      if (!AtLeast(p, n, x - step, q)) {
        low = x - step + 1;
        break;
      }
      high = x - step;
    }
  } else {
    low = x + 1;
    for (std::int64_t step = 1; x + step < n; step *= 2) {
      if (AtLeast(p, n, x + step, q)) {
        high = x + step;
        break;
      }
      low = x + step + 1;
    }
  }
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    if (AtLeast(p, n, middle, q)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

namespace {

// The p in (0, 1) where the tail `upper` ? Prob(Sn >= x) : Prob(Sn <= x) equals target (0 <
// target < 1): Newton's method on log tail in log p, whose slope is p times the tail's
// derivative, n Prob(Sn-1 = x - 1) or -n Prob(Sn-1 = x), over the tail; kept inside the
// bracket that the steps have found, bisected where a step leaves it. Stops where a step moves p
// by less than 2e-16 of itself.
double TailRoot(std::int64_t n, std::int64_t x, bool upper, double target, double start) {
  const double logTarget = std::log(target);
  const double logN = std::log(static_cast<double>(n));
  double low = std::log(std::numeric_limits<double>::min());  // log p: tail below target
  double high = 0.0;                                          // above
  const auto side = [&](double u, double& value, double& slope) {
    const double p = std::exp(u);
    const double logTail = upper ? LogUpperTail(p, n, x) : LogLowerTail(p, n, x);
    const double logDensity = logN + LogPointProbability(p, n - 1, upper ? x - 1 : x);
    value = logTail - logTarget;
    // d log tail / d log p, positive for the upper tail, negative for the lower.
    slope = (upper ? 1.0 : -1.0) * std::exp(logDensity + u - logTail);
    return value;
  };
  double u = std::log(std::clamp(start, 1e-300, 1.0 - 1e-16));
  for (int i = 0; i < 200; ++i) {
    double value = 0.0;
    double slope = 0.0;
    side(u, value, slope);
    if (value == 0.0) {
      break;
    }
    // Upper: value grows with u; lower: it falls.
    if ((value < 0.0) == upper) {
      low = u;
    } else {
      high = u;
    }
    double next = u - value / slope;
    if (!(next > std::min(low, high) && next < std::max(low, high))) {
      next = 0.5 * (low + high);
    }
    const double change = std::fabs(std::exp(next) - std::exp(u));
    u = next;
    if (change <= 2e-16 * std::exp(u) || std::fabs(high - low) <= 1e-16) {
      break;
    }
  }
  return std::exp(u);
}

}  // namespace

Interval ExactInterval(std::int64_t n, std::int64_t x, double level) noexcept {
  if (!(level > 0.0 && level < 1.0) || n <= 0 || x < 0 || x > n) {
    return {kNaN, kNaN};
  }
  const double alpha = 1.0 - level;
  const double half = alpha / 2.0;
  const auto nn = static_cast<double>(n);
  const auto xx = static_cast<double>(x);
  // Starts from the normal approximation to each bound, kept inside (0, 1).
  const double z = -NormalQuantile(half);
  const double spread = z * std::sqrt(std::max(xx * (nn - xx), 1.0)) / nn / std::sqrt(nn);
  Interval interval{0.0, 1.0};
  if (x > 0) {
    const double start = std::max(xx / nn - spread, 0.1 * xx / nn * half);
    interval.lower = TailRoot(n, x, true, half, start);
  }
  if (x < n) {
    const double start = std::min(xx / nn + spread, 1.0 - 0.1 * (nn - xx) / nn * half);
    interval.upper = TailRoot(n, x, false, half, std::max(start, (xx + 1.0) / (2.0 * nn)));
  }
  return interval;
}

}  // namespace Pellmora
