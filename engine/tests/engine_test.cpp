// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "engine/binomial.hpp"
#include "engine/internal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace Pellmora {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

TEST(Combi, CarriesTheRoundingOfItsQuotients) {
  EXPECT_EQ(Combi(10, 5), 252.0);
  // 184756 is exact in double; the product of rounded quotients lands one ulp above it.
  EXPECT_EQ(Combi(20, 10), std::nextafter(184756.0, 1e300));
  for (const int n : {1, 2, 10, 1029, 1030, 2147483647}) {
    EXPECT_EQ(Combi(n, 0), 1.0) << n;
    EXPECT_EQ(Combi(n, n), 1.0) << n;
  }
  EXPECT_EQ(Combi(2147483647, 1), 2147483647.0);
}

TEST(Combi, LeavesTheDoubleRangeFromN1030) {
  // C(1029, 514) is about 1.43e308; C(1030, 515) is beyond the largest finite double.
  EXPECT_TRUE(std::isfinite(Combi(1029, 514)));
  EXPECT_GT(Combi(1029, 514), 1.4e308);
  EXPECT_TRUE(std::isinf(Combi(1030, 515)));
}

TEST(ProbPattern, BoundsAndNaN) {
  EXPECT_EQ(ProbPattern(0.0, 10, 0), 1.0);
  EXPECT_EQ(ProbPattern(0.0, 10, 3), 0.0);
  EXPECT_EQ(ProbPattern(0.0, 10, 10), 0.0);
  EXPECT_EQ(ProbPattern(1.0, 10, 10), 1.0);
  EXPECT_EQ(ProbPattern(1.0, 10, 0), 0.0);
  EXPECT_EQ(ProbPattern(1.0, 10, 3), 0.0);
  // 2^-10 within a few ulps: exp(log(0.5) * 10) is not exact.
  EXPECT_NEAR(ProbPattern(0.5, 10, 4), 0.0009765625, 4 * kEps * 0.0009765625);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int k : {0, 4, 10}) {
    EXPECT_TRUE(std::isnan(ProbPattern(nan, 10, k))) << k;
  }
}

struct TailCase {
  double p;
  int n;
  int x;
  double lower;
  double upper;
};

// Exact values: 638/1024, 2^-10, 1 and 0, 0.5 for n = 1; the last bits of the sums
// may differ from these by rounding, so the bound is a few ulps of 1.
TEST(DirectSums, SmallCasesAndBounds) {
  const TailCase cases[] = {
      {0.5, 10, 5, 0.623046875, 0.623046875},
      {0.5, 10, 0, 0.0009765625, 1.0},
      {0.5, 10, 10, 1.0, 0.0009765625},
      {0.5, 1, 0, 0.5, 1.0},
      {0.5, 1, 1, 1.0, 0.5},
      {0.0, 10, 0, 1.0, 1.0},
      {0.0, 10, 3, 1.0, 0.0},
      {0.0, 10, 10, 1.0, 0.0},
      {1.0, 10, 0, 0.0, 1.0},
      {1.0, 10, 3, 0.0, 1.0},
      {1.0, 10, 10, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "p=" << c.p << " n=" << c.n << " x=" << c.x);
    EXPECT_NEAR(LowerTailSum(c.p, c.n, c.x), c.lower, 8 * kEps);
    EXPECT_NEAR(UpperTailSum(c.p, c.n, c.x), c.upper, 8 * kEps);
    EXPECT_EQ(LowerTail(c.p, c.n, c.x), LowerTailSum(c.p, c.n, c.x));
    EXPECT_EQ(UpperTail(c.p, c.n, c.x), UpperTailSum(c.p, c.n, c.x));
  }
}

TEST(DirectSums, OverflowFromN1030) {
  // Why LowerTail and UpperTail leave the direct sums above 1029.
  EXPECT_TRUE(std::isinf(LowerTailSum(0.5, 1030, 515)));
  EXPECT_TRUE(std::isinf(UpperTailSum(0.5, 1030, 515)));
}

TEST(ScaledErfc, WithinThreeUlpsAcrossItsQuarters) {
  // e^(z^2) erfc(z) at 40 digits (mpmath), at the ends and inside of the table's quarters;
  // three ulps for the fits (7.3e-18) and the evaluation's roundings.
  struct Case {
    double z;
    double value;
  };
  const Case cases[] = {
      {0, 1.0},
      {0.1, 0.89645697996912663666},
      {0.125, 0.8732218450821508096},
      {0.25, 0.77034654773099674392},
      {0.5, 0.61569034419292587487},
      {1, 0.42758357615580700441},
      {1.875, 0.26942998516467045175},
      {2, 0.25539567631050574387},
      {3.3, 0.1640072975729326311},
      {4.25, 0.1293452747859879108},
      {5, 0.11070463773306862637},
      {6.125, 0.090931016718836851757},
      {7, 0.07980005432915293349},
      {7.9, 0.070857477367397130882},
      {7.999, 0.069993783761993301727},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LargeN::ScaledErfc(c.z), c.value, 3 * kEps * c.value) << "z = " << c.z;
  }
}

TEST(Tails, BetaPathGivesTheSumsValuesAtTheEdges) {
  // At the edges the sums are exactly 0 or 1, or a single term; the incomplete beta
  // path must agree so that n = 1029 and n = 1030 behave alike.
  const double p = 0.3;
  for (const int n : {1, 2, 1029}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(LowerTailAccurate(0.0, n, 0), LowerTailSum(0.0, n, 0));
    EXPECT_EQ(UpperTailAccurate(0.0, n, 0), UpperTailSum(0.0, n, 0));
    EXPECT_EQ(UpperTailAccurate(0.0, n, n), UpperTailSum(0.0, n, n));
    EXPECT_EQ(LowerTailAccurate(1.0, n, 0), LowerTailSum(1.0, n, 0));
    EXPECT_EQ(LowerTailAccurate(1.0, n, n), LowerTailSum(1.0, n, n));
    EXPECT_EQ(UpperTailAccurate(1.0, n, n), UpperTailSum(1.0, n, n));
    EXPECT_EQ(UpperTailAccurate(p, n, 0), 1.0);
    EXPECT_EQ(LowerTailAccurate(p, n, n), 1.0);
    // (1 - p)^n and p^n: a single term on the sums' side.
    EXPECT_NEAR(LowerTailAccurate(p, n, 0), LowerTailSum(p, n, 0),
                64 * n * kEps * LowerTailSum(p, n, 0));
    EXPECT_NEAR(UpperTailAccurate(p, n, n), UpperTailSum(p, n, n),
                64 * n * kEps * UpperTailSum(p, n, n));
  }
}

TEST(Tails, LargeNIsFiniteAndSymmetric) {
  // By symmetry at p = 1/2 and odd n, Prob(Sn <= (n - 1) / 2) is exactly 1/2, and
  // Prob(Sn <= x) = Prob(Sn >= n - x).
  for (const int n : {1031, 1000001, 2147483647}) {
    SCOPED_TRACE(n);
    const int half = (n - 1) / 2;
    EXPECT_NEAR(LowerTail(0.5, n, half), 0.5, 16 * kEps);
    EXPECT_NEAR(UpperTail(0.5, n, half + 1), 0.5, 16 * kEps);
    const int x = half - 3;
    EXPECT_NEAR(LowerTail(0.5, n, x) / UpperTail(0.5, n, n - x), 1.0, 1e-13);
  }
  // 0.5 is where the sums end: both tails at the middle of n = 1030 are the same number.
  const double lower = LowerTail(0.5, 1030, 515);
  EXPECT_TRUE(std::isfinite(lower));
  EXPECT_NEAR(lower, UpperTail(0.5, 1030, 515), 1e-15);
}

TEST(Tails, FewTermsAtTheMeanForTheLargestN) {
  // At the mean the continued fraction would take about n^(1/3) steps (6,400 here); the
  // saddle-point series takes a handful of terms whatever n.
  // References: 50-digit pmf sums by tests/reference/tail_reference.py (its tails(p, n, x)
  // for the double p), rounded to 20 digits.
  struct Case {
    double p;
    std::int32_t x;  // the mean p n truncated, and one either side
    double lower;
    double upper;
  };
  const Case cases[] = {
      {0.5, 1073741822, 0.49998278230030877454, 0.50003443539935038046},
      {0.5, 1073741823, 0.5, 0.50001721769969122546},
      {0.5, 1073741824, 0.50001721769969122546, 0.5},
      {0.3, 644245093, 0.49998998077350841593, 0.50002880527698604533},
      {0.3, 644245094, 0.50000876682401953991, 0.50001001922649158407},
      {0.3, 644245095, 0.50002755287450566979, 0.49999123317598046009},
      {1e-6, 2146, 0.49296663918192186117, 0.51564044257533309281},
      {1e-6, 2147, 0.50157565983160370572, 0.50703336081807813883},
      {1e-6, 2148, 0.51018261097966739624, 0.49842434016839629428},
      {1.0 - 1e-6, 2147481498, 0.48981738955183263559, 0.51878348845531318258},
      {1.0 - 1e-6, 2147481499, 0.49842434070002412309, 0.51018261044816736441},
      {1.0 - 1e-6, 2147481500, 0.50703336134958623658, 0.50157565929997587691},
  };
  const std::int32_t n = 2147483647;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p=" << c.p << " x=" << c.x);
    const LargeN::TailResult lower = LargeN::LowerTail(c.p, n, c.x);
    const LargeN::TailResult upper = LargeN::UpperTail(c.p, n, c.x);
    EXPECT_EQ(lower.method, LargeN::Method::kSeries);
    EXPECT_EQ(upper.method, LargeN::Method::kSeries);
    EXPECT_LE(lower.steps, 12u);
    EXPECT_LE(upper.steps, 12u);
    // The tails above kMaxDirectN are these values, rounded.
    EXPECT_EQ(LowerTail(c.p, n, c.x), lower.value);
    EXPECT_EQ(UpperTail(c.p, n, c.x), upper.value);
    // Near 1/2 nothing cancels and the exponents are in pairs of doubles: a few ulps at most.
    EXPECT_NEAR(LowerTail(c.p, n, c.x), c.lower, 4 * kEps * c.lower);
    EXPECT_NEAR(UpperTail(c.p, n, c.x), c.upper, 4 * kEps * c.upper);
  }
}

// The work each method may take wherever the choice sends it: the terms one by one, which run
// only where they fall at least eightfold, 24; the series 24 of its rows; the fraction 60 steps,
// which it nears only at the mean of a smaller parameter below kSeriesMinimum (45 at p = 0.005,
// n = 20000, x = 99, the most over 480,000 random and typed cases); the accurate sums up to n =
// 1029 200 terms (at most n + 1 by their loop, and 147 at n = 1029, p = 1/2, x = 517).
unsigned WorkBound(const LargeN::TailResult& r) {
  switch (r.method) {
    case LargeN::Method::kTermSum:
    case LargeN::Method::kSeries:
      return 24;
    case LargeN::Method::kFraction:
      return 60;
    default:
      return 0;
  }
}

TEST(Tails, LargeNWorkDoesNotGrowWithN) {
  // Whatever the method, the work per tail is bounded by the same small number at every n and
  // at every distance from the mean, for the tails and their logarithms, on their own and as a
  // pair: near the mean the series takes over where the fraction's steps would grow with the
  // standard deviation.
  for (const double p : {0.5, 0.3, 0.01, 1e-6, 1.0 - 1e-6}) {
    const std::int64_t ns[] = {1030,     10000, 1000000, 100000000, 2147483647, 1000000000000000,
                               kMaxCount};
    for (const std::int64_t n : ns) {
      const double mean = static_cast<double>(n) * p;
      const double sd = std::sqrt(mean * (1.0 - p));
      for (const double offset : {0.0, 0.5, -0.5, 1.0, -1.0, 3.0, -3.0, 10.0, -10.0, 40.0, -40.0}) {
        const double at = std::round(mean + offset * sd);
        const auto x = static_cast<std::int64_t>(std::clamp(at, 1.0, static_cast<double>(n) - 1.0));
        SCOPED_TRACE(testing::Message() << "p=" << p << " n=" << n << " x=" << x);
        for (const LargeN::Output output : {LargeN::Output::kValue, LargeN::Output::kLog}) {
          const LargeN::TailPair pair = LargeN::Tails(p, n, x, output);
          for (const LargeN::TailResult& r :
               {LargeN::LowerTail(p, n, x, output), LargeN::UpperTail(p, n, x, output), pair.lower,
                pair.upper}) {
            EXPECT_LE(r.steps, WorkBound(r));
          }
        }
      }
    }
  }
}

TEST(Tails, EachMethodWithinItsBoundWhereItsWorkIsLargest) {
  // The inputs that took the most terms or steps of each method over 480,000 random and typed
  // cases (bench::RandomCases, SmallMeanCases and TypedCases), and the accurate sums' most.
  struct Case {
    double p;
    std::int64_t n;
    std::int64_t x;
    bool upper;
    bool accurate;
    LargeN::Method method;
    std::uint32_t bound;
  };
  const Case cases[] = {
      {0.2102511519347241, 1133, 272, true, false, LargeN::Method::kSeries, 24},
      {0.005, 20000, 99, true, false, LargeN::Method::kFraction, 60},
      {6.8128334398567231e-06, 3003311, 191, true, false, LargeN::Method::kTermSum, 24},
      {0.5, 1029, 517, false, true, LargeN::Method::kTermSum, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p=" << c.p << " n=" << c.n << " x=" << c.x);
    const auto output = LargeN::Output::kValue;
    const LargeN::TailResult r = c.upper ? LargeN::UpperTail(c.p, c.n, c.x, output, c.accurate)
                                         : LargeN::LowerTail(c.p, c.n, c.x, output, c.accurate);
    EXPECT_EQ(r.method, c.method);
    EXPECT_LE(r.steps, c.bound);
  }
}

TEST(Tails, EveryCopyOfTheMethodsGivesTheSameBits) {
  // The pairs of doubles are exact either way, by Dekker's product or by the fused
  // multiply-add: the copies differ in speed only. Over p, n and x from the mean to 40
  // standard deviations out, and the accurate sums below kMaxDirectN.
  const std::vector<LargeN::Variant> variants = LargeN::Variants();
  ASSERT_FALSE(variants.empty());
  if (variants.size() == 1) {
    GTEST_SKIP() << "this build or processor holds one copy of the methods";
  }
  std::size_t compared = 0;
  for (const double p : {0.5, 0.3, 0.01, 1e-6, 1.0 - 1e-6, 1e-300}) {
    for (const std::int32_t n : {7, 100, 1029, 1030, 100000, 2147483647}) {
      const double mean = n * p;
      const double sd = std::sqrt(mean * (1.0 - p));
      for (double offset = -40.0; offset <= 40.0; offset += 0.5) {
        const auto x = static_cast<std::int32_t>(
            std::clamp(std::round(mean + offset * sd), 0.0, static_cast<double>(n)));
        const bool accurate = n <= kMaxDirectN;
        const LargeN::Variant& first = variants[0];
        const auto bits = [](const LargeN::TailResult& r) {
          return std::bit_cast<std::uint64_t>(r.value);
        };
        const auto value = LargeN::Output::kValue;
        const std::uint64_t lower = x < n ? bits(first.lower(p, n, x, value, accurate)) : 0;
        const std::uint64_t upper = x > 0 ? bits(first.upper(p, n, x, value, accurate)) : 0;
        const bool pair = !accurate && x > 0 && x < n;
        const LargeN::TailPair tails = pair ? first.tails(p, n, x, value) : LargeN::TailPair{};
        for (std::size_t i = 1; i < variants.size(); ++i) {
          const LargeN::Variant& v = variants[i];
          SCOPED_TRACE(testing::Message() << v.name << " p=" << p << " n=" << n << " x=" << x);
          if (x < n) {
            EXPECT_EQ(bits(v.lower(p, n, x, value, accurate)), lower);
          }
          if (x > 0) {
            EXPECT_EQ(bits(v.upper(p, n, x, value, accurate)), upper);
          }
          if (pair) {
            const LargeN::TailPair other = v.tails(p, n, x, value);
            EXPECT_EQ(bits(other.lower), bits(tails.lower));
            EXPECT_EQ(bits(other.upper), bits(tails.upper));
          }
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 1000u);
}

TEST(Tails, LargerTailIsOneOnlyWhereTheSmallerIsNegligible) {
  // The larger tail skips its work when a bound puts the smaller tail beyond x below
  // 2^-54 / e; that tail, computed, must then be below it too, and the bound must not be so
  // loose that it misses tails below 1e-30, where it saves the work.
  const double limit = 0x1p-54 / std::numbers::e;
  for (const double p : {0.5, 0.3, 0.01, 1e-6, 1.0 - 1e-6}) {
    for (const std::int32_t n : {1030, 100000, 2147483647}) {
      const double mean = n * p;
      const double sd = std::sqrt(mean * (1.0 - p));
      int bounded = 0;
      for (double offset = -40.0; offset <= 40.0; offset += 0.25) {
        const double at = std::round(mean + offset * sd);
        const auto x = static_cast<std::int32_t>(std::clamp(at, 2.0, n - 2.0));
        SCOPED_TRACE(testing::Message() << "p=" << p << " n=" << n << " x=" << x);
        const LargeN::TailResult lower = LargeN::LowerTail(p, n, x);
        const LargeN::TailResult upper = LargeN::UpperTail(p, n, x);
        const double beyondLower = LargeN::UpperTail(p, n, x + 1).value;
        const double beyondUpper = LargeN::LowerTail(p, n, x - 1).value;
        if (lower.method == LargeN::Method::kBound) {
          EXPECT_EQ(lower.value, 1.0);
          EXPECT_LT(beyondLower, limit);
          ++bounded;
        } else if (x > mean) {
          EXPECT_GT(beyondLower, 1e-30);
        }
        if (upper.method == LargeN::Method::kBound) {
          EXPECT_EQ(upper.value, 1.0);
          EXPECT_LT(beyondUpper, limit);
          ++bounded;
        } else if (x < mean) {
          EXPECT_GT(beyondUpper, 1e-30);
        }
      }
      if (mean >= 1.0 && n - mean >= 1.0) {
        EXPECT_GT(bounded, 0) << "p=" << p << " n=" << n;
      }
    }
  }
}

TEST(Tails, SubnormalTermsAreRoundedOnce) {
  // Terms below the least normal double are scaled up while they are formed and rounded once:
  // 2^-1030 and 2^-1070 at x = 0 are exact.
  EXPECT_EQ(LowerTail(0.5, 1030, 0), 0x1p-1030);
  EXPECT_EQ(LowerTail(0.5, 1070, 0), 0x1p-1070);
  EXPECT_EQ(UpperTail(0.5, 1074, 1074), 0x1p-1074);
}

// The front ends call these without a handler: a throw would end the program.
static_assert(noexcept(LowerTail(0.5, 1, 0)) && noexcept(UpperTail(0.5, 1, 0)));
static_assert(noexcept(LowerTailAccurate(0.5, 1, 0)) && noexcept(UpperTailAccurate(0.5, 1, 0)));

TEST(Tails, PairGivesEachTailAsItsOwnCallDoes) {
  // The pair shares the binomial term between its tails, formed once on one side and moved
  // one count on the other, as the call on its own moves it: the same values to the bits,
  // values and logarithms alike, over the edges and random requests from the mean to 40
  // standard deviations out, typed-looking ones among them.
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const auto check = [&](double p, std::int64_t n, std::int64_t x) {
    SCOPED_TRACE(testing::Message() << "p=" << p << " n=" << n << " x=" << x);
    const TailPair tails = Tails(p, n, x);
    EXPECT_EQ(bits(tails.lower), bits(LowerTail(p, n, x)));
    EXPECT_EQ(bits(tails.upper), bits(UpperTail(p, n, x)));
    if (n > kMaxDirectN && p > 0.0 && p < 1.0) {
      const LargeN::TailPair logs = LargeN::Tails(p, n, x, LargeN::Output::kLog);
      EXPECT_EQ(bits(logs.lower.value), bits(LogLowerTail(p, n, x)));
      EXPECT_EQ(bits(logs.upper.value), bits(LogUpperTail(p, n, x)));
    }
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double p : {0.0, 1.0, nan, 1e-300, 0.3, 0.5, 1.0 - 1e-9}) {
    for (const std::int64_t n :
         {1LL, 7LL, 1029LL, 1030LL, 100000LL, 2147483647LL, 1000000000000000LL}) {
      for (const std::int64_t x : {std::int64_t{0}, std::int64_t{1}, n / 3, n - 1, n}) {
        check(p, n, std::max<std::int64_t>(x, 0));
      }
    }
  }
  std::mt19937_64 random(20261221);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 4000; ++i) {
    const auto n = static_cast<std::int64_t>(std::exp(unit(random) * std::log(1e12 / 1030)) * 1030);
    const double p = i % 4 == 0           ? std::round(unit(random) * 100.0) / 100.0
                     : unit(random) < 0.5 ? std::exp(-unit(random) * 30.0)
                                          : unit(random);
    const double mean = static_cast<double>(n) * p;
    const double sd = std::sqrt(mean * (1.0 - p));
    const double at = i % 4 == 0 ? std::round(mean + std::round(unit(random) * 6.0 - 3.0))
                                 : std::round(mean + (unit(random) * 80.0 - 40.0) * sd);
    check(p, n, static_cast<std::int64_t>(std::clamp(at, 0.0, static_cast<double>(n))));
  }
}

TEST(Tails, NaNPropagates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int n : {10, 1030, 2147483647}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(std::isnan(LowerTail(nan, n, n / 2)));
    EXPECT_TRUE(std::isnan(UpperTail(nan, n, n / 2)));
  }
}

}  // namespace
}  // namespace Pellmora
