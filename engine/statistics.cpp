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

// z <= 0 with Phi(z) = tail for 0 < tail <= 1/2, within 4.5e-4 (the rational approximation of
// Abramowitz and Stegun, 26.2.23): a start for the searches, which need only a few digits of it.
double NormalQuantile(double tail) {
  const double t = std::sqrt(-2.0 * std::log(tail));
  return -(t - (2.515517 + t * (0.802853 + t * 0.010328)) /
                   (1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308))));
}

// z with Phi(z) = q for 0 < q < 1.
double NormalQuantileOf(double q) { return q > 0.5 ? -NormalQuantile(1.0 - q) : NormalQuantile(q); }

// The a below p (0 < p < 1) where KL(a || p) = c, by Newton's method in log a, whose slope is a
// log(a (1 - p) / (p (1 - a))); from the quadratic term of KL. A start for the quantile's search.
double CountRootBelow(double p, double c) {
  const double a0 = p - std::sqrt(2.0 * c * p * (1.0 - p));
  double v = a0 > 0.0 ? std::log(a0) : std::log(p) - 1.0;
  const double logP = std::log(p);
  const double logQ = std::log1p(-p);
  for (int i = 0; i < 30; ++i) {
    const double a = std::exp(v);
    const double rest = std::log1p(-a);
    const double kl = a * (v - logP) + (1.0 - a) * (rest - logQ);
    const double slope = a * (v - logP - rest + logQ);
    const double step = (kl - c) / slope;
    v = std::min(v - step, logP);
    if (!(std::fabs(step) >= 1e-4)) {
      break;
    }
  }
  return std::exp(v);
}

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
    const double lower = LargeN::LowerTail(p, n, x).value;
    if (std::fabs(lower - q) > kFastMargin * q + kFastFloor) {
      return lower > q;
    }
  } else {
    const double rest = 1.0 - q;
    const double upper = LargeN::UpperTail(p, n, x + 1).value;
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
  double guess = 0.0;
  if (std::fabs(z) < 3.0) {
    const double skew = (1.0 - 2.0 * p) / sigma;
    guess = nn * p + sigma * (z + skew * (z * z - 1.0) / 6.0) - 0.5;
  } else {
    // Farther out, where the skewness term no longer keeps up: (X + 1/2) / n at the signed root
    // of the deviance, as the interval's starts.
    const double c = z * z / (2.0 * nn);
    const double a = z < 0.0 ? CountRootBelow(p, c) : 1.0 - CountRootBelow(1.0 - p, c);
    guess = nn * a - 0.5;
  }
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

// The p below a (0 < a < 1) where KL(a || p) = a log(a / p) + (1 - a) log((1 - a) / (1 - p)) = c,
// by Newton's method in log p, whose slope is (p - a) / (1 - p); from the quadratic term of KL.
// The binomial tail beyond n a is close to the normal one of the signed root sqrt(2 n KL) (the
// large deviations' rate, exact to first order at every n), so the root is a start within a few
// per cent of the interval's bound.
double DevianceRootBelow(double a, double c) {
  // (n - 1/2) / n rounds to 1 for n near 2^53.
  a = std::min(a, 1.0 - 0x1p-53);
  double p = a - std::sqrt(2.0 * c * a * (1.0 - a));
  double u = p > 0.0 ? std::log(p) : std::log(a) - 1.0;
  for (int i = 0; i < 30; ++i) {
    p = std::exp(u);
    const double kl = a * (std::log(a) - u) + (1.0 - a) * (std::log1p(-a) - std::log1p(-p));
    const double step = (kl - c) * (1.0 - p) / (p - a);
    u = std::min(u - step, std::log(a));
    if (std::fabs(step) < 1e-3) {
      break;
    }
  }
  return std::exp(u);
}

// The p in (low, high) where the tail `upper` ? Prob(Sn >= x) : Prob(Sn <= x) equals target
// (0 < target < 1): Halley's method on h(t) = log tail - log target, in t = log p where the root
// lies below 1/2 and t = log(1 - p) above, where the tail's logarithm is nearly linear in t.
// With g = d log tail / dp = n Prob(Sn-1 = j) / tail (j = x - 1, the upper tail) or minus that
// (j = x, the lower), and G = d log |tail'| / dp = j / p - (n - 1 - j) / (1 - p): h' = g p' and
// h'' = g (G - g) p'^2 + g p'' with p' = p'' = p for log p and -(1 - p) for log(1 - p), so that a
// step costs the tail and the term alone. The steps stay inside the bracket the values have
// found and bisect it where one would leave; the last is taken from within 1e-5 of the target in
// log tail, which leaves the log tail within about 1e-15 of it (Halley's error cubes each step).
double TailRoot(std::int64_t n, std::int64_t x, bool upper, double target, double start, double low,
                double high) {
  const double logTarget = std::log(target);
  const double logN = std::log(static_cast<double>(n));
  const auto j = static_cast<double>(upper ? x - 1 : x);
  const double rest = static_cast<double>(n - 1) - j;
  const bool complement = start > 0.5;
  const double least = std::numeric_limits<double>::min();
  // t at p, and p at t.
  const auto toT = [&](double p) {
    return complement ? std::log(std::max(1.0 - p, least)) : std::log(std::max(p, least));
  };
  const auto toP = [&](double t) { return complement ? -std::expm1(t) : std::exp(t); };
  // The bracket in t: tBelow where the tail is below target, tAbove where above.
  double tLow = toT(low);
  double tHigh = toT(high);
  double t = toT(std::clamp(start, low, high));
  double previous = -1.0;
  for (int i = 0; i < 100; ++i) {
    const double p = std::clamp(toP(t), least, 1.0 - 0x1p-53);
    if (p == previous && std::fabs(toP(tLow) - toP(tHigh)) <= 4.0 * (std::nextafter(p, 2.0) - p)) {
      // A root between two neighbouring doubles, as near 1 at n beyond 10^15: either will do.
      return p;
    }
    previous = p;
    const double logTail = upper ? LogUpperTail(p, n, x) : LogLowerTail(p, n, x);
    const double value = logTail - logTarget;
    if (value == 0.0) {
      return p;
    }
    // Which end of the bracket t becomes: the upper tail grows with p, the lower falls.
    const bool pTooHigh = (value > 0.0) == upper;
    (pTooHigh ? tHigh : tLow) = t;
    const double logTerm = logN + LogPointProbability(p, n - 1, upper ? x - 1 : x);
    const double g = (upper ? 1.0 : -1.0) * std::exp(logTerm - logTail);
    const double bigG = j / p - rest / (1.0 - p);
    const double d1 = complement ? -(1.0 - p) : p;
    const double slope = g * d1;
    const double curvature = g * (bigG - g) * d1 * d1 + g * d1;
    const double step = 2.0 * value * slope / (2.0 * slope * slope - value * curvature);
    if (std::fabs(value) <= 1e-5) {
      t -= step;
      break;
    }
    // A step that would leave the bracket (or is no number) bisects it instead.
    const double next = t - step;
    const double lowT = std::min(tLow, tHigh);
    const double highT = std::max(tLow, tHigh);
    t = next > lowT && next < highT ? next : 0.5 * (tLow + tHigh);
    if (highT - lowT <= 1e-15 * std::max(1.0, std::fabs(t))) {
      break;
    }
  }
  return std::clamp(toP(t), least, 1.0 - 0x1p-53);
}

}  // namespace

Interval ExactInterval(std::int64_t n, std::int64_t x, double level) noexcept {
  if (!(level > 0.0 && level < 1.0) || n <= 0 || x < 0 || x > n) {
    return {kNaN, kNaN};
  }
  const double half = (1.0 - level) / 2.0;
  const auto nn = static_cast<double>(n);
  const auto xx = static_cast<double>(x);
  // Each start from the signed root of the deviance with the continuity correction.
  const double z = NormalQuantile(half);
  const double c = z * z / (2.0 * nn);
  Interval interval{0.0, 1.0};
  // The lower bound lies below x / n, where Prob(Sn >= x) is at least 1/2, the upper above it.
  if (x > 0) {
    interval.lower =
        TailRoot(n, x, true, half, DevianceRootBelow((xx - 0.5) / nn, c), 0.0, xx / nn);
  }
  if (x < n) {
    // Above a, as 1 minus the failures' root below 1 - a.
    const double start = 1.0 - DevianceRootBelow((nn - xx - 0.5) / nn, c);
    interval.upper = TailRoot(n, x, false, half, start, xx / nn, 1.0);
  }
  return interval;
}

}  // namespace Pellmora
