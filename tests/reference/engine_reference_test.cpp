// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The engine's tails against references made independently of it by the generators in
// this folder: exact rational tails (exact_tails.txt, gen_exact_tails.py) and 50-digit
// pmf sums (high_precision_tails.txt, gen_engine_table.py).

#include "engine/binomial.hpp"
#include "engine/internal.hpp"
#include "tests/reference/reference_data.hpp"
#include "tests/support/tolerance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

using Reference::Describe;
using Reference::TailCase;

using TestSupport::AbsoluteError;
using TestSupport::DirectSumTolerance;
using TestSupport::IsProbability;
using TestSupport::ScaledError;

std::vector<TailCase> ExactTails() { return Reference::ReadTailTable("exact_tails.txt"); }

TEST(ReferenceEngine, DirectSumsMatchExactTails) {
  long double worstSmall = 0.0L;
  long double worstLarge = 0.0L;
  for (const TailCase& c : ExactTails()) {
    ASSERT_LE(c.n, kMaxDirectN);
    const double lower = LowerTail(c.p, c.n, c.x);
    const double upper = UpperTail(c.p, c.n, c.x);
    const long double tolerance = DirectSumTolerance(c.n);
    EXPECT_LE(AbsoluteError(lower, c.lower), tolerance)
        << Describe(c) << ": lower " << lower << ", exact " << static_cast<double>(c.lower);
    EXPECT_LE(AbsoluteError(upper, c.upper), tolerance)
        << Describe(c) << ": upper " << upper << ", exact " << static_cast<double>(c.upper);
    // A sum of rounded terms may pass 1 by its rounding; the bound above covers that.
    EXPECT_GE(lower, 0.0) << Describe(c);
    EXPECT_GE(upper, 0.0) << Describe(c);
    long double& worst = c.n <= 60 ? worstSmall : worstLarge;
    worst = std::max({worst, AbsoluteError(lower, c.lower), AbsoluteError(upper, c.upper)});
  }
  std::printf("worst absolute error of the direct sums: %.3Lg (n <= 60), %.3Lg (n 1000..1029)\n",
              worstSmall, worstLarge);
}

TEST(ReferenceEngine, BetaMatchesHighPrecisionTails) {
  const std::vector<TailCase> cases = Reference::ReadTailTable("high_precision_tails.txt");
  ASSERT_GT(cases.size(), 100u);
  long double worst = 0.0L;
  for (const TailCase& c : cases) {
    ASSERT_GT(c.n, kMaxDirectN);
    double lower = 0.0;
    double upper = 0.0;
    ASSERT_NO_THROW(lower = LowerTail(c.p, c.n, c.x)) << Describe(c);
    ASSERT_NO_THROW(upper = UpperTail(c.p, c.n, c.x)) << Describe(c);
    EXPECT_LE(ScaledError(lower, c.lower), kTailAccuracy)
        << Describe(c) << ": lower " << lower << ", reference " << c.lower;
    EXPECT_LE(ScaledError(upper, c.upper), kTailAccuracy)
        << Describe(c) << ": upper " << upper << ", reference " << c.upper;
    EXPECT_TRUE(IsProbability(lower)) << Describe(c) << ": lower " << lower;
    EXPECT_TRUE(IsProbability(upper)) << Describe(c) << ": upper " << upper;
    worst = std::max({worst, ScaledError(lower, c.lower), ScaledError(upper, c.upper)});
  }
  std::printf("worst relative error of the beta path: %.3Lg\n", worst);
}

// Just below the switch both paths hold, so they must agree with each other and with
// the exact tails; a jump at kMaxDirectN would show here first.
TEST(ReferenceEngine, SumAndBetaAgreeBelowTheSwitch) {
  std::size_t compared = 0;
  for (const TailCase& c : ExactTails()) {
    if (c.n < 1000) {
      continue;
    }
    ++compared;
    const double lowerSum =
        LowerTailSum(c.p, static_cast<std::int32_t>(c.n), static_cast<std::int32_t>(c.x));
    const double upperSum =
        UpperTailSum(c.p, static_cast<std::int32_t>(c.n), static_cast<std::int32_t>(c.x));
    const double lowerBeta = LowerTailAccurate(c.p, c.n, c.x);
    const double upperBeta = UpperTailAccurate(c.p, c.n, c.x);
    EXPECT_LE(std::fabs(lowerSum - lowerBeta), 1e-13) << Describe(c);
    EXPECT_LE(std::fabs(upperSum - upperBeta), 1e-13) << Describe(c);
    EXPECT_LE(ScaledError(lowerBeta, c.lower), kTailAccuracy)
        << Describe(c) << ": lower " << lowerBeta << ", exact " << static_cast<double>(c.lower);
    EXPECT_LE(ScaledError(upperBeta, c.upper), kTailAccuracy)
        << Describe(c) << ": upper " << upperBeta << ", exact " << static_cast<double>(c.upper);
    EXPECT_TRUE(IsProbability(lowerBeta) && IsProbability(upperBeta)) << Describe(c);
  }
  EXPECT_GT(compared, 1000u);

  // Every seventh x, where no exact value is at hand: the two paths against each other.
  for (const std::int32_t n : {1000, 1015, 1029}) {
    for (const double p : {0.5, 0.3, 0.01, 0.97}) {
      for (std::int32_t x = 0; x <= n; x += 7) {
        EXPECT_LE(std::fabs(LowerTailSum(p, n, x) - LowerTailAccurate(p, n, x)), 1e-13)
            << "p = " << p << ", n = " << n << ", x = " << x;
        EXPECT_LE(std::fabs(UpperTailSum(p, n, x) - UpperTailAccurate(p, n, x)), 1e-13)
            << "p = " << p << ", n = " << n << ", x = " << x;
      }
    }
  }
}

}  // namespace
}  // namespace Pellmora
