// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Ranges, quantiles and exact intervals held to their own definitions on random requests, the
// typed kind and the far ends (tests/reference/statistics_test.cpp holds them to references):
// a quantile by the exact comparison on either side of it, an interval's bounds by the tails
// they are roots of, each in reach of its bracket and finite, and a range by the tails where
// nothing cancels.

#include "engine/binomial.hpp"
#include "engine/internal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace Pellmora {
namespace {

struct Request {
  double p;
  std::int64_t n;
  std::int64_t x;
};

// n from 1 to 2^53 - 1 on a log scale, p from 1e-12 to 1 - 1e-12, x from the mean to 40
// standard deviations out on either side, and the ends 0 and n.
std::vector<Request> Requests(std::uint64_t seed, int count) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Request> requests;
  for (int i = 0; i < count; ++i) {
    const auto n =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(std::exp(unit(random) * 36.7)));
    const double p = unit(random) < 0.5 ? std::pow(10.0, -12.0 * unit(random))
                                        : 1.0 - std::pow(10.0, -12.0 * unit(random));
    const auto nn = static_cast<double>(n);
    const double spread = std::sqrt(nn * p * (1.0 - p)) + 1.0;
    const double at = unit(random) < 0.1 ? (unit(random) < 0.5 ? 0.0 : nn)
                                         : nn * p + 80.0 * spread * (unit(random) - 0.5);
    requests.push_back({p, n, static_cast<std::int64_t>(std::clamp(std::round(at), 0.0, nn))});
  }
  return requests;
}

TEST(Quantile, SmallestCountWhoseLowerTailReachesQ) {
  std::mt19937_64 random(20270108);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const Request& r : Requests(20270109, 600)) {
    if (r.p <= 0.0 || r.p >= 1.0) {
      continue;
    }
    // q at the tail's own value (where off by one is easiest), a neighbour of it, or anywhere.
    const double tail = LowerTailAccurate(r.p, r.n, r.x);
    const double choice = unit(random);
    const double q = choice < 0.4   ? tail
                     : choice < 0.7 ? std::nextafter(tail, choice < 0.55 ? 0.0 : 1.0)
                                    : unit(random);
    if (!(q > 0.0 && q <= 1.0)) {
      continue;
    }
    const std::int64_t x = Quantile(r.p, r.n, q);
    ASSERT_GE(x, 0);
    ASSERT_LE(x, r.n);
    // Prob(Sn <= x) >= q > Prob(Sn <= x - 1), exactly.
    if (x < r.n) {
      EXPECT_GE(LargeN::CompareLowerTail(r.p, r.n, x, q), 0)
          << "p " << r.p << " n " << r.n << " q " << q << ": " << x;
    }
    if (x > 0) {
      EXPECT_LT(LargeN::CompareLowerTail(r.p, r.n, x - 1, q), 0)
          << "p " << r.p << " n " << r.n << " q " << q << ": " << x;
    }
  }
}

// A bound L of Prob(Sn >= x) = alpha / 2 is within 1e-14 of the root where the tail there is
// alpha / 2 to within what that allows: |log tail(L) - log(alpha / 2)| below 1e-13 (the tails'
// own error) plus the change of the log tail over 40 ulps of L (9e-15 relative).
TEST(ExactInterval, BoundsAreTheTailsRoots) {
  std::mt19937_64 random(20270110);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const Request& r : Requests(20270111, 600)) {
    const double level =
        unit(random) < 0.2 ? 1.0 - std::pow(10.0, -12.0 * unit(random)) : unit(random);
    if (!(level > 0.0 && level < 1.0)) {
      continue;
    }
    const double logHalf = std::log((1.0 - level) / 2.0);
    const Interval bounds = ExactInterval(r.n, r.x, level);
    ASSERT_TRUE(std::isfinite(bounds.lower) && std::isfinite(bounds.upper))
        << "n " << r.n << " x " << r.x << " level " << level;
    const double share = static_cast<double>(r.x) / static_cast<double>(r.n);
    EXPECT_LE(bounds.lower, share * (1.0 + 1e-15));
    EXPECT_GE(bounds.upper, share * (1.0 - 1e-15));
    const auto check = [&](double p, double logTail, double logTailNext) {
      const double slack =
          1e-13 * (1.0 + std::fabs(logHalf)) + 40.0 * std::fabs(logTailNext - logTail);
      EXPECT_NEAR(logTail, logHalf, slack)
          << "n " << r.n << " x " << r.x << " level " << level << " at " << p;
    };
    if (r.x > 0) {
      const double p = bounds.lower;
      check(p, LogUpperTail(p, r.n, r.x), LogUpperTail(std::nextafter(p, 1.0), r.n, r.x));
    } else {
      EXPECT_EQ(bounds.lower, 0.0);
    }
    if (r.x < r.n) {
      const double p = bounds.upper;
      check(p, LogLowerTail(p, r.n, r.x), LogLowerTail(std::nextafter(p, 0.0), r.n, r.x));
    } else {
      EXPECT_EQ(bounds.upper, 1.0);
    }
  }
}

// Where the range lies on one side of the mean and its tails differ by half or more, their
// difference keeps its digits: the range is that difference within 4 epsilon (2 for the tails'
// rounding, doubled by the cancellation of at most half).
TEST(RangeProbability, DifferenceOfTailsWhereNothingCancels) {
  std::mt19937_64 random(20270112);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int compared = 0;
  for (const Request& r : Requests(20270113, 800)) {
    const std::int64_t b = r.x + static_cast<std::int64_t>(unit(random) * 50.0);
    if (r.x == 0 || b >= r.n) {
      continue;
    }
    const double range = RangeProbability(r.p, r.n, r.x, b);
    const double above = UpperTailAccurate(r.p, r.n, r.x);
    const double beyond = UpperTailAccurate(r.p, r.n, b + 1);
    if (above > 1e-290 && above < 0.5 && beyond <= 0.5 * above) {
      ++compared;
      EXPECT_NEAR(range, above - beyond, 4.0 * 2.2e-16 * range)
          << "p " << r.p << " n " << r.n << " " << r.x << ".." << b;
    }
  }
  EXPECT_GT(compared, 50);
}

}  // namespace
}  // namespace Pellmora
