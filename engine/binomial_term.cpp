// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The binomial term Prob(Sn = k) for any n, in pairs of doubles where its exponent needs
// more than 53 bits: Loader's saddle-point form (2000), or for few successes about a small
// mean the falling product.

#include "engine/large_n.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {
namespace {

using namespace Limit;
using namespace Knob;

// ln 2 with 40 bits and the rest: an integer of up to 12 bits times the first is exact.
constexpr double kLn2High = 0x1.62e42fefa2000p-1;
constexpr double kLn2Low = 7.371002565167799e-13;
constexpr Dd kThird{0.3333333333333333, 1.850371707708594e-17};
// Down to this exponent e^x is the library's exp of the leading double; below, it is reduced by a
// multiple of ln 2 first, so that the low parts of its pairs, 2^-53 of it and less, stay among
// the normal doubles, whose products are exact as the pairs need (and whose arithmetic takes no
// microcode assist).
constexpr double kExpReduced = -650.0;

// log(m!) - log(sqrt(2 pi) m^(m + 1/2) e^-m) for m = 0 ... 15 as pairs, from 50-digit
// log-gamma (mpmath); at m = 0, where the formula has no value, the value at m = 1 (0! = 1!).
constexpr Dd kStirlingErrorSmall[16] = {
    {0.08106146679532726, -2.8504218427709546e-18},  {0.08106146679532726, -2.8504218427709546e-18},
    {0.0413406959554093, -2.941654530929307e-18},    {0.02767792568499834, 7.917435820236853e-19},
    {0.020790672103765093, -2.5325724267208116e-19}, {0.016644691189821193, -9.759029781538585e-19},
    {0.013876128823070748, -4.37162601109574e-19},   {0.01189670994589177, 5.674518257356195e-19},
    {0.010411265261972096, 2.953086875573401e-19},   {0.009255462182712733, 6.290071715112313e-20},
    {0.00833056343336287, 4.637604645200097e-19},    {0.007573675487951841, 2.0467707460490837e-19},
    {0.00694284010720953, -5.224462195760719e-20},   {0.006408994188004207, -7.471039504395375e-20},
    {0.0059513701127588475, 2.399535274410237e-19},  {0.005554733551962801, 3.185347414196856e-19}};

// 1/360 - 1/1260 w + 1/1680 w^2 - ... to 1/156 w^5, w = 1/m^2: Stirling's error after its
// leading 1/12m, over 1/m^3.
constexpr double StirlingSeries(double w) {
  // By Estrin's scheme, which took a third off the three errors of a term.
  const double w2 = w * w;
  const double a = 1.0 / 360 - w * (1.0 / 1260);
  const double b = 1.0 / 1680 - w * (1.0 / 1188);
  const double c = 691.0 / 360360 - w * (1.0 / 156);
  return a + w2 * (b + w2 * c);
}

// 1 / (2 j + 1) for j = 0 ... 31.
constexpr std::array<double, 32> kOddReciprocal = [] {
  std::array<double, 32> table{};
  for (int j = 0; j < 32; ++j) {
    table[j] = 1.0 / (2 * j + 1);
  }
  return table;
}();

// w^2 / 5 + w^3 / 7 + w^4 / 9 + ... for 0 <= w < 1/16, in double, to within 2^-58 of the sum:
// a polynomial by Estrin's scheme whose length the size of w picks, so that no term waits for
// the one before (a loop over the terms, each added while it changed the sum, took a sixth of
// the binomial term's time). The first term left out is below 2^-58 of the first: w^3 at w
// below 2^-20, w^6 below 2^-10, w^14 below 1/16.
double OddSeries(double w) {
  const double w2 = w * w;
  const auto c = [](int j) { return kOddReciprocal[j]; };
  if (w < 0x1p-20) {
    return w2 * (c(2) + w * c(3));
  }
  const double w4 = w2 * w2;
  if (w < 0x1p-10) {
    return w2 * ((c(2) + w * c(3)) + w2 * (c(4) + w * c(5)) + w4 * c(6));
  }
  const double w8 = w4 * w4;
  const double a0 = (c(2) + w * c(3)) + w2 * (c(4) + w * c(5));
  const double a1 = (c(6) + w * c(7)) + w2 * (c(8) + w * c(9));
  const double a2 = (c(10) + w * c(11)) + w2 * (c(12) + w * c(13));
  const double a3 = c(14) + w * c(15);
  return w2 * ((a0 + w4 * a1) + w8 * (a2 + w4 * a3));
}

// w / 3 + w^2 / 5 + ..., the same from its first term.
double OddSeriesFromThird(double w) { return w * (1.0 / 3) + OddSeries(w); }

// log(y) for 1/2 < y <= 1 in pairs, for the table below only (at compile time): 2 atanh(s),
// s = (y - 1) / (y + 1), |s| <= 1/3.
constexpr Dd LogForTable(double y) { return TwiceAtanh(Dd(TwoSum(y, -1.0)) / Dd(TwoSum(y, 1.0))); }

// For f = 1 + (j + 1/2) / 128 + ..., j = 0 ... 127: the double nearest 1 / (1 + (j + 1/2) / 128)
// and minus its logarithm as a pair, so that log f = kLogTable[j].minusLog + log(f inverse),
// with f inverse within 2^-8 of 1.
struct LogEntry {
  double inverse;
  Dd minusLog;
};
constexpr std::array<LogEntry, 128> kLogTable = [] {
  std::array<LogEntry, 128> table{};
  for (int j = 0; j < 128; ++j) {
    const double inverse = 1.0 / (1.0 + (j + 0.5) / 128.0);
    table[j] = {inverse, -LogForTable(inverse)};
  }
  return table;
}();

// log(u) for u > 0 to about 2^-66 relative, in two parts: u = 2^e f, 1 <= f < 2, f = c (1 + r)
// with 1 / c from the table by f's leading seven bits, so that |r| < 2^-8; r = f / c - 1 exactly
// as a pair (the product's rounding error by TwoProd), and log(1 + r) = r - r^2 / 2 + ... with
// the terms after r, below 2^-17, in double to r^7 / 7 (the next is below 2^-67) by Estrin's
// scheme. `head` is e ln 2 - log c + r's leading double, exactly, which does not wait for the
// series; `rest` the remainder, below 2^-16: a caller that multiplies the logarithm starts on the
// head while the series is formed.
struct LogParts {
  Dd head;
  double rest;
};

[[gnu::always_inline]] inline LogParts LogInnerParts(Dd u) {
  int e = 0;
  if (u.hi < 0x1p-1000) {
    u = u * 0x1p+200;
    e = -200;
  }
  const auto bits = std::bit_cast<std::uint64_t>(u.hi);
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  e += exponent;
  const double f = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  // u.lo 2^-exponent, exactly; by the bits of 2^-exponent where that is normal.
  const double low =
      exponent < 1023
          ? u.lo * std::bit_cast<double>(static_cast<std::uint64_t>(1023 - exponent) << 52)
          : std::ldexp(u.lo, -exponent);
  const LogEntry& entry = kLogTable[(bits >> 45) & 0x7f];
  const Dd product = TwoProd(f, entry.inverse);
  // product.hi - 1 is exact (f / c is within 2^-8 of 1); the series takes r's leading double.
  const Dd r = FastTwoSum(product.hi - 1.0, product.lo + low * entry.inverse);
  const double t = r.hi;
  const double t2 = t * t;
  const double series =
      t2 * ((-0.5 + t * (1.0 / 3)) + t2 * ((-0.25 + t * 0.2) + t2 * (-1.0 / 6 + t * (1.0 / 7))));
  const auto scale = static_cast<double>(e);  // at most 12 bits: exact times kLn2High
  const Dd table = TwoSum(scale * kLn2High, entry.minusLog.hi);
  const Dd head = TwoSum(table.hi, t);
  return {head, ((table.lo + entry.minusLog.lo) + (scale * kLn2Low + r.lo)) + series};
}

[[gnu::always_inline]] inline Dd LogInner(Dd u) {
  const LogParts parts = LogInnerParts(u);
  return TwoSum(parts.head.hi, parts.head.lo + parts.rest);
}

// Loader's deviance x log(x / m) + m - x in double from |d| >= kDevianceSeries (x + m) on, given
// m (not normalized) and d = x - m as pairs: x log(u) for the quotient u in double, plus its
// remainder rho = x - u m, as x log(x / m) = x log(u) + x log(1 + rho / (u m)) and the last is
// rho within 2^-53 of it. x log(u) is the exact product of x and the library's logarithm, so that
// where it cancels against d, to a quarter of their size at |v| = 0.25, every digit stays (the
// first difference is exact while the two are within a factor of 2, by Sterbenz's lemma): within
// about 2.6 epsilon, from the logarithm's half ulp, where x log1p(d / m) - d lost up to 6 at twice
// the cost.
[[gnu::always_inline]] inline double LogDevianceDouble(double x, Dd m, Dd d) {
  const double u = x / m.hi;
  const Dd back = TwoProd(u, m.hi);
  const double rho = ((x - back.hi) - back.lo) - u * m.lo;
  const Dd product = TwoProd(x, std::log(u));
  return (product.hi - d.hi) + ((product.lo - d.lo) + rho);
}

// Loader's deviance term x log(x / m) + m - x far from m, |d| >= kDevianceSeries (x + m), by the
// logarithm: x / m as its quotient in double, u, and the rest (x - u m) / m beside it, so that the
// logarithm starts from u at once, not from the pair's rounded quotient at the end of a division;
// x times the logarithm's head exactly, less d, while its rest is formed, which joins at the end:
// within about 2^-66 of the deviance, which is at least x / 9 here.
[[gnu::always_inline]] inline Dd LogDeviance(double x, Dd m, Dd d) {
  const double inverse = 1.0 / m.hi;
  const double u = x * inverse;
  const Dd back = TwoProd(u, m.hi);
  const double rest = ((x - back.hi) - back.lo) - u * m.lo;
  const LogParts log = LogInnerParts(Dd(u, rest * inverse));
  const Dd product = TwoProd(x, log.head.hi);
  const Dd difference = TwoSum(product.hi, -d.hi);
  const double low = (difference.lo + (product.lo - d.lo)) + x * (log.head.lo + log.rest);
  return FastTwoSum(difference.hi, low);
}

// Loader's deviance term x log(x / m) + m - x, given d = x - m to full precision. Where x is
// near m (|v| < 0.25 with v = d / (x + m)) by its series d v + d (1 + v) (v^2 / 3 + v^4 / 5 +
// ...), so that the result keeps its relative accuracy when it is small: the first terms in
// pairs, the rest, below v^4 / 5 of the whole, in double. Else by the logarithm. Without
// `accurate`, a deviance below kDoubleDeviance is formed in double alone (CoarseDeviance):
// a few ulps of it are below 3e-17 absolute, far less than a tail's exponent needs.
[[gnu::always_inline]] inline Dd Deviance(double x, Dd m, Dd d, bool accurate) {
  const Dd sum = m + x;
  if (std::fabs(d.hi) < kDevianceSeries * sum.hi) {
    if (!accurate && std::fabs(d.hi * d.hi) < kDoubleDeviance * sum.hi) {
      return CoarseDeviance(x, m.hi, d.hi);
    }
    const Dd v = d / sum;
    const double w = v.hi * v.hi;
    const double series = OddSeries(w);
    if (!accurate) {
      // Only d v needs pairs where the rest, d (1 + v) (v^2 / 3 + ...), is below
      // kDoubleDeviance: its rounding in double is then below 3e-17 too.
      const double rest = d.hi * (1.0 + v.hi) * (w * kThird.hi + series);
      if (std::fabs(rest) < kDoubleDeviance) {
        return d * v + rest;
      }
    }
    const Dd v2 = v * v;
    const Dd scale = d * (v + 1.0);
    return d * v + scale * v2 * kThird + scale.hi * series;
  }
  return LogDeviance(x, m, d);
}

// The same for the fast tails, |d| < kDevianceSeries (x + m), given sum = x + m as a pair and r
// within a few ulps of 1 / sum.hi (one division shared by the two deviances of a term): v = d /
// sum as a pair from q = d r and the exact remainder d - q sum times r, within about 2^-100; then
// d v in pairs, and the rest d (1 + v) (v^2 / 3 + ...) in double while it is below
// kDoubleDeviance, else its leading part d v (v + v^2) / 3 in pairs and what follows, below v^2 /
// 5 of it, in double.
[[gnu::always_inline]] inline Dd SeriesDeviance(double x, Dd m, Dd sum, double r, Dd d) {
  if (std::fabs(d.hi * d.hi) < kDoubleDeviance * sum.hi) {
    return CoarseDeviance(x, m.hi, d.hi);
  }
  const double q = d.hi * r;
  const Dd back = TwoProd(q, sum.hi);
  const Dd v = FastTwoSum(q, (((d.hi - back.hi) - back.lo) + (d.lo - q * sum.lo)) * r);
  const double w = v.hi * v.hi;
  const double tail = OddSeries(w);
  const Dd dv = d * v;
  const double scale = d.hi * (1.0 + v.hi);
  const double rest = scale * (w * kThird.hi + tail);
  if (std::fabs(rest) < kDoubleDeviance) {
    return dv + rest;
  }
  // d v (v + v^2) / 3 as the exact product of the leading doubles of d v and s = (v + v^2) / 3 and
  // the rest beside it: s within about 2^-104 (v^2 exact as a pair), the whole joining d v with
  // one addition of pairs, where the pairs' products and sums one by one took twice as long.
  const Dd square = TwoProd(v.hi, v.hi);
  const Dd both = TwoSum(v.hi, square.hi);
  const double bothLow = both.lo + (v.lo + (square.lo + 2.0 * v.hi * v.lo));
  const Dd third = TwoProd(both.hi, kThird.hi);
  const double thirdLow = third.lo + (both.hi * kThird.lo + bothLow * kThird.hi);
  const Dd product = TwoProd(dv.hi, third.hi);
  const double productLow = product.lo + (dv.hi * thirdLow + dv.lo * third.hi) + scale * tail;
  const Dd total = TwoSum(dv.hi, product.hi);
  return FastTwoSum(total.hi, total.lo + (dv.lo + productLow));
}

// log(p) where the smaller of p and q = 1 - p is exact. For q below 2^-10 the series
// -(q + q^2 / 2 + q^3 / 3 + ...): eight terms reach 2^-64 of the first, and those after
// q^2 / 2, below 3.3e-7 of the whole, are summed in double. Else log(1 - q), with 1 - q exact
// as a pair.
Dd LogOf(double p, double q) {
  if (p <= q) {
    return LogInner(p);
  }
  if (q < kLogSeriesQ) {
    const double rest =
        q * (1.0 / 3 + q * (1.0 / 4 + q * (1.0 / 5 + q * (1.0 / 6 + q * (1.0 / 7 + q / 8)))));
    return -(TwoProd(q, q) * (0.5 + rest) + q);
  }
  return LogInner(TwoSum(1.0, -q));
}

// 1 / k! for k = 0 ... kSmallCountReach - 1 as pairs, each within a few 2^-104 of its value.
constexpr std::array<Dd, kSmallCountReach> kInverseFactorial = [] {
  std::array<Dd, kSmallCountReach> table{};
  Dd factorial = 1.0;
  for (int k = 0; k < kSmallCountReach; ++k) {
    factorial = factorial * static_cast<double>(k > 0 ? k : 1);
    table[k] = Dd(1.0) / factorial;
  }
  return table;
}();

// Prob(Sn = k) for 1 <= k < kSmallCount, n p <= kSmallCountMean and p >= 1e-60, where most
// tails with few successes are: n (n - 1) ... (n - k
// + 1) p^k / k! e^((n - k) log q). The factors (n - i) p go into four chains of compensated
// products, each a rounded product and the sum of the roundings' errors beside it (Graillat,
// 2009), within about k 2^-106 of the exact product: a rounded product and a few operations a
// factor, not a product of pairs (95 to 80 ns at k = 50, 40 to 37 at k = 8, the same bits on
// the random set). Each factor is at most n p <= 64; below a mean of 1, where each is below 1 and
// the products only fall, the first chain starts at 2^512 and the whole is scaled back once at
// the end: every term above 2^-1075 then stays among the normal doubles, its low parts too,
// however small n p is.
}  // namespace

Term FallingProduct(Count k, Count n, double p, double q) noexcept {
  // p exactly: 1 - q as a pair where q is the smaller (and p its rounding).
  const Dd exactP = p <= q ? Dd(p) : TwoSum(1.0, -q);
  const bool small = static_cast<double>(n) * p < 1.0;
  double high[4] = {small ? kRescale : 1.0, 1.0, 1.0, 1.0};
  double error[4] = {0.0, 0.0, 0.0, 0.0};
  // With p a double (below a mean of 64 only n < 128 lets p pass 1/2) its factors' low
  // parts are their products' errors alone.
  const auto multiply = [&]<bool kPairP>() {
    const auto step = [&](int c, double count) {
      const Dd factor = TwoProd(exactP.hi, count);
      const double factorLow = kPairP ? factor.lo + exactP.lo * count : factor.lo;
      const Dd product = TwoProd(high[c], factor.hi);
      error[c] = error[c] * factor.hi + (high[c] * factorLow + product.lo);
      high[c] = product.hi;
    };
    auto count = static_cast<double>(n);
    Count i = 0;
    for (; i + 4 <= k; i += 4, count -= 4.0) {
      step(0, count);
      step(1, count - 1.0);
      step(2, count - 2.0);
      step(3, count - 3.0);
    }
    for (int c = 0; i < k; ++i, ++c, count -= 1.0) {
      step(c, count);
    }
  };
  if (exactP.lo == 0.0) {
    multiply.operator()<false>();
  } else {
    multiply.operator()<true>();
  }
  const auto chain = [&](int c) { return FastTwoSum(high[c], error[c]); };
  // A pair times 1 is itself: below four factors the products by 1 are left out.
  Dd product = k == 1   ? chain(0)
               : k == 2 ? chain(0) * chain(1)
                        : (chain(0) * chain(1)) * (chain(2) * chain(3));
  if (k > 1) {
    product = product * kInverseFactorial[k];
  }
  return {0.0, product, small ? -kRescaleBits : 0};
}

namespace {

Term SmallCountTerm(Count k, Count n, double p, double q) {
  Term term = FallingProduct(k, n, p, q);
  term.log = LogOf(q, p) * static_cast<double>(n - k);
  return term;
}

// Whether the falling product of a small count's term, started at 2^512 below a mean of 1, may
// fall below the normal doubles: its factors are above (n p) / 2 for k < kSmallCount <= n / 2,
// and 1 / k! is above 2^-300. Such a term underflows in double anyway; its logarithm takes
// Loader's form.
bool SmallCountUnderflows(Count k, double mean) {
  return static_cast<double>(k) * (BinaryExponent(mean) - 1) < -1400.0;
}

// log Prob(Sn = k) for 1 <= k <= n and p < kTinyP, where the deviances' pairs would lose their
// low parts: log C(n, k) + k log p + (n - k) log(1 - p), with log(1 - p) = -p to far below the
// pair's precision (p^2 < 2^-1800) and log C(n, k) in Stirling's form, S(n) - S(k) - S(n - k) +
// k log(n / k) + (n - k) log(n / (n - k)) - log sqrt(2 pi k (n - k) / n), whose parts do not
// cancel: those after the Stirling errors are positive, and n p is below 2^-847.
Term TinyPTerm(Count k, Count n, double p) {
  const auto nn = static_cast<double>(n);
  const auto kk = static_cast<double>(k);
  const Dd logP = LogInner(p) * kk;
  if (k == n) {
    return {logP, 1.0};
  }
  const auto rest = static_cast<double>(n - k);
  const Dd stirling = StirlingError(n) - StirlingError(k) - StirlingError(n - k);
  const Dd share = Dd(kk) / nn;
  const Dd logChoose = stirling + LogInner(Dd(nn) / kk) * kk - LogOneMinus(share) * rest;
  const Dd spread = TwoProd(kk, rest) / nn * kTwoPi;
  return {logChoose + logP - LogInner(spread) * 0.5 - TwoProd(rest, p), 1.0};
}

}  // namespace

Dd StirlingError(std::int64_t m) noexcept {
  if (m < kStirlingTable) {
    return kStirlingErrorSmall[m];
  }
  // 1/12m - 1/360m^3 + ...: the leading term as a pair (1 / 12m and its remainder, with
  // 1 - lead 12m exact from the product's error), the rest (below 7e-7) in double; from
  // m = 16 the terms left out are below 3e-20.
  const auto twelve = static_cast<double>(12 * m);
  const double lead = 1.0 / twelve;
  const Dd product = TwoProd(lead, twelve);
  const double leadError = ((1.0 - product.hi) - product.lo) * lead;
  const double inverse = 1.0 / static_cast<double>(m);
  const double inverse2 = inverse * inverse;
  return FastTwoSum(lead, leadError - inverse * inverse2 * StirlingSeries(inverse2));
}

namespace {

// S(m) for m = 0 ... kStirlingDoubleTable - 1 in double, each the nearest double to its pair:
// from kStirlingErrorSmall below 16, from the series (its leading term in pairs) above, within
// 3e-20 of S(m) before the rounding.
constexpr std::array<double, kStirlingDoubleTable> kStirlingErrorDouble = [] {
  std::array<double, kStirlingDoubleTable> table{};
  for (std::int64_t m = 0; m < kStirlingDoubleTable; ++m) {
    if (m < kStirlingTable) {
      table[m] = kStirlingErrorSmall[m].hi;
      continue;
    }
    const auto mm = static_cast<double>(m);
    const Dd lead = Dd(1.0) / (12.0 * mm);
    const double inverse = 1.0 / mm;
    const double inverse2 = inverse * inverse;
    table[m] = Rounded(lead - inverse * inverse2 * StirlingSeries(inverse2));
  }
  return table;
}();

// 1/12m - 1/360m^3 for m >= kStirlingDoubleTable, given i = 1/m within a few ulps: the terms left
// out are below 7e-19.
double StirlingTwoTerms(double i) { return i * (1.0 / 12 - i * i * (1.0 / 360)); }

}  // namespace

double StirlingErrorDouble(std::int64_t m) noexcept {
  if (m < kStirlingDoubleTable) {
    return kStirlingErrorDouble[m];
  }
  return StirlingTwoTerms(1.0 / static_cast<double>(m));
}

double StirlingErrors(std::int64_t n, std::int64_t k, std::int64_t r) noexcept {
  // Below kStirlingDoubleTable from the table; above by two terms, the reciprocals of the larger
  // counts from one division (each then within 3 ulps: below 2e-18 absolute in errors of at most
  // 1e-4).
  const auto nn = static_cast<double>(n);
  const auto kk = static_cast<double>(k);
  const auto rr = static_cast<double>(r);
  if (k >= kStirlingDoubleTable && r >= kStirlingDoubleTable) {
    const double kr = kk * rr;
    const double inverse = 1.0 / (nn * kr);
    return StirlingTwoTerms(kr * inverse) - StirlingTwoTerms(nn * rr * inverse) -
           StirlingTwoTerms(nn * kk * inverse);
  }
  const Count small = std::min(k, r);
  const Count large = std::max(k, r);
  if (large < kStirlingDoubleTable) {
    return StirlingErrorDouble(n) - kStirlingErrorDouble[k] - kStirlingErrorDouble[r];
  }
  const auto ll = static_cast<double>(large);
  const double inverse = 1.0 / (nn * ll);
  return StirlingTwoTerms(ll * inverse) - StirlingTwoTerms(nn * inverse) -
         kStirlingErrorDouble[small];
}

namespace {

// 2^(j / 128) for j = 0 ... 127 as pairs, from the Taylor series of e^(j ln 2 / 128) in pairs at
// compile time (to its 30th term, below 2^-110 of the sum).
constexpr std::array<Dd, 128> kExp2Table = [] {
  std::array<Dd, 128> table{};
  for (int j = 0; j < 128; ++j) {
    const Dd y = kLn2 * (static_cast<double>(j) / 128.0);
    Dd term = 1.0;
    Dd sum = 1.0;
    for (int i = 1; i <= 30; ++i) {
      term = term * y / static_cast<double>(i);
      sum = sum + term;
    }
    table[j] = sum;
  }
  return table;
}();

// ln 2 / 128 with 33 bits, so that an integer of up to 20 bits times it is exact, and the rest.
constexpr double kLn2By128High = 0x1.62e42fefp-8;
constexpr double kLn2By128Low = 0x1.473de6af278edp-41;

}  // namespace

Dd ExpTableEntry(int i) noexcept { return kExp2Table[static_cast<std::size_t>(i)]; }

namespace {

// Below this the exponential is 0 in double (e^-1100 < 2^-1586).
constexpr double kExpZero = -1100.0;

// e^(high + low) factor 2^shift for high < 2^11, |low| < 1/2 and a factor within 2^+-600, within
// about 0.51 ulp and the product's rounding (one rounding more into the subnormals), 0 below
// kExpZero (where the factors the methods form, below 2^100 and the scale of a small count's
// product, cannot lift the value to the least subnormal): high +
// low = (128 k + j) ln 2 / 128 + r, |r| <= ln 2 / 256 (plus low's rounding), then 2^k 2^(j / 128)
// e^r with e^r - 1 to r^5 / 120 (the next term is below 2^-62 of it). high - t ln 2 / 128 is exact
// for the 33 bits of kLn2By128High, so that low joins r with one rounding: a pair's exponent needs
// no normalizing first. t is rounded by the addition of 1.5 2^52, which leaves it in the low bits,
// where nearbyint and the conversion to an integer took a dozen cycles more.
[[gnu::always_inline]] inline double ExpOfSum(double high, double low, double factor = 1.0,
                                              std::int64_t shift = 0) {
  if (high < kExpZero) {
    return 0.0;
  }
  constexpr double kRound = 0x1.8p52;
  const double shifted = (high + low) * (128.0 / kLn2.hi) + kRound;
  const double t = shifted - kRound;
  const double r = ((high - t * kLn2By128High) + low) - t * kLn2By128Low;
  const std::int64_t i = std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(kRound);
  const Dd& entry = kExp2Table[static_cast<std::size_t>(i & 127)];
  const double r2 = r * r;
  const double poly = r + r2 * ((0.5 + r * (1.0 / 6)) + r2 * (1.0 / 24 + r * (1.0 / 120)));
  const double mantissa = entry.hi + (entry.hi * poly + entry.lo);
  return Scaled(mantissa * factor, (i >> 7) + shift);
}

}  // namespace

double ExpDouble(double x) noexcept {
  // One table lookup and a dozen operations, where the library's exp took about a tenth of a
  // point probability's time.
  return ExpOfSum(x, 0.0);
}

Power Exp(Dd x, bool accurate) noexcept {
  // x = j ln 2 + r, |r| <= ln 2 / 2 (j 0 down to e^-708, where exp(x.hi) stays normal).
  if (!accurate) {
    if (x.hi >= kExpReduced) {
      const double e = ExpDouble(x.hi);
      return {FastTwoSum(e, e * x.lo), 0};
    }
    const double j = std::nearbyint(x.hi * (1.0 / kLn2.hi));
    const Dd r = (x - j * kLn2High) - j * kLn2Low;
    const double e = ExpDouble(r.hi);
    return {FastTwoSum(e, e * r.lo), static_cast<std::int64_t>(j)};
  }
  // Then e^r = (e^(r / 1024))^1024: the Taylor series of e^(r / 1024), |r / 1024| < 3.4e-4, to
  // r^8 / 8! (the next term is below 2^-100), with only its first two coefficients needing
  // pairs, then ten squarings.
  const double j = std::nearbyint(x.hi / kLn2.hi);
  const Dd r = ((x - j * kLn2High) - j * kLn2Low) * 0x1p-10;
  Dd sum = 1.0 / 40320.0;
  for (const double c : {1.0 / 5040, 1.0 / 720, 1.0 / 120, 1.0 / 24, 1.0 / 6}) {
    sum = sum * r + c;
  }
  sum = (sum * r + 0.5) * r + 1.0;
  sum = sum * r + 1.0;
  for (int i = 0; i < 10; ++i) {
    sum = sum * sum;
  }
  return {sum, static_cast<std::int64_t>(j)};
}

double Log2Estimate(const Term& term) noexcept {
  return term.log.hi * (1.0 / kLn2.hi) + BinaryExponent(term.factor.hi) + 0.5 + term.scale;
}

namespace {

// The term as a pair times 2^exponent, with the pair in the double range; a term that a
// binary estimate puts below 2^kTermZeroLog2 is 0 without its exponential.
Power Resolve(const Term& term, bool accurate) {
  if (IsZero(term)) {
    return {};
  }
  if (term.log.hi == 0.0 && term.log.lo == 0.0) {
    return {term.factor, term.scale};
  }
  if (Log2Estimate(term) < kTermZeroLog2) {
    return {};
  }
  const Power e = Exp(term.log, accurate);
  return {e.value * term.factor, e.exponent + term.scale};
}

}  // namespace

double ToDouble(const Term& term, bool accurate) noexcept {
  if (!accurate) {
    // The factor in double, 2^-53 of itself, into the exponential, whose reduction takes the
    // logarithm's low part: about 1.5 ulps, scaled once at the end, where the result may fall
    // among the subnormals.
    if (IsZero(term)) {
      return 0.0;
    }
    return ExpOfSum(term.log.hi, term.log.lo, Rounded(term.factor), term.scale);
  }
  const Power v = Resolve(term, accurate);
  const double value = Rounded(v.value);
  return v.exponent == 0 ? value : Scaled(value, v.exponent);
}

Dd ToPair(const Term& term) noexcept {
  const Power v = Resolve(term, false);
  if (v.exponent == 0) {
    return v.value;
  }
  return {Scaled(v.value.hi, v.exponent), Scaled(v.value.lo, v.exponent)};
}

Dd LogValue(const Term& term) noexcept {
  if (IsZero(term)) {
    return -std::numeric_limits<double>::infinity();
  }
  // q^n and p^n have no other factor, and their logarithms may lie far closer to 0 than the
  // logarithm's rounding near 1.
  if (term.factor.hi == 1.0 && term.factor.lo == 0.0 && term.scale == 0) {
    return term.log;
  }
  // The factor as f 2^e, 1 <= f < 2, and the logarithm of f in double: e and the scale go in
  // whole through ln 2 as a pair, so that a factor formed 2^512 higher loses nothing to
  // cancellation, and log f is at most ln 2, within an ulp of it.
  const int e = BinaryExponent(term.factor.hi);
  const double f = Scaled(term.factor.hi, -e);
  const double factorLog = std::log(f) + term.factor.lo / term.factor.hi;
  return (term.log + static_cast<double>(e + term.scale) * kLn2) + factorLog;
}

Dd Log(Dd u) noexcept { return LogInner(u); }

Dd LogOneMinus(Dd t) noexcept {
  // -(t + t^2 / 2 + ...) below 2^-10, as LogOf's series for q; else log of 1 - t as a pair,
  // which is exact where t is a double.
  if (t.hi < kLogSeriesQ) {
    const double h = t.hi;
    const double rest =
        h * (1.0 / 3 + h * (1.0 / 4 + h * (1.0 / 5 + h * (1.0 / 6 + h * (1.0 / 7 + h / 8)))));
    return -((t * t) * (0.5 + rest) + t);
  }
  return LogInner(1.0 - t);
}

Dd Excess(double count, double trials, double p, double q) noexcept {
  if (p <= q) {
    const Dd product = TwoProd(trials, p);
    return TwoSum(count, -product.hi) - product.lo;
  }
  return TwoProd(trials, q) + (count - trials);
}

[[gnu::always_inline]] inline Dd SaddleExponentInline(double a, double b, Dd up, Dd down, Dd e,
                                                      bool accurate) {
  // Without `accurate` the sums' doubles come first, for the division, and their rests beside:
  // the pairs are not normalized, which the products and the series' quotients take as they are.
  const auto sum = [accurate](Dd m, double x) {
    if (accurate) {
      return m + x;
    }
    const Dd s = TwoSum(m.hi, x);
    return Dd(s.hi, s.lo + m.lo);
  };
  const Dd upper = sum(up, a);
  const Dd lower = sum(down, b);
  const double d = e.hi;
  // One division serves the two ratios and the leading quotient without `accurate`.
  const Dd denominator = TwoProd(upper.hi, lower.hi);
  const double inverse = 1.0 / denominator.hi;
  const double v1 = accurate ? d / upper.hi : d * lower.hi * inverse;
  const double v2 = accurate ? -d / lower.hi : -d * upper.hi * inverse;
  // Only the leading terms, whose sum is 2 (a + b) e^2 / ((a + up) (b + down)), need pairs
  // while the rest, about d v^2 / 3, is below about 2 (and |v| < 0.25), where rounding it to
  // double costs at most 2e-16 of the result; otherwise (far from the mean) the deviances
  // one by one.
  const bool near1 = std::fabs(v1) < kDevianceSeries;
  const bool near2 = std::fabs(v2) < kDevianceSeries;
  if (!(near1 && near2 && std::fabs(d * v1 * v1) <= kSaddleRest &&
        std::fabs(d * v2 * v2) <= kSaddleRest)) {
    if (accurate) {
      return Deviance(a, up, e, accurate) + Deviance(b, down, -e, accurate);
    }
    // Each on its own: by its series where the rest after d v is small enough for double, the
    // quotient from the shared reciprocal; else by the logarithm in pairs, which is accurate
    // however near x lies to m (it loses a factor of about 1 / v to the cancellation of x log(x /
    // m) and d, far inside its 2^-66) and was the cheaper beside the rest's pairs (50 against 75
    // operations).
    const bool series1 = near1 && (std::fabs(v1) < kLogDevianceFrom ||
                                   std::fabs(d * v1 * v1) < kDoubleDeviance * 3.0);
    const bool series2 = near2 && (std::fabs(v2) < kLogDevianceFrom ||
                                   std::fabs(d * v2 * v2) < kDoubleDeviance * 3.0);
    const Dd first =
        series1 ? SeriesDeviance(a, up, upper, lower.hi * inverse, e) : LogDeviance(a, up, e);
    const Dd second =
        series2 ? SeriesDeviance(b, down, lower, upper.hi * inverse, -e) : LogDeviance(b, down, -e);
    // Not normalized: the callers' sums take the low part as it is (a few ulps of the high).
    const Dd total = TwoSum(first.hi, second.hi);
    return {total.hi, total.lo + (first.lo + second.lo)};
  }
  const auto rest = [](double dd, double v) { return dd * (1.0 + v) * OddSeriesFromThird(v * v); };
  if (accurate) {
    const Dd leading = e * e * (2.0 * (a + b)) / (upper * lower);
    return leading + (rest(d, v1) + rest(-d, v2));
  }
  // The quotient N / D of the pairs from the exact products of their high parts: q0 near
  // N.hi / D.hi, its remainder N.hi - q0 D.hi exactly (the two are within a few ulps), and
  // the first-order correction (remainder + N's rest - q0 D's rest) / D.hi, which leaves an
  // error of about 2^-100 of the quotient.
  const double twice = 2.0 * (a + b);
  const Dd square = TwoProd(d, d);
  const Dd numerator = TwoProd(twice, square.hi);
  const double q0 = numerator.hi * inverse;
  const Dd back = TwoProd(q0, denominator.hi);
  const double remainder = (numerator.hi - back.hi) - back.lo;
  const double numeratorRest = numerator.lo + twice * (square.lo + 2.0 * d * e.lo);
  const double denominatorRest = denominator.lo + upper.hi * lower.lo + upper.lo * lower.hi;
  const Dd leading = FastTwoSum(q0, (remainder + numeratorRest - q0 * denominatorRest) * inverse);
  return leading + (rest(d, v1) + rest(-d, v2));
}

Dd SaddleExponent(double a, double b, Dd up, Dd down, Dd e, bool accurate) noexcept {
  return SaddleExponentInline(a, b, up, down, e, accurate);
}

namespace {

// n p and n q for the deviances, each the double nearest it and the rest beside it (not
// normalized), from the smaller of p and q, which is exact: not as k - d and n - k + d, which lose
// the digits of a small mean to the cancellation and wait for d; the doubles come first, for the
// divisions, and the rests beside them.
struct Means {
  Dd up;
  Dd down;
};

[[gnu::always_inline]] inline Means MeansOf(double nn, double p, double q) {
  const Dd small = TwoProd(nn, p <= q ? p : q);
  const Dd large = TwoSum(nn, -small.hi);
  const Dd largeMean{large.hi, large.lo - small.lo};
  return p <= q ? Means{small, largeMean} : Means{largeMean, small};
}

// An upper bound on D1 + D2 without logarithms, from log1p(y) <= y and log(t) < (e + 1) ln 2 for
// t = 2^e f, 1 <= f < 2: near a tiny mean (k = 1, 2 with n p = 1e-3) it tells that a term does not
// underflow at the cost of a few operations.
double DevianceBound(double kk, double rest, double up, double down, double distance) {
  const double far = distance >= 0.0 ? 1.0 + distance / up : 1.0 - distance / down;
  const double logBound = std::numbers::ln2 * static_cast<double>(BinaryExponent(far) + 1);
  return distance >= 0.0 ? kk * logBound - rest * distance / down
                         : kk * distance / up + rest * logBound;
}

// D1 + D2 = k log(k / (n p)) + (n - k) log((n - k) / (n q)), the d and -d of the two deviances
// cancelling, in double: within about n 2^-54 (below 1/2 for n < 2^53), the rounding of a quotient
// near 1 times its count, plus a few ulps of the terms.
double DevianceEstimate(double kk, double rest, double up, double down) {
  return kk * std::log(kk / up) + rest * std::log(rest / down);
}

// Loader's saddle-point form for 0 < k < n: e^(S(n) - S(k) - S(n - k) - D1 - D2)
// sqrt(n / (2 pi k (n - k))), with S the Stirling errors and D1, D2 the deviances of k from n p
// and of n - k from n q, every part of it a sum without cancellation of large terms.
[[gnu::always_inline]] inline Term LoaderTerm(Count k, Count n, double p, double q,
                                              const Need& need, bool mayUnderflow) {
  const auto nn = static_cast<double>(n);
  const auto kk = static_cast<double>(k);
  const auto rest = static_cast<double>(n - k);
  const Dd excess = Excess(kk, nn, p, q);
  const double distance = excess.hi;
  const double up = nn * p;
  const double down = nn * q;
  if (!need.logs && mayUnderflow && distance * distance > kEstimateVariances * up * q) {
    // Far out, a double estimate of the exponent tells whether the term underflows, unless the
    // bound already tells that it does not.
    const double estimate = DevianceBound(kk, rest, up, down, distance) <= -kZeroExponent
                                ? 0.0
                                : DevianceEstimate(kk, rest, up, down);
    if (estimate > -kZeroEstimate) {
      return {};
    }
  }
  const bool accurate = need.accurate;
  const Dd stirling = accurate ? StirlingError(n) - StirlingError(k) - StirlingError(n - k)
                               : Dd(StirlingErrors(n, k, n - k));
  if (!accurate) {
    // The exponent's high part as soon as the deviances' are there, and its low part, a few
    // ulps of it, beside: not normalized, which the exponential and the logarithms take as it is.
    const Means means = MeansOf(nn, p, q);
    const Dd deviances = SaddleExponentInline(kk, rest, means.up, means.down, excess, false);
    const Dd exponent = TwoSum(stirling.hi, -deviances.hi);
    return {{exponent.hi, exponent.lo - deviances.lo}, std::sqrt(nn / (kTwoPi.hi * kk * rest))};
  }
  const Dd exponent =
      stirling - SaddleExponentInline(kk, rest, kk - excess, excess + rest, excess, true);
  // sqrt(n / (2 pi k (n - k))), with k (n - k) exact as a pair.
  return {exponent, Sqrt(Dd(nn) / (kTwoPi * TwoProd(kk, rest)))};
}

}  // namespace

namespace {

// Whether Prob(Sn = k) lies below 2^-1075 by an estimate of its deviances, tried beyond
// kEstimateVariances from the mean only.
bool TermUnderflows(Count k, Count n, double p, double q) {
  const auto kk = static_cast<double>(k);
  const auto nn = static_cast<double>(n);
  const double up = nn * p;
  const double distance = kk - up;
  if (k == 0 || k == n || distance * distance <= kEstimateVariances * up * q) {
    return false;
  }
  // log Prob(Sn = k) <= S(n) - D1 - D2 - log sqrt(pi), S(n) <= S(1): below the half subnormal's
  // logarithm by more than the estimate's error, the term rounds to 0.
  constexpr double kMargin = 2.0;
  const double edge = kMargin + kStirlingErrorSmall[1].hi - kHalfSubnormalLog;
  const double rest = nn - kk;
  const double down = nn * q;
  return DevianceBound(kk, rest, up, down, distance) > edge &&
         DevianceEstimate(kk, rest, up, down) > edge;
}

}  // namespace

namespace {

// Whether the term at k takes the falling product of a small count (the knobs of its switch).
bool SmallCountApplies(Count k, Count n, double p, const Need& need) {
  const double mean = static_cast<double>(n) * p;
  const auto kk = static_cast<double>(k);
  return k > 0 && k < n && k < kSmallCount && mean <= kSmallCountMean && p >= kSmallCountMinP &&
         !(mean >= kSmallCountNearMean && std::fabs(kk - mean) < kDevianceSeries * (kk + mean)) &&
         !(need.logs && mean < 1.0 && SmallCountUnderflows(k, mean));
}

}  // namespace

Term BinomialTerm(Count k, Count n, double p, double q, const Need& need,
                  bool mayUnderflow) noexcept {
  if (p < kTinyP && k > 0) {
    if (need.logs) {
      return TinyPTerm(k, n, p);
    }
    // n p < 2^-847: q^(n - k) rounds to 1, and so does n - 1 against n; (n p)^2 underflows.
    // The product is formed 2^1000 higher, where p is normal.
    if (k == 1) {
      return {0.0, TwoProd(static_cast<double>(n), p * 0x1p+1000), -1000};
    }
    return {};
  }
  if (SmallCountApplies(k, n, p, need)) {
    return SmallCountTerm(k, n, p, q);
  }
  // The same term as the failures' small count: a lower tail near 0 asks for its term as the
  // failures' upper tail near n.
  if (SmallCountApplies(n - k, n, q, need)) {
    return SmallCountTerm(n - k, n, q, p);
  }
  if (k == 0 || k == n) {
    // q^n or p^n.
    const double base = k == 0 ? q : p;
    const double other = k == 0 ? p : q;
    return {LogOf(base, other) * static_cast<double>(n), 1.0};
  }
  return LoaderTerm(k, n, p, q, need, mayUnderflow);
}

namespace {

// S(n) - S(k) - S(n - k) - D1 - D2 in double for 0 < k < n, within a few units of the deviances'
// size: far from the mean by LogDevianceDouble, whose product keeps the digits that x log(x / m)
// and d cancel (log1p(d / m) lost up to 6 epsilon there, and took twice a logarithm's time).
double DoubleExponent(Count k, Count n, double p, double q) {
  const auto kk = static_cast<double>(k);
  const auto nn = static_cast<double>(n);
  const auto rest = static_cast<double>(n - k);
  const Dd excess = Excess(kk, nn, p, q);
  const Means means = MeansOf(nn, p, q);
  const auto deviance = [](double x, Dd m, Dd e) {
    if (std::fabs(e.hi) < kDevianceSeries * (x + m.hi)) {
      return CoarseDeviance(x, m.hi, e.hi);
    }
    return LogDevianceDouble(x, m, e);
  };
  const double deviances = deviance(kk, means.up, excess) + deviance(rest, means.down, -excess);
  return StirlingErrors(n, k, n - k) - deviances;
}

}  // namespace

double PointValue(Count k, Count n, double p, double q) noexcept {
  const Need need;
  if ((k == 0 || k == n) && p >= kTinyP) {
    // q^n or p^n: n times the logarithm, exactly as a product and the rest, into the exponential.
    // log(1 - t) <= -t (1 + t / 2 + t^2 / 3), the series' first terms, t the other parameter:
    // below e^kUnderflowLog the term is 0, without the logarithm and an exponential among the
    // subnormals.
    const double other = k == 0 ? p : q;
    if (-static_cast<double>(n) * other * (1.0 + other * (0.5 + other * (1.0 / 3))) <
        kUnderflowLog) {
      return 0.0;
    }
    const Dd log = LogOf(k == 0 ? q : p, other);
    const Dd product = TwoProd(log.hi, static_cast<double>(n));
    return ExpOfSum(product.hi, product.lo + log.lo * static_cast<double>(n));
  }
  if (k == 0 || k == n || p < kTinyP || SmallCountApplies(k, n, p, need)) {
    return ToDouble(BinomialTerm(k, n, p, q, need, false));
  }
  if (TermUnderflows(k, n, p, q)) {
    return 0.0;
  }
  const auto kk = static_cast<double>(k);
  const auto nn = static_cast<double>(n);
  const auto rest = static_cast<double>(n - k);
  const Dd excess = Excess(kk, nn, p, q);
  const double d = excess.hi;
  const Means means = MeansOf(nn, p, q);
  const double up = means.up.hi;
  const double down = means.down.hi;
  const double upper = kk + up;
  const double lower = rest + down;
  // Near the mean the deviances are small enough for double: D1 + D2 = 2 n d^2 / ((k + n p)
  // (n - k + n q)) plus the series' rests, each within a few units of its size.
  if (d * d < kPointDoubleVariances * up * q && std::fabs(d) < kDevianceSeries * upper &&
      std::fabs(d) < kDevianceSeries * lower) {
    const double inverse = 1.0 / (upper * lower);
    const double v1 = d * lower * inverse;
    const double v2 = -d * upper * inverse;
    const auto tail = [](double e, double v) { return e * (1.0 + v) * OddSeriesFromThird(v * v); };
    const double deviances = 2.0 * nn * (d * d) * inverse + (tail(d, v1) + tail(-d, v2));
    const double exponent = StirlingErrors(n, k, n - k) - deviances;
    return ExpOfSum(exponent, 0.0, std::sqrt(nn / (kTwoPi.hi * kk * rest)));
  }
  // Further out the deviances in pairs, their sum and the Stirling errors joining the
  // exponential's reduction without normalizing.
  const Dd deviances = SaddleExponentInline(kk, rest, means.up, means.down, excess, false);
  const double exponentLow = StirlingErrors(n, k, n - k) - deviances.lo;
  // With the square-root factor below 2^(e + 1), e its binary exponent, a logarithm below the half
  // subnormal's leaves 0, which the exponential would reach through the subnormals; the factor
  // is at least e^-kSpreadLogFloor, so only an exponent that low asks.
  const double factor = std::sqrt(nn / (kTwoPi.hi * kk * rest));
  const double exponent = exponentLow - deviances.hi;
  if (exponent < kHalfSubnormalLog + kSpreadLogFloor &&
      exponent + (BinaryExponent(factor) + 1) * std::numbers::ln2 < kHalfSubnormalLog) {
    return 0.0;
  }
  return ExpOfSum(-deviances.hi, exponentLow, factor);
}

Term CoarseTerm(Count k, Count n, double p, double q, const Need& need) noexcept {
  if (k == 0 || k == n || p < kTinyP) {
    return BinomialTerm(k, n, p, q, need);
  }
  const auto kk = static_cast<double>(k);
  const auto nn = static_cast<double>(n);
  const auto rest = static_cast<double>(n - k);
  return {DoubleExponent(k, n, p, q), std::sqrt(nn / (kTwoPi.hi * kk * rest))};
}

double CoarseLogTerm(Count k, Count n, double p, double q) noexcept {
  if (k == 0 || k == n) {
    // n log q or n log p, from the smaller of p and q, which is exact: log1p(-p) within an ulp of
    // log q where p is the smaller, and the product within half an ulp more.
    const double base = k == 0 ? q : p;
    const double other = k == 0 ? p : q;
    return static_cast<double>(n) * (base <= other ? std::log(base) : std::log1p(-other));
  }
  if (p < kTinyP) {
    return LogValue(BinomialTerm(k, n, p, q, {true, false})).hi;
  }
  // Every part but the Stirling errors (below 0.09) is negative: the sum keeps the parts'
  // relative error, and one logarithm takes the square-root factor.
  const auto kk = static_cast<double>(k);
  const auto rest = static_cast<double>(n - k);
  const double spread = 0.5 * std::log(kTwoPi.hi * kk * rest / static_cast<double>(n));
  return DoubleExponent(k, n, p, q) - spread;
}

double CoarseDeviance(double x, double m, double e) noexcept {
  const double sum = x + m;
  if (std::fabs(e) < kDevianceSeries * sum) {
    const double v = e / sum;
    return e * v + e * (1.0 + v) * OddSeriesFromThird(v * v);
  }
  return x * std::log(x / m) - e;
}

double TermBy(bool fallingProduct, double p, Count n, Count k) noexcept {
  if (fallingProduct && k >= kSmallCountReach) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double q = 1.0 - p;
  return ToDouble(fallingProduct ? SmallCountTerm(k, n, p, q) : LoaderTerm(k, n, p, q, {}, false));
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
