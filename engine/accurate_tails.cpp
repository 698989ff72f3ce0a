// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The correctly rounded path's first evaluation: the tails, their logarithms and the point
// probability in pairs of doubles end to end, each with a bound on its relative error, for the
// rounding test of accurate.cpp. The method for each input is the one Choose (large_n.cpp) gives
// the fast tails; only the arithmetic differs. Each step states its error in units of u = 2^-104
// (about the relative error of one operation on pairs, Dekker 1971; 2^-106 for the exact
// products and sums themselves).

#include "engine/accurate_tables.hpp"
#include "engine/large_n.hpp"
#include "engine/saddle_coefficients.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {
namespace {

using namespace Limit;
using namespace Knob;

constexpr double kU = 0x1p-104;

// 1 / (2 sqrt(pi)): 1 / sqrt(pi) as the double nearest it and the double nearest the rest, halved.
constexpr Dd kHalfInvSqrtPi{0.5641895835477563 * 0.5, 7.66772980658294e-18 * 0.5};

// ln 2 in three parts, of 40 bits, 53 and 53 (within 2^-152 of it): an integer of 12 bits times
// the first is exact, times the second exact as a pair.
constexpr double kLn2High = 0x1.62e42fefa2000p-1;
constexpr double kLn2Middle = 0x1.9ef35793c7673p-41;
constexpr double kLn2Low = 0x1.f97b57a079a19p-103;

// For f in [1, 2) by its leading seven bits j: c = 1 + (j + 1/2) / 128, exact, and log c as a pair
// (within 2^-110 of it), so that log f = log c + 2 atanh((f - c) / (f + c)) with |(f - c) / (f +
// c)| < 2^-9. From c = 1.5 on, log (c / 2) and a shift of 1 instead, the same atanh of (c - 2) / (c
// + 2), so that below 1, where the exponent is -1, the table's log and e ln 2 do not cancel: a sum
// of pairs is within 2^-106 of its parts' magnitudes, not of its own.
struct LogEntry {
  double centre;
  Dd log;
  int shift;
};
constexpr std::array<LogEntry, 128> kLogTable = [] {
  std::array<LogEntry, 128> table{};
  for (int j = 0; j < 128; ++j) {
    const double c = 1.0 + (j + 0.5) / 128.0;
    table[j] = j < 64 ? LogEntry{c, TwiceAtanh(Dd(TwoSum(c, -1.0)) / Dd(TwoSum(c, 1.0))), 0}
                      : LogEntry{c, TwiceAtanh(Dd(TwoSum(c, -2.0)) / Dd(TwoSum(c, 2.0))), 1};
  }
  return table;
}();

}  // namespace

// log(u) for u > 0 (u a pair with |u.lo| <= ulp(u.hi) / 2): u = 2^e f, 1 <= f < 2, and log f =
// log c + 2 atanh(s), s = (f - c) / (f + c) as a pair (u.lo carried in), |s| < 2^-9: 2 (s + s^3 /
// 3 + s^5 / 5) in pairs and 2 (s^7 / 7 + s^9 / 9 + s^11 / 11) in double (the next term is below
// 2^-111 of s). Error: s within 4u of itself; the pairs' sum within 6u of log f plus 2^-110 from
// the table; e ln 2 within 2^-140 (ln 2's three parts, the first two times e exact). In all at
// most 8u |log u| + 2^-109.
Dd LogPrecise(Dd u) noexcept {
  int e = 0;
  if (u.hi < 0x1p-1000) {
    u = u * 0x1p+200;
    e = -200;
  }
  const int exponent = BinaryExponent(u.hi);
  e += exponent;
  // Each part scaled on its own: the pair's product would split 2^-exponent and overflow.
  const Dd f{Scaled(u.hi, -exponent), Scaled(u.lo, -exponent)};
  const LogEntry& entry = kLogTable[(std::bit_cast<std::uint64_t>(f.hi) >> 45) & 0x7f];
  // f.hi - c is exact (Sterbenz), a multiple of 2^-52 unless 0, so above |f.lo| <= 2^-53.
  const Dd numerator = FastTwoSum(f.hi - entry.centre, f.lo);
  const Dd denominator = TwoSum(f.hi, entry.centre) + f.lo;
  const Dd s = numerator / denominator;
  const Dd s2 = s * s;
  const double w = s2.hi;
  // |s|^2 < 2^-18: each term below the coefficient it is added to.
  const Dd odd = s * AddSmaller(1.0, s2 * AddSmaller(Dd(1.0 / 3, 1.850371707708594e-17),
                                                     s2 * Dd(0.2, -1.1102230246251566e-17)));
  const double rest = s.hi * w * w * w * (1.0 / 7 + w * (1.0 / 9 + w * (1.0 / 11)));
  // The parts that need not wait for s first, so that one sum follows the series.
  const auto scale = static_cast<double>(e + entry.shift);
  const Dd known =
      (Dd(scale * kLn2High) + entry.log) + (TwoProd(scale, kLn2Middle) + scale * kLn2Low);
  return known + AddSmaller(odd, rest) * 2.0;
}

// log(1 - t) for 0 <= t < 1: -(t + t^2 / 2 + ... ) below 2^-12, to t^11 / 11 with the terms after
// t^4 / 4 in double, within 10u of its magnitude; else LogPrecise of 1 - t, whose pair loses what
// lies below 2^-106 of 1: within 8u of the magnitude and 2^-105 absolute (LogOneMinusError).
Dd LogOneMinusPrecise(Dd t) noexcept {
  if (t.hi < 0x1p-12) {
    const double h = t.hi;
    const double rest =
        h * h * h * h * h *
        (1.0 / 5 +
         h * (1.0 / 6 + h * (1.0 / 7 + h * (1.0 / 8 + h * (1.0 / 9 + h * (1.0 / 10 + h / 11))))));
    const Dd t2 = t * t;
    return -(t + t2 * (Dd(0.5) + t * (Dd(1.0 / 3, 1.850371707708594e-17) + t * 0.25)) + rest);
  }
  return LogPrecise(1.0 - t);
}

// e^x for x <= 710 as a pair times 2^exponent: x = (128 j + i) ln 2 / 128 + r, |r| <= ln 2 / 256 +
// 2^-90, then 2^i/128 from the pairs' table times e^r, whose Taylor series is taken to r^11 / 11!
// (the next term is below 2^-110), the terms to r^5 / 5! in pairs. Error: r within 2^-106 |x| +
// 2^-109 absolute (x less the product of (128 j + i) and ln 2 / 128 in three parts, the first two
// products exact, x's high part less the first exact too, as it lies within a factor of 2 of it;
// x's low part less the third in double, then one sum of pairs); e^r within 6u; the table within
// 2^-106. In all at most 8u plus 2^-106 |x|.
Power ExpPrecise(Dd x) noexcept {
  const double t = std::nearbyint(x.hi * (128.0 / std::numbers::ln2));
  // ln 2 / 128 in three parts of 33, 33 and 53 bits: t, of at most 40 bits here, times each of the
  // first two is exact.
  constexpr double kA = 0x1.62e42ffp-8;
  constexpr double kB = -0x1.718432a2p-42;
  constexpr double kC = 0x1.3c7673007e5edp-76;
  const double reduced = x.hi - t * kA;
  const Dd r = TwoSum(reduced, -(t * kB)) + (x.lo - t * kC);
  const auto i = static_cast<std::int64_t>(t);
  // The series' even and odd terms as two chains in r^2 (Estrin's split), side by side; each term
  // below the coefficient it is added to (r^2 < 2^-16), and the odd part, times r, below 2^-8 of
  // the even one.
  const double r2 = r.hi * r.hi;
  const double evenRest = 1.0 / 720 + r2 * (1.0 / 40320 + r2 * (1.0 / 3628800));
  const double oddRest = 1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (1.0 / 39916800));
  const Dd s = r * r;
  Dd even = AddSmaller(Dd(1.0 / 24, 2.3129646346357427e-18), s * evenRest);
  Dd odd = AddSmaller(Dd(1.0 / 120, 1.1564823173178714e-19), s * oddRest);
  even = AddSmaller(0.5, s * even);
  odd = AddSmaller(Dd(1.0 / 6, 9.25185853854297e-18), s * odd);
  even = AddSmaller(1.0, s * even);
  odd = AddSmaller(1.0, s * odd);
  const Dd poly = AddSmaller(even, r * odd);
  const Dd entry = ExpTableEntry(static_cast<int>(i & 127));
  return {entry * poly, i >> 7};
}

namespace {

// Stirling's error S(m) to within 6u of it: from the table below 128 (2^-110), else its series
// 1/12m - 1/360m^3 + 1/1260m^5 - ... to the term in m^-13 by Horner's scheme in 1 / m^2, the first
// three coefficients in pairs and the rest, below 2^-42 of S at m = 128, in double; the first
// term left out is below 2^-110 of S there. From m = 2^16 on, s (1 - w / 30 + w^2 / 105), s = 1 /
// 12m as a pair from one quotient and its remainder, w = 1 / m^2: the rest in double is
// below 2^-36.9 s, so within 2^-88.9 s < 2^-108.5 absolute, and the first term left out, s w^3 /
// 140, below 2^-100 s.
Dd StirlingPrecise(std::int64_t m) {
  if (m < 128) {
    const auto& e = Accurate::kStirlingError[m];
    return {e.hi, e.lo};
  }
  const auto mm = static_cast<double>(m);
  if (m >= 65536) {
    const double twelve = 12.0 * mm;
    const double s = 1.0 / twelve;
    const Dd product = TwoProd(s, twelve);
    const double remainder = (1.0 - product.hi) - product.lo;
    const double w = 1.0 / (mm * mm);
    return FastTwoSum(s, remainder * s - s * w * (1.0 / 30 - w * (1.0 / 105)));
  }
  const Dd inverse = Dd(1.0) / mm;
  const Dd inverse2 = inverse * inverse;
  const double i2 = inverse2.hi;
  const double rest = -i2 * (1.0 / 1680 - i2 * (1.0 / 1188 - i2 * (691.0 / 360360 - i2 / 156)));
  // 1 / m^2 <= 2^-14: each term below the coefficient it is added to.
  Dd series = AddSmaller(Dd(1.0 / 1260, 6.883823317368282e-22), rest);
  series = AddSmaller(Dd(-1.0 / 360, 1.0601087908747154e-19), inverse2 * series);
  series = AddSmaller(Dd(1.0 / 12, 4.625929269271485e-18), inverse2 * series);
  return inverse * series;
}

// Loader's deviance D(x, m) = x log(x / m) + m - x, given d = x - m as a pair to full precision.
// Near m, |v| < 2^-6 with v = d / (x + m), by its series d v + (d + d v) (v^2 / 3 + v^4 / 5 + v^6 /
// 7 + ...), the terms to v^6 in pairs and those to v^16 in double (below |v|^7 / 8 of the whole,
// so their rounding is within 2^-50 |v|^7 of D); the first left out, d v^18 / 19, is below 2^-106
// of D = d v (1 + ...): within 12u + 2^-50 |v|^7 of D. Below |v| = 2^-10 the terms to v^4 in
// pairs and those to v^10 in double (within 2^-50 |v|^5 of D, at most 2^-100), the first left out
// below |v|^11 / 13 < 2^-113 of D: within 12u + 2^-50 |v|^5; `quick` takes the terms from v^4 on
// in double there, within 12u + 2^-50 |v|^3 (at most 2^-80) of D. Else x log(x / m) - d with
// LogPrecise: x / m within 4u of itself, so log(x / m) within 4u + 2^-109 absolute and 8u of its
// magnitude; the product and the difference 2u and u more.
Dd DevianceError(double x, const Dd& m, const Dd& d, double& error, bool quick = false) {
  // x + m as 2x - d (2x exact), one sum from d instead of two.
  const Dd sum = 2.0 * x - d;
  if (std::fabs(d.hi) < 0x1p-6 * sum.hi) {
    constexpr Dd kThird{1.0 / 3, 1.850371707708594e-17};
    constexpr Dd kFifth{0.2, -1.1102230246251566e-17};
    const Dd v = d / sum;
    const Dd w = v * v;
    const double w1 = w.hi;
    const double av = std::fabs(v.hi);
    Dd series;
    double rounding = 0.0;
    if (av < 0x1p-10 && quick) {
      series = w * AddSmaller(kThird, w1 * (0.2 + w1 * (1.0 / 7 + w1 * (1.0 / 9 + w1 / 11))));
      rounding = w1 * av * 0x1p-50;
    } else if (av < 0x1p-10) {
      series =
          w * AddSmaller(kThird, w * AddSmaller(kFifth, w1 * (1.0 / 7 + w1 * (1.0 / 9 + w1 / 11))));
      rounding = w1 * w1 * av * 0x1p-50;
    } else {
      const double rest =
          w1 * w1 * w1 * w1 *
          (1.0 / 9 + w1 * (1.0 / 11 + w1 * (1.0 / 13 + w1 * (1.0 / 15 + w1 * (1.0 / 17)))));
      series =
          w * AddSmaller(kThird, w * AddSmaller(kFifth, w * Dd(1.0 / 7, 7.93016446160826e-18))) +
          rest;
      rounding = w1 * w1 * w1 * av * 0x1p-50;
    }
    // (d + d v) S is below |v| / 3 of d v.
    const Dd dv = d * v;
    const Dd value = AddSmaller(dv, (d + dv) * series);
    error += (12.0 * kU + rounding) * std::fabs(value.hi);
    return value;
  }
  const Dd u = Dd(x) / m;
  const Dd product = LogPrecise(u) * x;
  const Dd value = product - d;
  error += x * (4.0 * kU + 0x1p-109) + 10.0 * kU * std::fabs(product.hi) + kU * std::fabs(value.hi);
  return value;
}

}  // namespace

BoundedTerm PreciseTerm(Count k, Count n, double p, double q) noexcept {
  const auto nn = static_cast<double>(n);
  if (k == 0 || k == n) {
    // q^n or p^n: the smaller of p and q exact, the larger as one minus it.
    const double base = k == 0 ? q : p;
    const double other = k == 0 ? p : q;
    const Dd log = base <= other ? LogPrecise(base) : LogOneMinusPrecise(other);
    const double logError =
        base <= other ? 8.0 * kU * std::fabs(log.hi) + 0x1p-109 : LogOneMinusError(other, log.hi);
    // n times the log's error, and the product's own.
    const Dd exponent = log * nn;
    return {{exponent, 1.0, 0}, nn * logError + 3.0 * kU * std::fabs(exponent.hi), exponent.hi};
  }
  const auto kk = static_cast<double>(k);
  const auto rest = static_cast<double>(n - k);
  const double mean = nn * p;
  if (k < kSmallCount && mean <= kSmallCountMean && p >= kSmallCountMinP) {
    // The falling product (within k 2^-106) and q^(n - k) by LogOneMinusPrecise or LogPrecise.
    Term term = FallingProduct(k, n, p, q);
    const Dd log = p <= q ? LogOneMinusPrecise(p) : LogPrecise(q);
    const double logError =
        p <= q ? LogOneMinusError(p, log.hi) : 8.0 * kU * std::fabs(log.hi) + 0x1p-109;
    term.log = log * rest;
    const double error =
        (kk + 4.0) * 0x1p-106 + rest * logError + 3.0 * kU * std::fabs(term.log.hi);
    return {term, error, term.log.hi};
  }
  // Loader's form: e^(S(n) - S(k) - S(n - k) - D1 - D2) sqrt(n / (2 pi k (n - k))). The means
  // from the exact one of p and q: n times it is exact as a pair, n less that within u of the
  // other mean. (As k less the excess a mean far below k, n p = 5e-20 at k = 10, kept only
  // 2^-106 k of itself, which the deviance's bound does not allow for.)
  const Dd excess = Excess(kk, nn, p, q);
  const Dd small = TwoProd(nn, p <= q ? p : q);
  const Dd large = TwoSum(nn, -small.hi) - small.lo;
  double error = 0.0;
  const Dd d1 = DevianceError(kk, p <= q ? small : large, excess, error);
  const Dd d2 = DevianceError(rest, p <= q ? large : small, -excess, error);
  const Dd stirling = StirlingPrecise(n) - StirlingPrecise(k) - StirlingPrecise(n - k);
  const Dd exponent = stirling - (d1 + d2);
  // The sums: 3u of their terms; the Stirling errors 2^-104 absolute in all.
  error += 3.0 * kU * (std::fabs(d1.hi) + std::fabs(d2.hi)) + 0x1p-103;
  const Dd factor = Sqrt(Dd(nn) / (kTwoPi * TwoProd(kk, rest)));
  error += 6.0 * kU;
  return {{exponent, factor, 0}, error, exponent.hi};
}

double PreciseValue(const Term& term, double& error, std::int64_t& binaryExponent, Dd& value) {
  // The term's value as a pair and a binary exponent: e^log (ExpPrecise, 8u + 2^-106 |log|) times
  // the factor (2u).
  if (IsZero(term)) {
    value = {};
    binaryExponent = 0;
    return 0.0;
  }
  const Power e = ExpPrecise(term.log);
  value = e.value * term.factor;
  binaryExponent = e.exponent + term.scale;
  error += 10.0 * kU + 0x1p-106 * std::fabs(term.log.hi);
  return value.hi;
}

void PreciseValues(const Term& term, Dd otherFactor, double& error, double& otherError,
                   std::int64_t& binaryExponent, Dd& value, Dd& other) {
  // As PreciseValue, with a second factor on the same exponential, whose errors it shares.
  if (IsZero(term)) {
    value = {};
    other = {};
    binaryExponent = 0;
    return;
  }
  const Power e = ExpPrecise(term.log);
  value = e.value * term.factor;
  other = e.value * otherFactor;
  binaryExponent = e.exponent + term.scale;
  const double exponential = 10.0 * kU + 0x1p-106 * std::fabs(term.log.hi);
  error += exponential;
  otherError += exponential;
}

namespace {

// The rows' low parts, beside saddle_coefficients.hpp's high parts.
Dd Coefficient(int index) { return {Saddle::kCoefficients[index], Accurate::kSaddleLow[index]}; }

// erfcx(z) = e^(z^2) erfc(z) for 0 <= z <= 8.25 from its Taylor series about the nearest z_j = j
// / 16 (accurate_tables.hpp), |t| <= 1/32: within 2^-110 of erfcx by the series. The first ten
// terms in pairs, the rest, below 2^-56 of the first, in double; each part as its even and odd
// terms by Horner's scheme in t^2 (Estrin's split, two chains of half the length, which run side
// by side). Each pair step adds to its coefficient a product below 2^-10 of the sum before it, so
// that either chain is within about u of itself, the odd one times |t| (below 2^-5 of the whole)
// joined by one sum: within 4u of erfcx, counted as 12u. With the first six terms in pairs (the
// quick evaluation) the rest comes to at most 2^-32.5 of the first on every row of the table, so
// that its rounding in double (at most 32 2^-53 of it, t's low part, below 2^-53 of t, included)
// is below 2^-80 of erfcx: within 12u + 2^-80.
template <int kPairs>
Dd ErfcxPrecise(Dd z) {
  constexpr int kLast = Accurate::kErfcxTerms - 1;
  static_assert(kPairs % 2 == 0 && kLast > kPairs && kPairs <= Accurate::kErfcxPairs);
  const int j = static_cast<int>(std::nearbyint(z.hi * Accurate::kErfcxPerUnit));
  const Dd t = z - static_cast<double>(j) / Accurate::kErfcxPerUnit;
  const double* high = Accurate::kErfcxHigh[j];
  const double* low = Accurate::kErfcxLow[j];
  const double t2 = t.hi * t.hi;
  constexpr int kLastEven = kPairs + (kLast - kPairs) / 2 * 2;
  constexpr int kLastOdd = kPairs + 1 + (kLast - kPairs - 1) / 2 * 2;
  double tailEven = high[kLastEven];
  for (int i = kLastEven - 2; i >= kPairs; i -= 2) {
    tailEven = tailEven * t2 + high[i];
  }
  double tailOdd = high[kLastOdd];
  for (int i = kLastOdd - 2; i > kPairs; i -= 2) {
    tailOdd = tailOdd * t2 + high[i];
  }
  // t^kPairs times the tail is s^(kPairs / 2) times it, the even chain's last step.
  const Dd s = t * t;
  Dd even = tailEven + t.hi * tailOdd;
  for (int i = kPairs - 2; i >= 0; i -= 2) {
    even = even * s + Dd(high[i], low[i]);
  }
  Dd odd(high[kPairs - 1], low[kPairs - 1]);
  for (int i = kPairs - 3; i >= 1; i -= 2) {
    odd = odd * s + Dd(high[i], low[i]);
  }
  return AddSmaller(even, t * odd);
}

// The series' rows from m on in double, from the pairs' last K_(m-2), K_(m-1), z^(m-2) and
// step^(m-1) rounded to double, each pair of rows at a time until a pair falls below `stop` of
// `sum` (the pairs' sum): their sum, the row where it stopped, and the bound on its rounding,
// absolute, formed beside it. A term step^m F_m K_m carries at most 2m + 1 roundings in step^m
// (the pair's high part, and step's, raised to at most the m-th power by m products), 2m + 3 in
// K_m (the recurrence adds positive numbers: z^(m-1) likewise, e^z^2 / sqrt(pi)'s high part, and
// two roundings a row), 2L + 2 in the row's polynomial of L coefficients relative to the sum of
// its terms' magnitudes (Horner's scheme, the coefficients' high parts and the factor g), and 2
// in the products: (4m + 2L + 8) 2^-53 of |step^m| |F|_m K_m, counted as 4m + 2L + 20 for both
// rows m and m + 1, which covers the products of the (1 + 2^-53) factors; each sum adds 2^-53 of
// its result.
struct SeriesRest {
  double sum = 0.0;
  double error = 0.0;
  int m = 0;
  bool settled = false;
};

SeriesRest RestInDouble(int m, double sum, double stop, bool small, double g, double w, double z,
                        double ez, double step, double zPower, double before, double last,
                        double stepPower) {
  constexpr double kE = 0x1p-53;
  // A row's polynomial and the same with its coefficients' magnitudes, at w in [0, 1].
  const auto polynomial = [&](int row, double& magnitude) {
    const int start = Saddle::kRowStart[row];
    const int length = Saddle::kRowStart[row + 1] - start;
    double poly = 0.0;
    magnitude = 0.0;
    for (int i = 0; i < length; ++i) {
      const double c = Saddle::kCoefficients[small ? start + length - 1 - i : start + i];
      poly = poly * w + c;
      magnitude = magnitude * w + std::fabs(c);
    }
    if (small && row % 2 == 1) {
      poly *= g;
      magnitude *= std::fabs(g);
    }
    return poly;
  };
  SeriesRest rest;
  for (; m + 1 < Saddle::kTerms; m += 2) {
    zPower *= z;
    const double kEven = before * (0.5 * (m - 1)) + zPower * ez;
    zPower *= z;
    const double kOdd = last * (0.5 * m) + zPower * ez;
    before = kEven;
    last = kOdd;
    const double powerEven = stepPower * step;
    stepPower = powerEven * step;
    double magnitudeEven = 0.0;
    double magnitudeOdd = 0.0;
    const double termEven = powerEven * polynomial(m, magnitudeEven) * kEven;
    const double termOdd = stepPower * polynomial(m + 1, magnitudeOdd) * kOdd;
    rest.sum += termEven + termOdd;
    const double size = std::fabs(termEven) + std::fabs(termOdd);
    const auto rows = [m](int row) {
      return 4.0 * m + 2.0 * (Saddle::kRowStart[row + 1] - Saddle::kRowStart[row]) + 20.0;
    };
    rest.error += kE * (std::fabs(powerEven) * magnitudeEven * kEven * rows(m) +
                        std::fabs(stepPower) * magnitudeOdd * kOdd * rows(m + 1) + size +
                        std::fabs(rest.sum));
    if (size <= stop * std::fabs(sum)) {
      rest.error += 4.0 * size;
      rest.settled = true;
      break;
    }
  }
  rest.m = m;
  return rest;
}

}  // namespace

// The saddle-point series (saddle_series.cpp) in pairs, over e^(d - z^2), which it returns as its
// logarithm (the value's exponential, or the log tail's sum, is formed once, by the caller): z^2
// the deviances (DevianceError, within 2^-95 of each, 2^-80 in the quick evaluation), z and
// erfcx(z) in pairs (12u), the recurrence of the J_m and the rows' polynomials in pairs, 16u for
// each pair of rows, until a pair of terms falls below 2^-44 of the sum; the rows after it in
// double (SeriesRest), whose bound is formed as they go. The series stops once a pair of terms
// falls below 2^-96 of the sum (2^-80 in the quick evaluation), and its error is taken as four
// times that pair (the terms fall at least twofold in pairs where the choice sends it, so the rest
// is below twice the last). None where it runs out of rows.
std::optional<SeriesResult> PreciseSeries(Count k, Count n, Dd excess, bool quick) noexcept {
  const auto a = static_cast<double>(k);
  const double b = static_cast<double>(n - k) + 1.0;
  const double r = static_cast<double>(n) + 1.0;
  double error = 0.0;
  const Dd d1 = DevianceError(a, a - excess, excess, error, quick);
  const Dd d2 = DevianceError(b, excess + b, -excess, error, quick);
  const double devianceError = error;
  const Dd z2 = d1 + d2;
  if (z2.hi >= 8.25 * 8.25) {
    return std::nullopt;
  }
  const Dd z = Sqrt(z2);
  // The series over e^-z^2, which goes into the term's logarithm with e^d: erfc(z) e^z^2 = erfcx(z)
  // within 12u, and 2^-80 more in the quick evaluation.
  const Dd halfErfc = (quick ? ErfcxPrecise<6>(z) : ErfcxPrecise<Accurate::kErfcxPairs>(z)) * 0.5;
  error += 12.0 * kU + (quick ? 0x1p-80 : 0.0);
  // c_m = F_m(g) h^m as in saddle_series.cpp, with g = (b - a) / sqrt(a b) and h = -sqrt(2 / r).
  const Dd root = Sqrt(TwoProd(a, b));
  const Dd g = Dd(static_cast<double>(n - 2 * k + 1)) / root;
  const Dd h = -Sqrt(Dd(2.0) / r);
  const bool small = std::fabs(g.hi) <= 1.0;
  const Dd w = small ? g * g : Dd(1.0) / (g * g);
  const Dd step = small ? h : h * g;
  const Dd ez = kHalfInvSqrtPi;  // K_m = J_m e^z^2 / sqrt(pi)
  Dd before = halfErfc;          // K_(m-2)
  Dd last = ez;                  // K_(m-1)
  Dd zPower = 1.0;
  Dd stepPower = step;
  const Dd row1 = Coefficient(Saddle::kRowStart[1]);
  Dd sum = halfErfc + step * (small ? row1 * g : row1) * ez;
  const auto polynomial = [&](int m) {
    const int start = Saddle::kRowStart[m];
    const int length = Saddle::kRowStart[m + 1] - start;
    Dd poly;
    if (small) {
      poly = Coefficient(start + length - 1);
      for (int i = length - 2; i >= 0; --i) {
        poly = poly * w + Coefficient(start + i);
      }
      return m % 2 == 1 ? poly * g : poly;
    }
    poly = Coefficient(start);
    for (int i = 1; i < length; ++i) {
      poly = poly * w + Coefficient(start + i);
    }
    return poly;
  };
  // The quick evaluation takes every row in double where step^2 max(1, z^2), about the second
  // row's share of the sum, is below 2^-16: their bound, formed as they go, then comes to at most
  // about 2^-64 of the sum (2^-72 typically from n = 10^6), which leaves about one rounding in
  // 10^5 near the mean to the full evaluation.
  const bool pairs = !quick || step.hi * step.hi * std::max(1.0, z2.hi) >= 0x1p-16;
  int m = 2;
  bool settled = false;
  for (; pairs && m + 1 < Saddle::kTerms; m += 2) {
    zPower = zPower * z;
    const Dd kEven = before * (0.5 * (m - 1)) + zPower * ez;
    zPower = zPower * z;
    const Dd kOdd = last * (0.5 * m) + zPower * ez;
    before = kEven;
    last = kOdd;
    const Dd powerEven = stepPower * step;
    stepPower = powerEven * step;
    const Dd termEven = powerEven * polynomial(m) * kEven;
    const Dd termOdd = stepPower * polynomial(m + 1) * kOdd;
    sum = sum + (termEven + termOdd);
    error += 16.0 * kU;
    const double size = std::fabs(termEven.hi) + std::fabs(termOdd.hi);
    if (size <= 0x1p-96 * std::fabs(sum.hi)) {
      error += 4.0 * size / std::fabs(sum.hi);
      settled = true;
      break;
    }
    if (size <= 0x1p-44 * std::fabs(sum.hi)) {
      break;
    }
  }
  if (!settled && m + 1 < Saddle::kTerms && sum.hi > 0.0) {
    const SeriesRest rest =
        RestInDouble(pairs ? m + 2 : m, sum.hi, quick ? 0x1p-80 : 0x1p-96, small, g.hi, w.hi, z.hi,
                     ez.hi, step.hi, zPower.hi, before.hi, last.hi, stepPower.hi);
    settled = rest.settled;
    m = rest.m;
    if (settled) {
      sum = sum + rest.sum;
      // The rows' rounding, then the sum's with the pairs'.
      error += rest.error / std::fabs(sum.hi) * (1.0 + 0x1p-40) + 2.0 * kU;
    }
  }
  if (!settled || !(sum.hi > 0.0)) {
    return std::nullopt;
  }
  // e^(d - z^2) as the term's logarithm, d the Stirling errors of r, a and b: their sum within 2u
  // of its parts, and the errors of the Stirling errors 2^-104 in all.
  // The same, with z^2's own sum (3u), bounds the logarithm alone, which the term at k shares.
  const Dd d = StirlingPrecise(n + 1) - StirlingPrecise(k) - StirlingPrecise(n - k + 1);
  const Dd log = d - z2;
  const double logError = 2.0 * kU * (std::fabs(d.hi) + z2.hi) + 0x1p-104;
  error += logError;
  return SeriesResult{{{{log, sum, 0}, Method::kSeries, static_cast<std::uint32_t>(m + 2)},
                       error,
                       devianceError + logError + 3.0 * kU * z2.hi},
                      quick,
                      root,
                      h};
}

// e^(d - z^2) is the term at k for n + 1 without its factor sqrt((n + 1) / (2 pi k b)), b = n - k
// + 1; b(k; n) = b(k; n + 1) b / ((n + 1) q) and b(k - 1; n) = b(k; n + 1) k / ((n + 1) p), so the
// factor is sqrt(b / (2 pi k (n + 1))) / q = b |h| / (2 sqrt(pi) sqrt(k b) q) with the series' h =
// -sqrt(2 / (n + 1)) and sqrt(k b), or the same with k and b, p and q exchanged; the smaller of p
// and q exact and the other one minus it. Error: sqrt(k b) 2u, h 4u (a quotient 3u, halved by the
// root, and the root's 2u), 1 / (2 sqrt(pi)) 2^-106, the three products 2u each and the quotient
// 3u: within 16u.
Dd SeriesTermFactor(const SeriesResult& series, Count k, Count n, double p, double q,
                    bool before) noexcept {
  const double count = before ? static_cast<double>(k) : static_cast<double>(n - k) + 1.0;
  const Dd exact = before ? (p <= q ? Dd(p) : TwoSum(1.0, -q)) : (p <= q ? TwoSum(1.0, -p) : Dd(q));
  return (kHalfInvSqrtPi * series.h * -count) / (series.root * exact);
}

// The continued fraction (continued_fraction.cpp) by Steed's algorithm: the convergents h_m =
// h_(m-1) + d_m from h_0 = b_0, with D_1 = 1 / b_1, d_1 = a_1 D_1 and D_m = 1 / (b_m + a_m
// D_(m-1)), d_m = -a_m D_(m-1) D_m d_(m-1) (D_m = B_(m-1) / B_m): products and sums of positive
// numbers but for the sign of d_m, which alternates, as the convergents fall on either side of the
// value in turn; so |d_m| bounds the truncation, and the loop stops below 2^-100 of the value, or
// at a_b = 0. The steps run in pairs until |d_m| falls below 2^-32 of h, then in double (their
// terms far smaller; the bound comes to about 2^-86 of the value, at most 2^-80 on the benchmark's
// sets, where the pairs throughout came to 2^-95, so that about 2^-27 of such tails are left to the
// wide evaluation; the quick evaluation goes over to double from 2^-16 on, its tails' bounds at
// most 2^-63 on those sets, about 2^-76 typically, which settled every rounding there): a_m and
// b_m, products of integers (exact doubles), p and c = k - (n + 1) p + 1, within 10u in pairs and
// 10 and 8 2^-53 in double. The relative errors of D and d are formed as the steps go, to first
// order: D_m's denominator within w (e_a + e_D + r) + e_b + r of itself, w = a_m D_(m-1) D_m < 1
// its share in it, and the quotient r more (r, one rounding: 2u in pairs, 2^-53 in double, counted
// twice over); d_m within e_a + e_D(m-1) + e_D(m) + 3r more than d_(m-1). Each d_m adds |d_m| e_d
// to the sum's error, each sum its rounding (Dekker's add2 within 2u (|h| + |d|), the doubles'
// 2^-53 of their sum), and the prefix and the quotient 8u.
BoundedTail PreciseFraction(Count k, Count n, double p, double q, const Term& pmf, Dd excess,
                            bool quick) noexcept {
  const auto a = static_cast<double>(k);
  const double b = static_cast<double>(n - k) + 1.0;
  const Dd c = excess + 1.0;
  const Dd exactP = p <= q ? Dd(p) : TwoSum(1.0, -q);
  const Dd exactQ = p <= q ? TwoSum(1.0, -p) : Dd(q);
  const Dd x2 = exactP * exactP;
  const Dd twoMinusX = 2.0 - exactP;
  const Count end = n - k + 1;
  // The terms of level m, and the factor a + 2m - 1 that level m + 1's a_m takes.
  double previousLow = 1.0;
  const auto terms = [&](Count m, Dd& am, Dd& bm) {
    const auto md = static_cast<double>(m);
    const double low = a + 2.0 * md - 1.0;
    const double high = low + 2.0;
    const double rest = b - md;
    bm = TwoProd(md, high) * (exactP * rest + low) + TwoProd(a + md, low) * (twoMinusX * md + c);
    am = (TwoProd(previousLow, high) * TwoProd(a + md - 1.0, a + b + md - 1.0)) *
         (x2 * TwoProd(md, rest));
    previousLow = low;
  };
  constexpr double kPairTerm = 10.0 * kU;
  constexpr double kR = 2.0 * kU;
  const auto share = [](double w) { return std::min(1.0, w * (1.0 + 0x1p-40)); };
  Dd h = c * a;
  double absolute = 11.0 * kU * h.hi;
  Dd am;
  Dd bm;
  terms(1, am, bm);
  Dd d = Dd(1.0) / bm;
  double dError = kPairTerm + 2.0 * kR;
  Dd delta = am * d;
  double deltaError = kPairTerm + dError + kR;
  h = h + delta;
  absolute += std::fabs(delta.hi) * deltaError + kR * (std::fabs(h.hi) + std::fabs(delta.hi));
  Count m = 1;
  bool done = m == end || std::fabs(delta.hi) <= 0x1p-100 * h.hi;
  const double toDouble = quick ? 0x1p-16 : 0x1p-32;
  while (!done && std::fabs(delta.hi) > toDouble * h.hi) {
    ++m;
    terms(m, am, bm);
    const Dd product = am * d;
    const Dd next = Dd(1.0) / (bm + product);
    const double w = share(product.hi * next.hi);
    const double nextError = w * (kPairTerm + dError + kR) + kPairTerm + 2.0 * kR;
    delta = -(product * next * delta);
    deltaError += kPairTerm + dError + nextError + 3.0 * kR;
    d = next;
    dError = nextError;
    h = h + delta;
    absolute += std::fabs(delta.hi) * deltaError + kR * (std::fabs(h.hi) + std::fabs(delta.hi));
    done = m == end || std::fabs(delta.hi) <= 0x1p-100 * h.hi;
  }
  if (!done) {
    // The rest in double, from the pairs' D and d rounded.
    constexpr double kE = 0x1p-53;
    const double p1 = exactP.hi;
    const double p2 = p1 * p1;
    const double cd = c.hi;
    const double twoMinusP = 2.0 - p1;
    double dd = d.hi;
    double ddError = dError + kE;
    double deltaD = delta.hi;
    double deltaDError = deltaError + kE;
    double sum = 0.0;
    while (!done) {
      ++m;
      const auto md = static_cast<double>(m);
      const double low = a + 2.0 * md - 1.0;
      const double high = low + 2.0;
      const double rest = b - md;
      const double bd = md * high * (p1 * rest + low) + (a + md) * low * (twoMinusP * md + cd);
      const double ad =
          previousLow * high * ((a + md - 1.0) * (a + b + md - 1.0)) * (p2 * (md * rest));
      previousLow = low;
      const double product = ad * dd;
      const double next = 1.0 / (bd + product);
      const double w = share(product * next);
      const double nextError = w * (10.0 * kE + ddError + 2.0 * kE) + 8.0 * kE + 4.0 * kE;
      deltaD = -(product * next * deltaD);
      deltaDError += 10.0 * kE + ddError + nextError + 6.0 * kE;
      dd = next;
      ddError = nextError;
      sum += deltaD;
      absolute += std::fabs(deltaD) * deltaDError + kE * std::fabs(sum);
      done = m == end || std::fabs(deltaD) <= 0x1p-100 * h.hi;
    }
    h = h + sum;
    absolute += kR * (std::fabs(h.hi) + std::fabs(sum));
    delta = deltaD;
    deltaError = deltaDError;
  }
  // The truncation, below the last difference; the first-order bounds' neglected products.
  if (m != end) {
    absolute += std::fabs(delta.hi) * (1.0 + deltaError);
  }
  const Dd prefix = pmf.factor * exactQ * a * (a + 1.0);
  const double error = absolute / h.hi * (1.0 + 0x1p-30) + 8.0 * kU;
  return {{{pmf.log, prefix / h, pmf.scale}, Method::kFraction, static_cast<std::uint32_t>(m)},
          error};
}

// The terms from k on, each from the one before by (n - j) p / ((j + 1) q) in pairs (6u each,
// so the j-th within 6u j of its value; all are positive): the sum stops once a term falls below
// 2^-100 of it with a ratio below 1/2 on, so the rest is below that term; or at n.
BoundedTail PreciseTermSum(Count k, Count n, double p, double q, const Term& first) noexcept {
  const Dd exactP = p <= q ? Dd(p) : TwoSum(1.0, -q);
  const Dd exactQ = p <= q ? TwoSum(1.0, -p) : Dd(q);
  const Dd ratio = exactP / exactQ;
  Dd term = first.factor;
  Dd sum = term;
  Count j = k;
  for (; j < n; ++j) {
    const Dd r = ratio * static_cast<double>(n - j) / static_cast<double>(j + 1);
    term = term * r;
    sum = sum + term;
    if (r.hi <= 0.5 && term.hi <= 0x1p-100 * sum.hi) {
      ++j;
      break;
    }
  }
  const double error = 0x1p-100 + 6.0 * kU * static_cast<double>(j - k + 1);
  return {{{first.log, sum, first.scale}, Method::kTermSum, static_cast<std::uint32_t>(j - k + 1)},
          error};
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
