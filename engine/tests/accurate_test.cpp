// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The correctly rounded path held to its own error bounds: each function of the pairs against the
// same quantity at 256 bits (engine/wide_functions.hpp), on random arguments across every method,
// so that a bound that is too small fails here, not as a rare wrong rounding. Then the rounding
// test's two stages against each other, exact ties, and the edges.

#include "engine/variant.hpp"

#include "engine/binomial.hpp"
#include "engine/large_n.hpp"
#include "engine/wide_functions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

// The portable copy, which the test is built against (the other gives the same bits, which
// Tails.EveryCopyOfTheMethodsGivesTheSameBits holds).
namespace Impl = LargeN::Portable;
using W = Wide::Float<4>;
using Impl::Dd;
using Impl::TwoSum;

W FromPair(Dd v) { return Wide::FromDouble<4>(v.hi) + Wide::FromDouble<4>(v.lo); }

// |a - b| / |b|, or |a - b| where b is 0.
double Distance(const W& a, const W& b) {
  const double difference = std::fabs(Wide::Approximate<4>(a - b));
  const double magnitude = std::fabs(Wide::Approximate<4>(b));
  return magnitude == 0.0 ? difference : difference / magnitude;
}

// The 256-bit reference's own error is below 2^-170 for every argument here.
constexpr double kReferenceError = 0x1p-160;

std::string Describe(double p, std::int64_t n, std::int64_t k) {
  char text[128];
  std::snprintf(text, sizeof text, "p = %a, n = %lld, k = %lld", p, static_cast<long long>(n),
                static_cast<long long>(k));
  return text;
}

TEST(AccurateBounds, ElementaryFunctionsKeepTheirBounds) {
  constexpr double kU = 0x1p-104;
  std::mt19937_64 random(20270105);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 3000; ++i) {
    // A pair with a random low part, spread over the range the logarithms meet.
    const double hi = std::ldexp(0.5 + unit(random), static_cast<int>(unit(random) * 1130) - 1066);
    const Dd u = TwoSum(hi, hi * 0x1p-54 * (unit(random) - 0.5));
    const Dd log = Impl::LogPrecise(u);
    const W wideLog = Wide::Log<4>(FromPair(u));
    EXPECT_LE(std::fabs(Wide::Approximate<4>(FromPair(log) - wideLog)),
              8 * kU * std::fabs(log.hi) + 0x1p-109 + kReferenceError)
        << "log " << u.hi;

    // Beside 1 from either side, where log u is small against the table's log c and e ln 2,
    // which cancel.
    const double near = 1.0 + (i % 2 == 0 ? 1.0 : -0.5) * std::ldexp(0.5 + unit(random), -i % 60);
    const Dd nearPair = TwoSum(near, near * 0x1p-54 * (unit(random) - 0.5));
    EXPECT_LE(std::fabs(Wide::Approximate<4>(FromPair(Impl::LogPrecise(nearPair)) -
                                             Wide::Log<4>(FromPair(nearPair)))),
              8 * kU * std::fabs(Impl::LogPrecise(nearPair).hi) + 0x1p-109 + kReferenceError)
        << "log near 1 " << nearPair.hi;

    const double t = std::ldexp(unit(random), -static_cast<int>(unit(random) * 60));
    const Dd tPair = TwoSum(t, t * 0x1p-54 * (unit(random) - 0.5));
    if (tPair.hi < 1.0) {
      const Dd logOneMinus = Impl::LogOneMinusPrecise(tPair);
      EXPECT_LE(std::fabs(Wide::Approximate<4>(FromPair(logOneMinus) -
                                               Wide::LogOneMinus<4>(FromPair(tPair)))),
                Impl::LogOneMinusError(tPair.hi, logOneMinus.hi) + kReferenceError)
          << "log(1 - t) " << tPair.hi;
    }

    const Dd x = TwoSum(-745.0 * unit(random) + 10.0 * unit(random), 0x1p-60 * unit(random));
    const Impl::Power e = Impl::ExpPrecise(x);
    const W wideExp = Wide::Scaled<4>(Wide::Exp<4>(FromPair(x)), -e.exponent);
    EXPECT_LE(Distance(FromPair(e.value), wideExp), 8 * kU + 0x1p-106 * std::fabs(x.hi))
        << "exp " << x.hi;
  }
}

// The wide log-factorial on both sides of its switch from the product to Stirling's series:
// log m! = log (m - 1)! + log m to within Log's bound of (|e| + 1) 2^24 units for m! = 2^e f
// (wide_functions.hpp): 2^-218 at 256 bits near m = 128, 2^-980 at 1024 bits near m = 3000. A
// series cut too early, or coefficients short of the precision, shows as a jump at the switch.
template <int L>
void ExpectLogFactorialSeamless(std::int64_t switchAt, double tolerance) {
  for (const std::int64_t m : {switchAt, switchAt + 1, 4 * switchAt}) {
    const Wide::Float<L> step = Wide::LogFactorial<L>(m) - Wide::LogFactorial<L>(m - 1) -
                                Wide::Log<L>(Wide::FromInteger<L>(m));
    EXPECT_LE(std::fabs(Wide::Approximate<L>(step)), tolerance) << "L " << L << ", m " << m;
  }
}

TEST(AccurateBounds, WideLogFactorialAcrossItsSwitch) {
  ExpectLogFactorialSeamless<4>(128, 0x1p-218);
  ExpectLogFactorialSeamless<16>(3000, 0x1p-980);
}

// A request for the smaller tail Prob(Sn >= k), k >= (n + 1) p, and its term.
struct Upper {
  double p;
  std::int64_t n;
  std::int64_t k;
};

// Random smaller tails for every method: k from the mean to far out, n from the small counts to
// 10^9, p from 10^-12 to 1/2 and beyond on the other side.
std::vector<Upper> Uppers() {
  std::mt19937_64 random(20270106);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Upper> uppers;
  while (uppers.size() < 4000) {
    const auto n = static_cast<std::int64_t>(std::pow(10.0, 1.0 + 8.0 * unit(random)));
    const double p = unit(random) < 0.2 ? std::pow(10.0, -12.0 * unit(random))
                                        : std::pow(10.0, -4.0 * unit(random)) * 0.999;
    const double mean = static_cast<double>(n + 1) * p;
    const double spread = std::sqrt(static_cast<double>(n) * p * (1.0 - p)) + 1.0;
    const double out = unit(random) < 0.5 ? 12.0 * unit(random) : 60.0 * unit(random);
    // A tenth at k = n, the single term p^n.
    const auto k =
        unit(random) < 0.1 ? n : static_cast<std::int64_t>(std::ceil(mean + out * spread));
    if (k <= n && static_cast<double>(k) >= mean) {
      uppers.push_back({p, n, k});
    }
  }
  // Counts from kSmallCount on, in Loader's form, about means far below 1 (down to 1e-20),
  // where a mean formed as k less the excess kept only 2^-106 k of itself.
  while (uppers.size() < 4300) {
    const auto n = static_cast<std::int64_t>(std::pow(10.0, 3.0 + 9.0 * unit(random)));
    const double p = std::pow(10.0, -(3.0 + 20.0 * unit(random))) / static_cast<double>(n);
    const auto k = static_cast<std::int64_t>(9 + 32 * unit(random));
    uppers.push_back({p, n, k});
  }
  return uppers;
}

// log Prob(Sn >= k) at 256 bits, as the wide evaluation forms it.
W WideLogUpper(const Upper& c) {
  const Wide::Probabilities<4> pq = Wide::Split<4>(c.p);
  const Wide::LogValue<4> term = Wide::LogTerm<4>(c.k, c.n, pq);
  return term.log + Wide::Log<4>(Wide::OverTerm<4>(c.k, c.n, pq).value);
}

TEST(AccurateBounds, TermsAndTailsKeepTheirBounds) {
  double worstTerm = 0.0;
  double worstPoint = 0.0;
  double worstTail = 0.0;
  double worstLog = 0.0;
  double worstShared = 0.0;
  std::array<int, 2> shared{};
  int quickTails = 0;
  std::map<LargeN::Method, int> methods;
  for (const Upper& c : Uppers()) {
    const double q = 1.0 - c.p;
    Impl::Ask ask;
    ask.need.accurate = false;
    ask.need.logs = true;
    ++methods[Impl::Choose(c.k, c.n, c.p, q, ask).method];
    const W wideTerm = Wide::LogTerm<4>(c.k, c.n, Wide::Split<4>(c.p)).log;
    const Impl::BoundedTerm term = Impl::PreciseTerm(c.k, c.n, c.p, q);
    // The term's logarithm: its value's relative error is the log's absolute one.
    const W termLog = FromPair(term.term.log) + Wide::Log<4>(FromPair(term.term.factor)) +
                      Wide::FromInteger<4>(term.term.scale) * Wide::Const<4>().ln2;
    const double termError = std::fabs(Wide::Approximate<4>(termLog - wideTerm));
    EXPECT_LE(termError, term.error + kReferenceError) << Describe(c.p, c.n, c.k);
    worstTerm = std::max(worstTerm, termError / term.error);
    // The point probability's logarithm from the term, whose factor's own logarithm may be far
    // larger than the whole.
    double pointLogError = 0.0;
    const Dd pointLog = Impl::PreciseLog(term.term, term.error, pointLogError);
    const double pointError = std::fabs(Wide::Approximate<4>(FromPair(pointLog) - wideTerm));
    EXPECT_LE(pointError, pointLogError + kReferenceError) << Describe(c.p, c.n, c.k);
    worstPoint = std::max(worstPoint, pointError / pointLogError);

    // The term beside the tail, at k and at k - 1, on the tail's logarithm where the method
    // shares it.
    for (const bool before : {false, true}) {
      const Impl::UpperParts parts = Impl::PreciseUpperParts(c.k, c.n, c.p, q, true, before, false);
      if (parts.termFactor.hi == 0.0) {
        continue;
      }
      const W wideShared = Wide::LogTerm<4>(c.k - (before ? 1 : 0), c.n, Wide::Split<4>(c.p)).log;
      const W sharedLog = FromPair(parts.tail.value.log) +
                          Wide::Log<4>(FromPair(parts.termFactor)) +
                          Wide::FromInteger<4>(parts.tail.value.scale) * Wide::Const<4>().ln2;
      const double sharedError = std::fabs(Wide::Approximate<4>(sharedLog - wideShared));
      EXPECT_LE(sharedError, parts.termError + kReferenceError)
          << Describe(c.p, c.n, c.k) << " before " << before;
      worstShared = std::max(worstShared, sharedError / parts.termError);
      ++shared[before ? 1 : 0];
    }

    const W wideLog = WideLogUpper(c);
    // The full evaluation, and the quick one, whose rows may all be in double.
    for (const bool quick : {false, true}) {
      const Impl::BoundedValue tail = Impl::PreciseUpper(c.k, c.n, c.p, q, false, quick);
      if (Wide::Approximate<4>(wideLog) > -700.0) {
        const W value = Wide::Scaled<4>(FromPair(tail.value), tail.exponent);
        const double error = Distance(value, Wide::Exp<4>(wideLog));
        EXPECT_LE(error, tail.error + kReferenceError) << Describe(c.p, c.n, c.k) << " " << quick;
        worstTail = std::max(worstTail, error / tail.error);
      }
      const Impl::BoundedValue logTail = Impl::PreciseUpper(c.k, c.n, c.p, q, true, quick);
      const double logError = std::fabs(Wide::Approximate<4>(FromPair(logTail.log) - wideLog));
      EXPECT_LE(logError, logTail.logError + kReferenceError)
          << Describe(c.p, c.n, c.k) << " " << quick;
      worstLog = std::max(worstLog, logError / logTail.logError);
      quickTails += tail.quick ? 1 : 0;
    }
  }
  // Each method the pairs use, on enough requests to matter.
  for (const LargeN::Method method : {LargeN::Method::kSingleTerm, LargeN::Method::kTermSum,
                                      LargeN::Method::kSeries, LargeN::Method::kFraction}) {
    EXPECT_GE(methods[method], 100) << "method " << static_cast<int>(method);
  }
  EXPECT_GE(shared[0], 100);
  EXPECT_GE(shared[1], 100);
  EXPECT_GE(quickTails, 100);
  // How close the bounds come: far below 1 means they are loose, which costs the rounding test
  // nothing but the rare wide evaluation.
  std::printf(
      "worst error over bound: term %.3g, its log %.3g, tail %.3g, log tail %.3g, shared term "
      "%.3g\n",
      worstTerm, worstPoint, worstTail, worstLog, worstShared);
}

// Wherever the pairs decide, they give what the 256- and 1024-bit evaluation gives.
TEST(AccurateStages, PairsAgreeWithTheWideEvaluation) {
  std::mt19937_64 random(20270107);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int undecided = 0;
  for (int i = 0; i < 1500; ++i) {
    const auto n = static_cast<std::int64_t>(std::pow(10.0, 6.0 * unit(random)));
    const double p = std::pow(10.0, -6.0 * unit(random) * unit(random));
    const double spread = std::sqrt(static_cast<double>(n) * p * (1.0 - p)) + 1.0;
    const double at = static_cast<double>(n) * p + 10.0 * spread * (unit(random) - 0.5);
    const auto x = static_cast<std::int64_t>(std::clamp(std::round(at), 0.0, double(n)));
    for (const Quantity quantity : {Quantity::kLower, Quantity::kUpper, Quantity::kPoint}) {
      for (const bool logs : {false, true}) {
        const double first = Impl::Precise(quantity, p, n, x, logs);
        if (std::isnan(first)) {
          ++undecided;
          continue;
        }
        const double wide = Wide::CorrectlyRounded(quantity, p, n, x, logs);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(first), std::bit_cast<std::uint64_t>(wide))
            << Describe(p, n, x) << " quantity " << static_cast<int>(quantity) << " logs " << logs
            << ": " << first << " against " << wide;
      }
    }
  }
  EXPECT_LT(undecided, 10);
}

// 1 - p with p's last bit at 2^-54 lies halfway between two doubles: the tie goes to the even one.
TEST(AccurateStages, ExactTiesRoundToEven) {
  for (const double p :
       {0x1.0000000000001p-2, 0x1.0000000000003p-2, 0x1.5555555555555p-2, 0x1.fffffffffffffp-2}) {
    const double even = std::bit_cast<std::uint64_t>(1.0 - p) % 2 == 0
                            ? 1.0 - p
                            : std::nextafter(1.0 - p, 1.0 - p > 0.75 ? 0.0 : 1.0);
    // 1 - p rounded by the processor is the even neighbour already (ties to even).
    ASSERT_EQ(even, 1.0 - p);
    EXPECT_EQ(LowerTailAccurate(p, 1, 0), 1.0 - p) << p;
    EXPECT_EQ(PointProbabilityAccurate(p, 1, 0), 1.0 - p) << p;
    EXPECT_EQ(UpperTailAccurate(p, 1, 1), p) << p;
    EXPECT_EQ(Wide::CorrectlyRounded(Quantity::kLower, p, 1, 0, false), 1.0 - p) << p;
  }
}

// Far out the value tails are 0 or 1 by bounds alone (below half the least subnormal, or a tail
// beyond below 2^-54 under a complement): on either side of both edges, wherever the pairs
// decide, the 256- and 1024-bit evaluation gives the same double.
TEST(AccurateStages, BoundsAgreeWithTheWideEvaluation) {
  std::mt19937_64 random(20270108);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int bounded = 0;
  for (int i = 0; i < 1200; ++i) {
    const auto n = static_cast<std::int64_t>(std::pow(10.0, 3.0 + 6.0 * unit(random)));
    const double p = std::pow(10.0, -8.0 * unit(random)) * (unit(random) < 0.5 ? 1.0 : 0.5);
    const double spread = std::sqrt(static_cast<double>(n) * p * (1.0 - p));
    // log tail about -d^2 / 2 variances: near -745 and near -37.4 (2^-54), either way.
    const double edge = i % 2 == 0 ? 745.0 : 37.4;
    const double out = std::sqrt(2.0 * edge * (0.9 + 0.2 * unit(random))) * spread;
    const double at = static_cast<double>(n) * p + (i % 4 < 2 ? out : -out);
    if (!(at >= 0.0 && at <= static_cast<double>(n))) {
      continue;
    }
    const auto x = static_cast<std::int64_t>(std::round(at));
    for (const Quantity quantity : {Quantity::kLower, Quantity::kUpper}) {
      for (const bool logs : {false, true}) {
        const double first = Impl::Precise(quantity, p, n, x, logs);
        if (std::isnan(first)) {
          continue;
        }
        bounded += first == 0.0 || first == 1.0 ? 1 : 0;
        const double wide = Wide::CorrectlyRounded(quantity, p, n, x, logs);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(first), std::bit_cast<std::uint64_t>(wide))
            << Describe(p, n, x) << " quantity " << static_cast<int>(quantity) << " logs " << logs
            << ": " << first << " against " << wide;
      }
    }
  }
  EXPECT_GE(bounded, 300);
}

TEST(AccurateStages, Edges) {
  // Certain tails and tails far below the least double.
  EXPECT_EQ(LowerTailAccurate(0.3, 1000000, 1000000), 1.0);
  EXPECT_EQ(UpperTailAccurate(0.3, 1000000, 0), 1.0);
  EXPECT_EQ(LogUpperTailAccurate(0.3, 1000000, 0), 0.0);
  EXPECT_EQ(UpperTailAccurate(1e-9, 1000000000, 1000000000), 0.0);
  EXPECT_EQ(LogPointProbabilityAccurate(0.5, 2, 1), std::log(0.5));
  EXPECT_EQ(PointProbabilityAccurate(0.5, 1024, 512),
            Wide::CorrectlyRounded(Quantity::kPoint, 0.5, 1024, 512, false));
  // A log tail that is minus a subnormal: the tail beyond is that subnormal, rounded in its scale.
  const double log = LogUpperTailAccurate(0x1.16b64bfcebb2p-8, 111403226, 448228);
  EXPECT_LT(log, 0.0);
  EXPECT_GT(log, -std::numeric_limits<double>::min());
  EXPECT_EQ(-log, LowerTailAccurate(0x1.16b64bfcebb2p-8, 111403226, 448227));
}

}  // namespace
}  // namespace Pellmora
