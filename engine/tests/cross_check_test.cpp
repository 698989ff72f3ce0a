// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The engine's functions held to each other, without references, on many random and typed
// requests: a tail and the exponential of its logarithm, the two tails that meet at x, and the
// order of the tails in x. A fault in one method or on one side of a switch shows as a
// disagreement here long before a reference set happens to land on it.

#include "engine/binomial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace Pellmora {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

struct Request {
  double p;
  std::int64_t n;
  std::int64_t x;
};

// Above kMaxDirectN: random requests from the mean to 40 standard deviations out with n up to
// 10^15, and typed ones, p with two decimals, round n and x next to n p and (n + 1) p.
std::vector<Request> Requests() {
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Request> requests;
  const auto add = [&](double p, std::int64_t n, double at) {
    const auto x =
        static_cast<std::int64_t>(std::clamp(std::round(at), 0.0, static_cast<double>(n) - 1.0));
    requests.push_back({p, n, x});
  };
  for (int i = 0; i < 6000; ++i) {
    const auto n = static_cast<std::int64_t>(std::exp(std::log(1030.0) + unit(random) * 30.0));
    const double p = unit(random) < 0.3 ? std::exp(-unit(random) * 25.0) : unit(random);
    const double mean = static_cast<double>(n) * p;
    const double sd = std::sqrt(mean * (1.0 - p));
    add(p, n, mean + (unit(random) * 80.0 - 40.0) * sd);
  }
  const double ps[] = {0.01, 0.05, 0.1, 0.25, 0.3, 0.5, 0.7, 0.75, 0.9, 0.95, 0.99};
  for (std::int64_t power = 10000; power <= 1000000000000000; power *= 10) {
    for (const std::int64_t n : {power - 1, power, power + 1}) {
      for (const double p : ps) {
        const auto nn = static_cast<double>(n);
        for (const double at : {nn * p, (nn + 1.0) * p}) {
          for (const double offset : {-1.0, 0.0, 1.0}) {
            add(p, n, std::floor(at) + offset);
          }
        }
      }
    }
  }
  return requests;
}

TEST(CrossCheck, EachTailIsTheExponentialOfItsLogarithm) {
  // exp(L) is within |L| kTailAccuracy of the tail from L's own error, plus a rounding.
  for (const Request& r : Requests()) {
    for (const bool upper : {false, true}) {
      const double tail = upper ? UpperTail(r.p, r.n, r.x) : LowerTail(r.p, r.n, r.x);
      const double log = upper ? LogUpperTail(r.p, r.n, r.x) : LogLowerTail(r.p, r.n, r.x);
      if (!std::isnormal(tail) || !std::isnormal(std::exp(log))) {
        continue;
      }
      const double bound = 2.0 * kTailAccuracy * (1.0 + std::fabs(log)) + 2.0 * kEps;
      EXPECT_NEAR(std::exp(log), tail, bound * tail)
          << (upper ? "upper" : "lower") << " p=" << r.p << " n=" << r.n << " x=" << r.x;
    }
  }
}

TEST(CrossCheck, TailsThatMeetAtXSumToOne) {
  // Prob(Sn <= x) + Prob(Sn >= x + 1) = 1 exactly; each within kTailAccuracy, and where both
  // are at least 0.01 their rounded sum lies within 2 ulps of 1.
  for (const Request& r : Requests()) {
    const double lower = LowerTail(r.p, r.n, r.x);
    const double upper = UpperTail(r.p, r.n, r.x + 1);
    if (lower < 0.01 || upper < 0.01) {
      continue;
    }
    EXPECT_NEAR(lower + upper, 1.0, 2.0 * kEps) << "p=" << r.p << " n=" << r.n << " x=" << r.x;
  }
}

TEST(CrossCheck, TailsAreMonotoneInX) {
  // Prob(Sn <= x) grows with x and Prob(Sn >= x) falls, values and logarithms alike: a tail may
  // not step the wrong way across a switch of method or side.
  for (const Request& r : Requests()) {
    if (r.x + 1 > r.n) {
      continue;
    }
    SCOPED_TRACE(testing::Message() << "p=" << r.p << " n=" << r.n << " x=" << r.x);
    EXPECT_LE(LowerTail(r.p, r.n, r.x), LowerTail(r.p, r.n, r.x + 1));
    EXPECT_GE(UpperTail(r.p, r.n, r.x), UpperTail(r.p, r.n, r.x + 1));
    EXPECT_LE(LogLowerTail(r.p, r.n, r.x), LogLowerTail(r.p, r.n, r.x + 1));
    EXPECT_GE(LogUpperTail(r.p, r.n, r.x), LogUpperTail(r.p, r.n, r.x + 1));
  }
}

}  // namespace
}  // namespace Pellmora
