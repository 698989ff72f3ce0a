// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The logarithms of the tails and the point probability: their values at the edges of the
// inputs, exact small cases, and agreement with the engine's accurate tails, an independent
// method, wherever those are representable.

#include "engine/binomial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Pellmora {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

static_assert(noexcept(LogLowerTail(0.5, 1, 0)) && noexcept(LogUpperTail(0.5, 1, 0)) && noexcept(
    PointProbability(0.5, 1, 0)) && noexcept(LogPointProbability(0.5, 1, 0)));

double RelativeError(double value, double exact) {
  return std::fabs(value - exact) / std::fabs(exact);
}

// -infinity exactly where the value is 0: p = 0 or 1 with x off the one count they allow.
TEST(LogTails, EdgesOfTheInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(LogLowerTail(nan, 10, 3)));
  EXPECT_TRUE(std::isnan(LogUpperTail(nan, 10, 3)));
  EXPECT_TRUE(std::isnan(PointProbability(nan, 10, 3)));
  EXPECT_TRUE(std::isnan(LogPointProbability(nan, 10, 3)));
  const struct {
    double p;
    std::int32_t x;
    double logLower, logUpper, point;
  } cases[] = {
      {0.0, 0, 0.0, 0.0, 1.0},         {0.0, 3, 0.0, -kInfinity, 0.0},
      {0.0, 10, 0.0, -kInfinity, 0.0}, {1.0, 0, -kInfinity, 0.0, 0.0},
      {1.0, 3, -kInfinity, 0.0, 0.0},  {1.0, 10, 0.0, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogLowerTail(c.p, 10, c.x), c.logLower) << c.p << " " << c.x;
    EXPECT_EQ(LogUpperTail(c.p, 10, c.x), c.logUpper) << c.p << " " << c.x;
    EXPECT_EQ(PointProbability(c.p, 10, c.x), c.point) << c.p << " " << c.x;
    EXPECT_EQ(LogPointProbability(c.p, 10, c.x), std::log(c.point)) << c.p << " " << c.x;
  }
  // A whole tail is exactly 1 for every p.
  EXPECT_EQ(LogLowerTail(0.3, 7, 7), 0.0);
  EXPECT_EQ(LogUpperTail(0.3, 7, 0), 0.0);
  // The smallest p, and the one nearest 1, keep finite logarithms far below the least double.
  EXPECT_TRUE(std::isfinite(LogUpperTail(0x1p-1074, INT32_MAX, INT32_MAX)));
  EXPECT_TRUE(std::isfinite(LogLowerTail(1.0 - 0x1p-53, INT32_MAX, 0)));
  EXPECT_EQ(PointProbability(0x1p-1074, INT32_MAX, INT32_MAX), 0.0);
}

// Exact rationals at n = 10, p = 1/2: Prob(Sn = 5) = 252/1024, Prob(Sn <= 5) = 638/1024,
// Prob(Sn <= 0) = 2^-10; and at n = 2^31 - 1 the far ends n log(1/2).
TEST(LogTails, ExactCases) {
  EXPECT_LE(RelativeError(PointProbability(0.5, 10, 5), 252.0 / 1024), kEpsilon);
  EXPECT_LE(RelativeError(LogPointProbability(0.5, 10, 5), std::log(252.0 / 1024)), 2 * kEpsilon);
  EXPECT_LE(RelativeError(LogLowerTail(0.5, 10, 5), std::log(638.0 / 1024)), 2 * kEpsilon);
  EXPECT_LE(RelativeError(LogUpperTail(0.5, 10, 5), std::log(638.0 / 1024)), 2 * kEpsilon);
  EXPECT_LE(RelativeError(LogLowerTail(0.5, 10, 0), -10 * std::log(2.0)), kEpsilon);
  const double farEnd = -static_cast<double>(INT32_MAX) * std::log(2.0);
  EXPECT_LE(RelativeError(LogLowerTail(0.5, INT32_MAX, 0), farEnd), kEpsilon);
  EXPECT_LE(RelativeError(LogUpperTail(0.5, INT32_MAX, INT32_MAX), farEnd), kEpsilon);
}

// The point probabilities add up to 1, and the lower tail's logarithm is that of their
// running sum (within its few roundings, a few epsilon absolute, and the logarithm's own).
TEST(LogTails, PointProbabilitiesMakeTheTails) {
  for (const double p : {0.3, 0.5, 1e-3, 0.999}) {
    double sum = 0.0;
    for (std::int32_t x = 0; x <= 60; ++x) {
      sum += PointProbability(p, 60, x);
      if (x < 60 && sum < 0.5) {
        const double logLower = LogLowerTail(p, 60, x);
        EXPECT_NEAR(logLower, std::log(sum), 4 * kEpsilon + 2 * kEpsilon * std::fabs(logLower))
            << p << " " << x;
      }
    }
    EXPECT_NEAR(sum, 1.0, 4 * kEpsilon) << p;
  }
}

// Against the accurate tails, computed by other means (the incomplete beta function in
// extended precision, its saddle-point series near the mean), where those lie within the
// double range: the smaller tail's logarithm within 6e-15 absolute (kTailAccuracy of the
// fast logarithm, the accurate tails correctly rounded) and the rounding of the logarithms, a tail
// near 1 as log(1 - t) from the other side's t within 1e-14 relative. Over the mean, a few standard
// deviations out and far out, and across the seam where the logarithm switches from the tail to its
// complement the tails keep their order.
TEST(LogTails, AgreeWithTheAccurateTails) {
  for (const std::int32_t n : {5, 100, 1029, 1030, 100'000, 10'000'000, INT32_MAX}) {
    for (const double p : {0.5, 0.1, 1e-6, 0.999}) {
      const double mean = n * p;
      const double sd = std::sqrt(mean * (1.0 - p));
      double previous = -kInfinity;
      for (const double z : {-30.0, -10.0, -3.0, -1.0, -0.5, 0.0, 0.5, 1.0, 3.0, 10.0, 30.0}) {
        const double at = std::round(mean + z * sd);
        if (at < 0.0 || at > n) {
          continue;
        }
        const auto x = static_cast<std::int32_t>(at);
        const double logLower = LogLowerTail(p, n, x);
        EXPECT_GE(logLower, previous) << n << " " << p << " " << x;
        previous = logLower;
        const double lower = LowerTailAccurate(p, n, x);
        if (lower > 1e-290 && lower <= 0.5) {
          EXPECT_NEAR(logLower, std::log(lower), 6e-15 + 2 * kEpsilon * std::fabs(logLower))
              << n << " " << p << " " << x;
        } else if (lower > 0.5 && x < n) {
          const double exact = std::log1p(-UpperTailAccurate(p, n, x + 1));
          EXPECT_LE(std::fabs(logLower - exact), 1e-14 * std::fabs(exact))
              << n << " " << p << " " << x;
        }
        const double upper = UpperTailAccurate(p, n, x);
        const double logUpper = LogUpperTail(p, n, x);
        if (upper > 1e-290 && upper <= 0.5) {
          EXPECT_NEAR(logUpper, std::log(upper), 6e-15 + 2 * kEpsilon * std::fabs(logUpper))
              << n << " " << p << " " << x;
        } else if (upper > 0.5 && x > 0) {
          const double exact = std::log1p(-LowerTailAccurate(p, n, x - 1));
          EXPECT_LE(std::fabs(logUpper - exact), 1e-14 * std::fabs(exact))
              << n << " " << p << " " << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace Pellmora
