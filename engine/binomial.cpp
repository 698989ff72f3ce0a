// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "engine/binomial.hpp"

#include "engine/internal.hpp"

#include <cmath>
#include <limits>

namespace Pellmora {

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
  if (p <= 0.0 || p >= 1.0) {
    return 0.0;
  }
  const std::int32_t failures = n - k;
  const double t = std::log(1.0 - p) * failures;
  return std::exp(std::log(p) * k + t);
}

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

// The edge cases give the values the direct sums give; the large-n methods are only asked
// for 0 < p < 1 and a tail that is not all of the distribution. Up to kMaxDirectN the tails
// are summed in pairs of doubles, above it they come from the large-n methods.
double LowerTailLargeN(double p, std::int32_t n, std::int32_t x) noexcept {
  if (std::isnan(p)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (p <= 0.0 || x == n) {
    return 1.0;
  }
  if (p >= 1.0) {
    return 0.0;
  }
  return LargeN::LowerTail(p, n, x, n <= kMaxDirectN).value;
}

double UpperTailLargeN(double p, std::int32_t n, std::int32_t x) noexcept {
  if (std::isnan(p)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (p >= 1.0 || x == 0) {
    return 1.0;
  }
  if (p <= 0.0) {
    return 0.0;
  }
  return LargeN::UpperTail(p, n, x, n <= kMaxDirectN).value;
}

}  // namespace

double LowerTail(double p, std::int32_t n, std::int32_t x) noexcept {
  return n <= kMaxDirectN ? LowerTailSum(p, n, x) : LowerTailLargeN(p, n, x);
}

double UpperTail(double p, std::int32_t n, std::int32_t x) noexcept {
  return n <= kMaxDirectN ? UpperTailSum(p, n, x) : UpperTailLargeN(p, n, x);
}

TailPair Tails(double p, std::int32_t n, std::int32_t x) noexcept {
  if (n <= kMaxDirectN) {
    return {LowerTailSum(p, n, x), UpperTailSum(p, n, x)};
  }
  if (std::isnan(p) || p <= 0.0 || p >= 1.0 || x == 0 || x == n) {
    return {LowerTailLargeN(p, n, x), UpperTailLargeN(p, n, x)};
  }
  const LargeN::TailPair tails = LargeN::Tails(p, n, x);
  return {tails.lower.value, tails.upper.value};
}

double LowerTailAccurate(double p, std::int32_t n, std::int32_t x) noexcept {
  return LowerTailLargeN(p, n, x);
}

double UpperTailAccurate(double p, std::int32_t n, std::int32_t x) noexcept {
  return UpperTailLargeN(p, n, x);
}

}  // namespace Pellmora
