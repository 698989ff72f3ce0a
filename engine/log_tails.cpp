// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "engine/binomial.hpp"
#include "engine/convergents.hpp"
#include "engine/double_double.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

// The logarithms of the tails and of the point probability, in pairs of doubles where one
// double is not enough: a tail far below the least double still has a finite logarithm, and
// e^y is only as accurate, relatively, as y is absolutely, which at y = -700 takes three
// digits more than a double holds.

namespace Pellmora {
namespace {

using LargeN::PELLMORA_LARGE_N_VARIANT::Convergents;
using LargeN::PELLMORA_LARGE_N_VARIANT::Dd;
using LargeN::PELLMORA_LARGE_N_VARIANT::FastTwoSum;
using LargeN::PELLMORA_LARGE_N_VARIANT::kLn2;
using LargeN::PELLMORA_LARGE_N_VARIANT::kTwoPi;
using LargeN::PELLMORA_LARGE_N_VARIANT::TwoProd;
using LargeN::PELLMORA_LARGE_N_VARIANT::TwoSum;

// t / 3 + t w / 5 + t w^2 / 7 + ... for t = c s^3 and w = s^2 < 0.03: the first two terms in
// pairs, the rest, below 4e-6 of them, in double, to w^12 / 31 (the next below 1e-21 of t).
Dd OddSeries(Dd cubic, Dd square) noexcept {
  const Dd quintic = cubic * square;
  const double w = square.hi;
  double rest = 0.0;
  for (int j = 12; j >= 0; --j) {
    rest = rest * w + 1.0 / (2 * j + 7);
  }
  return cubic / 3.0 + (quintic / 5.0 + quintic.hi * w * rest);
}

// log(x) for x > 0 to about 1e-21 relative: x = 2^e f with 1/sqrt(2) <= f < sqrt(2), and
// log f = 2 atanh(s), s = (f - 1) / (f + 1), |s| < 0.172, by 2 (s + s^3 / 3 + s^5 / 5) in
// pairs and the rest, below 4e-6 of the whole, in double.
Dd Log(Dd x) noexcept {
  int e = 0;
  double f = std::frexp(x.hi, &e);
  if (f < 0.70710678118654752) {
    f *= 2.0;
    --e;
  }
  const double lo = std::ldexp(x.lo, -e);
  // f - 1 is exact for f in [1/2, 2].
  const Dd s = (Dd(f - 1.0) + lo) / (TwoSum(f, 1.0) + lo);
  const Dd s2 = s * s;
  return (s + OddSeries(s * s2, s2)) * 2.0 + kLn2 * static_cast<double>(e);
}

// log(1 - p) for 0 <= p < 1. Below 2^-26 by -(p + p^2 (1/2 + p / 3 + p^2 / 4)), the terms
// left out below 2^-104 of p: the logarithm of 1 - p as a pair would lose a subnormal p to
// underflow in (f - 1) / (f + 1).
Dd LogOneMinus(double p) noexcept {
  if (p < 0x1p-26) {
    const double rest = 0.5 + p * (1.0 / 3 + p * 0.25);
    return -(TwoProd(p, p) * rest + p);
  }
  return Log(TwoSum(1.0, -p));
}

// e^y as the double nearest it, from e^hi (within an ulp) times 1 + lo.
double Exp(Dd y) noexcept {
  const double lead = std::exp(y.hi);
  return lead + lead * y.lo;
}

// log(m!) - log(sqrt(2 pi) m^(m + 1/2) e^-m) for m = 1 ... 31, from 60-digit log-gamma
// (mpmath).
constexpr Dd kStirlingError[32] = {
    {0.0, 0.0},
    {0x1.4c071bcda0a5bp-4, -0x1.a4a5e4800a20dp-59},  // 1
    {0x1.52a9b923ea649p-5, -0x1.b21c90eb2a503p-59},  // 2
    {0x1.c579a268d80b3p-6, 0x1.d35ce8484658ap-61},   // 3
    {0x1.54a2662fd78a9p-6, -0x1.2afe4e0f15a3ep-62},  // 4
    {0x1.10b4e513fcbedp-6, -0x1.200924ec75416p-60},  // 5
    {0x1.c6b167bebdf36p-7, -0x1.020e24fcbbc56p-61},  // 6
    {0x1.85d4d612e4a86p-7, 0x1.4ef6e53b8cb9bp-61},   // 7
    {0x1.552805e7b3076p-7, 0x1.5ca393046ab10p-62},   // 8
    {0x1.2f4871b12ab64p-7, 0x1.290a4d10b6846p-64},   // 9
    {0x1.10f9d4c0743a7p-7, 0x1.11c17ffd55d36p-61},   // 10
    {0x1.f0593088014f8p-8, 0x1.e347b338def62p-63},   // 11
    {0x1.c7018733aa9c6p-8, -0x1.ed6fbeade83f0p-65},  // 12
    {0x1.a40514700f36cp-8, -0x1.60cf53580c190p-64},  // 13
    {0x1.86076c002d4a7p-8, 0x1.1b4980f2fdfa8p-62},   // 14
    {0x1.6c08f6f194a10p-8, 0x1.780f37e4e8d55p-62},   // 15
    {0x1.5549f7dd113bcp-8, -0x1.b3c23841d039ap-69},  // 16
    {0x1.4137c74da35f2p-8, -0x1.14c6fe6548b98p-62},  // 17
    {0x1.2f604ff627d77p-8, 0x1.943d54813fa4ap-63},   // 18
    {0x1.1f697dd857d8ep-8, 0x1.dba333cf9b8bcp-64},   // 19
    {0x1.110b3ed261fb3p-8, 0x1.bf2603e0b2b58p-64},   // 20
    {0x1.040b3999e0e2ap-8, -0x1.1a4fd95a234eep-62},  // 21
    {0x1.f0735f77a883ap-9, 0x1.99f66165d10c8p-66},   // 22
    {0x1.dade5f5c049d4p-9, -0x1.1f0658d1cd67ap-64},  // 23
    {0x1.c715b494f1b23p-9, 0x1.78878037332f5p-63},   // 24
    {0x1.b4e224e78a104p-9, -0x1.a9858200df40ap-64},  // 25
    {0x1.a414f4a0d8468p-9, -0x1.71e1bacc853dcp-64},  // 26
    {0x1.948654042bccap-9, -0x1.c080b7ec0268ep-63},  // 27
    {0x1.861422f5d68c0p-9, 0x1.08b1a6497350cp-65},   // 28
    {0x1.78a0f61376d1dp-9, 0x1.4f6061cbfcbcfp-64},   // 29
    {0x1.6c134df6e3d33p-9, -0x1.6a704a0e415fep-67},  // 30
    {0x1.6054f550b26c0p-9, -0x1.2a558c82620dbp-63},  // 31
};

// The error of Stirling's formula; from m = 32 on its asymptotic series 1/12m - 1/360m^3 +
// ..., whose first omitted term is below 2e-22, with the leading term in a pair.
Dd StirlingError(double m) noexcept {
  if (m < 32.0) {
    return kStirlingError[static_cast<int>(m)];
  }
  const double inverse2 = 1.0 / (m * m);
  const double rest =
      -inverse2 *
      (1.0 / 360 - inverse2 * (1.0 / 1260 -
                               inverse2 * (1.0 / 1680 -
                                           inverse2 * (1.0 / 1188 - inverse2 * (691.0 / 360360)))));
  return Dd(1.0) / (12.0 * m) + rest / m;
}

// Loader's deviance x log(x / mean) + mean - x for x >= 1. Near the mean, where it is small
// and the two forms cancel, as d v + 2 x (v^3 / 3 + v^5 / 5 + ...) with d = x - mean and
// v = d / (x + mean), |v| < 0.1: the terms after v^5 / 5, below 2e-6 of the whole, in double.
Dd Deviance(double x, Dd mean) noexcept {
  const Dd d = x - mean;
  const Dd sum = mean + x;
  if (std::fabs(d.hi) < 0.1 * sum.hi) {
    const Dd v = d / sum;
    const Dd v2 = v * v;
    return d * v + OddSeries(v2 * v * (2.0 * x), v2);
  }
  // log x - log mean rather than log(x / mean), which overflows for a subnormal mean.
  return (Log(x) - Log(mean)) * x - d;
}

// p, and q = 1 - p exact as a pair.
struct Probabilities {
  double p;
  Dd q;
};

Probabilities Split(double p) noexcept { return {p, TwoSum(1.0, -p)}; }

// log Prob(Sn = k), 0 <= k <= n, 0 < p < 1: n log q, n log p at the ends, else
// Loader's saddle-point form, log of
// e^(S(n) - S(k) - S(n - k) - D(k, n p) - D(n - k, n q)) / sqrt(2 pi k (n - k) / n)
// with S the Stirling errors and D the deviances, every part of it a sum without
// cancellation of large terms.
Dd LogPmf(std::int32_t k, std::int32_t n, const Probabilities& pq) noexcept {
  const double nn = n;
  if (k == 0) {
    return LogOneMinus(pq.p) * nn;
  }
  if (k == n) {
    return Log(pq.p) * nn;
  }
  const double kk = k;
  const double rest = n - k;
  const Dd stirling = StirlingError(nn) - (StirlingError(kk) + StirlingError(rest));
  const Dd deviances = Deviance(kk, TwoProd(nn, pq.p)) + Deviance(rest, pq.q * nn);
  const Dd spread = TwoProd(kk, rest) / nn * kTwoPi;
  return (stirling - deviances) - Log(spread) * 0.5;
}

// Prob(Sn >= k) = I_p(a, b), a = k, b = n - k + 1, is prefix (a + 1) / F with the prefix
// p^a q^b / B(a, b) = k q Prob(Sn = k) and F the continued fraction of DiDonato and Morris
// scaled by a + 1 at its head and level m by (a + 2m - 1) (a + 2m + 1):
//   b_0 = a c,  c = a q - b p + 1 = k - (n + 1) p + 1,
//   b_m = m (a + 2m + 1) (a + 2m - 1 + (b - m) p) + (a + m) (c + m (2 - p)) (a + 2m - 1),
//   a_m = (a + 2m - 3) (a + 2m + 1) (a + m - 1) (a + b + m - 1) m (b - m) p^2,
// with a + 2m - 3 read as 1 for m = 1. For c >= 1 every term is positive until a_b = 0 ends
// the fraction, so the convergents, by the three-term recurrence, add positive numbers only
// and alternate about the value: the last change bounds the error.
Dd Fraction(double a, double b, Dd p, Dd c) noexcept {
  Convergents<Dd> convergents(c * a);
  Dd value = convergents.last;
  double lowFactor = 1.0;
  const Dd p2 = p * p;
  const Dd twoMinusP = 2.0 - p;
  constexpr double kTolerance = std::numeric_limits<double>::epsilon() / 16.0;
  for (double m = 1.0; m <= b; m += 1.0) {
    const double low = a + 2.0 * m - 1.0;
    const double high = low + 2.0;
    const double rest = b - m;
    const Dd bm = TwoProd(m, high) * (p * rest + low) + TwoProd(a + m, low) * (twoMinusP * m + c);
    const Dd am = (TwoProd(lowFactor, high) * TwoProd(a + m - 1.0, a + b + m - 1.0)) *
                  (p2 * TwoProd(m, rest));
    lowFactor = low;
    convergents.Step(bm, am);
    const Dd updated = convergents.Value();
    const bool settled = std::fabs((updated - value).hi) <= kTolerance * updated.hi;
    value = updated;
    if (settled || rest == 0.0) {
      break;
    }
  }
  return value;
}

// log Prob(Sn >= k) for 1 <= k <= n with k >= (n + 1) p, the side where the fraction's terms
// are positive and the tail is below about 0.64.
Dd LogSmallUpper(std::int32_t k, std::int32_t n, const Probabilities& pq) noexcept {
  const Dd pmf = LogPmf(k, n, pq);
  if (k == n) {
    return pmf;
  }
  const double kk = k;
  const Dd c = (kk - TwoProd(static_cast<double>(n) + 1.0, pq.p)) + 1.0;
  const Dd fraction = Fraction(kk, static_cast<double>(n - k) + 1.0, pq.p, c);
  const Dd scale = TwoProd(kk, kk + 1.0) * pq.q;
  return (pmf + Log(scale)) - Log(fraction);
}

// log Prob(Sn <= k) for 0 <= k < n with k + 1 <= (n + 1) p: the failures' upper tail from
// n - k, with p and q exchanged; its c = (n - k) - (n + 1) q + 1 is (n + 1) p - k.
Dd LogSmallLower(std::int32_t k, std::int32_t n, const Probabilities& pq) noexcept {
  const Dd pmf = LogPmf(k, n, pq);
  if (k == 0) {
    return pmf;
  }
  const double failures = n - k;
  const Dd c = TwoProd(static_cast<double>(n) + 1.0, pq.p) - static_cast<double>(k);
  const Dd fraction = Fraction(failures, static_cast<double>(k) + 1.0, pq.q, c);
  const Dd scale = TwoProd(failures, failures + 1.0) * pq.p;
  return (pmf + Log(scale)) - Log(fraction);
}

// log(1 - t) from log t, t below about 0.64: no cancellation however small t is.
double LogComplement(Dd logTail) noexcept { return std::log1p(-Exp(logTail)); }

// k - (n + 1) p >= 0 without rounding the product: where the upper tail from k is the
// smaller side.
bool UpperIsSmall(std::int32_t k, std::int32_t n, double p) noexcept {
  const Dd excess = static_cast<double>(k) - TwoProd(static_cast<double>(n) + 1.0, p);
  return excess.hi >= 0.0;
}

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

}  // namespace

double LogLowerTail(double p, std::int32_t n, std::int32_t x) noexcept {
  if (std::isnan(p)) {
    return p;
  }
  if (p <= 0.0 || x == n) {
    return 0.0;
  }
  if (p >= 1.0) {
    return kMinusInfinity;
  }
  const Probabilities pq = Split(p);
  if (!UpperIsSmall(x + 1, n, p)) {
    const Dd tail = LogSmallLower(x, n, pq);
    return tail.hi;
  }
  return LogComplement(LogSmallUpper(x + 1, n, pq));
}

double LogUpperTail(double p, std::int32_t n, std::int32_t x) noexcept {
  if (std::isnan(p)) {
    return p;
  }
  if (p >= 1.0 || x == 0) {
    return 0.0;
  }
  if (p <= 0.0) {
    return kMinusInfinity;
  }
  const Probabilities pq = Split(p);
  if (UpperIsSmall(x, n, p)) {
    return LogSmallUpper(x, n, pq).hi;
  }
  return LogComplement(LogSmallLower(x - 1, n, pq));
}

double LogPointProbability(double p, std::int32_t n, std::int32_t x) noexcept {
  if (std::isnan(p)) {
    return p;
  }
  if (p <= 0.0) {
    return x == 0 ? 0.0 : kMinusInfinity;
  }
  if (p >= 1.0) {
    return x == n ? 0.0 : kMinusInfinity;
  }
  return LogPmf(x, n, Split(p)).hi;
}

double PointProbability(double p, std::int32_t n, std::int32_t x) noexcept {
  if (std::isnan(p)) {
    return p;
  }
  if (p <= 0.0) {
    return x == 0 ? 1.0 : 0.0;
  }
  if (p >= 1.0) {
    return x == n ? 1.0 : 0.0;
  }
  return Exp(LogPmf(x, n, Split(p)));
}

}  // namespace Pellmora
