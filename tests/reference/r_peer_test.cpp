// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// R's qbinom and qbeta (Debian's r-mathlib) as a peer of the quantile and interval references
// of statistics.txt: a check of the references by another implementation, where R can decide,
// and a list of where R's answer differs.

#include "tests/reference/reference_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#define MATHLIB_STANDALONE
#include <Rmath.h>

namespace Pellmora {
namespace {

// R decides a quantile on its own tails, pbinom's, with a fuzz factor of 1 - 64 epsilon, and
// its tails lose digits beyond n = 2^31 - 1 (about 1e-12 at 3e9): R's X is held to the
// reference only where both tails beside it lie farther than 1e-9 from q, relatively, and n is
// within 32 bits. Everywhere else a difference is listed, not failed.
constexpr long double kDecidable = 1e-9L;
constexpr std::int64_t kRTrusted = 2147483647;
// qbeta's bounds within 1e-9 relative up to 32 bits, the same margin.
constexpr long double kBetaPeer = 1e-9L;

TEST(RPeer, QuantilesAgreeWhereRCanDecide) {
  const Reference::StatisticsTable table = Reference::ReadStatistics("statistics.txt");
  ASSERT_GE(table.quantiles.size(), 350u);
  int same = 0;
  int byOne = 0;
  int beyond = 0;
  for (const Reference::QuantileCase& c : table.quantiles) {
    const double r = qbinom(c.q, static_cast<double>(c.n), c.p, 1, 0);
    const auto x = static_cast<std::int64_t>(r);
    if (x == c.x) {
      ++same;
      continue;
    }
    const long double q = c.q;
    const bool decidable = c.n <= kRTrusted && std::fabs(c.lower - q) > kDecidable * q &&
                           std::fabs(c.below - q) > kDecidable * q;
    (x == c.x + 1 || x == c.x - 1 ? byOne : beyond)++;
    std::printf("qbinom(%s, %lld, %s) = %lld, reference %lld%s\n", c.qText.c_str(),
                static_cast<long long>(c.n), c.pText.c_str(), static_cast<long long>(x),
                static_cast<long long>(c.x), decidable ? " (decidable)" : "");
    EXPECT_FALSE(decidable) << "qbinom(" << c.qText << ", " << c.n << ", " << c.pText << ") = " << x
                            << ", reference " << c.x;
  }
  std::printf("qbinom: %d the same, %d off by one, %d farther off, of %zu\n", same, byOne, beyond,
              table.quantiles.size());
}

// R's binom.test takes the interval from qbeta(alpha / 2, x, n - x + 1) and
// qbeta(1 - alpha / 2, x + 1, n - x).
TEST(RPeer, IntervalsAgreeUpTo32Bits) {
  const Reference::StatisticsTable table = Reference::ReadStatistics("statistics.txt");
  long double worst = 0.0L;
  std::string where;
  for (const Reference::IntervalCase& c : table.intervals) {
    const double n = static_cast<double>(c.n);
    const double x = static_cast<double>(c.x);
    const double half = (1.0 - c.level) / 2.0;
    const double lower = c.x == 0 ? 0.0 : qbeta(half, x, n - x + 1.0, 1, 0);
    const double upper = c.x == c.n ? 1.0 : qbeta(1.0 - half, x + 1.0, n - x, 1, 0);
    for (const auto& [value, reference] : {std::pair{lower, c.lower}, {upper, c.upper}}) {
      const long double error =
          reference > 0.0L ? std::fabs(value - reference) / reference : std::fabs(value);
      const std::string name =
          "n = " + std::to_string(c.n) + ", x = " + std::to_string(c.x) + ", level " + c.levelText;
      if (error > worst) {
        worst = error;
        where = name;
      }
      if (c.n <= kRTrusted) {
        EXPECT_LE(error, kBetaPeer) << name << ": qbeta " << value;
      } else if (error > kBetaPeer) {
        std::printf("qbeta at %s: %.17g, reference %.20Lg\n", name.c_str(), value, reference);
      }
    }
  }
  std::printf("qbeta: worst relative error %.3Lg at %s\n", worst, where.c_str());
}

}  // namespace
}  // namespace Pellmora
