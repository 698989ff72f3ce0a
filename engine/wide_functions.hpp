// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The elementary functions at the precision of Wide::Float and the binomial term and tail ratio
// built on them, for the wide evaluation of the tails (wide_tails.cpp) and for the tests that hold
// the pairs' functions to their bounds. Their error bounds, in units
// of Float<L>::kEpsilon (2^(1 - 64 L)): Exp within (|x| + 1) 2^24 of its value (the twenty
// squarings multiply the Taylor sum's error by 2^20; the reduction loses |j| units of ln 2), Log
// within (|e| + 1) 2^24 absolute for x = 2^e f (Newton's step inherits Exp's error), LogOneMinus
// as Log or, below 2^-32, within 2^4 of its magnitude, LogFactorial within (m log m + 1) 2^26
// absolute.

#include "engine/accurate_tables.hpp"
#include "engine/wide_float.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace Pellmora::Wide {

template <int L>
Float<L> D(double v) {
  return FromDouble<L>(v);
}

template <int L>
Float<L> I(std::int64_t v) {
  return FromInteger<L>(v);
}

// ln 2 = sum of 1 / (k 2^k), to the term below 2^(-64 L - 8).
template <int L>
Float<L> Ln2() {
  Float<L> sum;
  Float<L> power = D<L>(0.5);
  for (int k = 1; k <= 64 * L + 8; ++k) {
    sum = sum + power / I<L>(k);
    power = Scaled<L>(power, -1);
  }
  return sum;
}

// pi by Machin's formula, 16 atan(1/5) - 4 atan(1/239), each by its Taylor series.
template <int L>
Float<L> Atan(std::int64_t inverse) {
  const Float<L> x = D<L>(1.0) / I<L>(inverse);
  const Float<L> x2 = x * x;
  Float<L> power = x;
  Float<L> sum;
  for (int k = 0; k < 64 * L; ++k) {
    const Float<L> term = power / I<L>(2 * k + 1);
    sum = k % 2 == 0 ? sum + term : sum - term;
    power = power * x2;
    if (power.IsZero() || Exponent<L>(power) < -64 * L - 8) {
      break;
    }
  }
  return sum;
}

template <int L>
struct Constants {
  Float<L> ln2 = Ln2<L>();
  Float<L> pi = Scaled<L>(Atan<L>(5), 4) - Scaled<L>(Atan<L>(239), 2);
};

template <int L>
const Constants<L>& Const() {
  static const Constants<L> constants;
  return constants;
}

// e^x: x = j ln 2 + r, |r| <= ln 2 / 2, r / 2^20 by its Taylor series, squared twenty times.
template <int L>
Float<L> Exp(const Float<L>& x) {
  if (x.IsZero()) {
    return D<L>(1.0);
  }
  const double approximate = Approximate<L>(x);
  const double j = std::nearbyint(approximate / std::numbers::ln2);
  const Float<L> r = Scaled<L>(x - D<L>(j) * Const<L>().ln2, -20);
  Float<L> term = D<L>(1.0);
  Float<L> sum = D<L>(1.0);
  for (int k = 1; k < 64; ++k) {
    term = term * r / I<L>(k);
    sum = sum + term;
    if (term.IsZero() || Exponent<L>(term) < Exponent<L>(sum) - 64 * L - 4) {
      break;
    }
  }
  for (int i = 0; i < 20; ++i) {
    sum = sum * sum;
  }
  return Scaled<L>(sum, static_cast<std::int64_t>(j));
}

// log x for x > 0 by Newton's iteration y <- y + 2 (x - e^y) / (x + e^y), which triples the
// bits each step, from x = 2^e f with the double's log f.
template <int L>
Float<L> Log(const Float<L>& x) {
  const std::int64_t e = Exponent<L>(x);
  const Float<L> f = Scaled<L>(x, -e);  // in [1, 2)
  Float<L> y = D<L>(std::log(Approximate<L>(f)));
  for (int bits = 50; bits < 64 * L + 16; bits *= 3) {
    const Float<L> ey = Exp<L>(y);
    y = y + Scaled<L>((f - ey) / (f + ey), 1);
  }
  return y + I<L>(e) * Const<L>().ln2;
}

// log(1 - t) for 0 <= t < 1: its series where t is small beside the precision, else Log.
template <int L>
Float<L> LogOneMinus(const Float<L>& t) {
  if (t.IsZero()) {
    return {};
  }
  if (Exponent<L>(t) < -32) {
    Float<L> power = t;
    Float<L> sum;
    for (int k = 1; k < 64 * L; ++k) {
      sum = sum - power / I<L>(k);
      power = power * t;
      if (power.IsZero() || Exponent<L>(power) < Exponent<L>(sum) - 64 * L - 4) {
        break;
      }
    }
    return sum;
  }
  return Log<L>(D<L>(1.0) - t);
}

// log m! for m >= 0: below a threshold the logarithm of the product itself (within m units of
// it), else Stirling's series (m + 1/2) log m - m + log sqrt(2 pi) + sum B_2j / (2j (2j - 1)
// m^(2j - 1)), divergent, so taken only where its first term left out lies below the precision:
// at 256 bits to j = 30 from m = 128 (that term below 2^-300), at 1024 bits to j = 60 from m =
// 3000 (below 2^-1060), the coefficients each within 2^-1060 (accurate_tables.hpp).
template <int L>
Float<L> LogFactorial(std::int64_t m) {
  const std::int64_t threshold = L <= 4 ? 128 : 3000;
  const int terms = L <= 4 ? 30 : 60;
  if (m < threshold) {
    Float<L> product = D<L>(1.0);
    for (std::int64_t i = 2; i <= m; ++i) {
      product = product * I<L>(i);
    }
    return m < 2 ? Float<L>{} : Log<L>(product);
  }
  const Float<L> mm = I<L>(m);
  const Float<L> inverse = D<L>(1.0) / mm;
  const Float<L> inverse2 = inverse * inverse;
  Float<L> series;
  Float<L> power = inverse;
  for (int j = 0; j < terms; ++j) {
    Float<L> coefficient;
    for (const double part : Accurate::kStirlingSeries[j]) {
      coefficient = coefficient + D<L>(part);
    }
    series = series + coefficient * power;
    power = power * inverse2;
  }
  const Float<L> logSqrtTwoPi = Scaled<L>(Log<L>(Scaled<L>(Const<L>().pi, 1)), -1);
  return (mm + D<L>(0.5)) * Log<L>(mm) - mm + logSqrtTwoPi + series;
}

// The smaller of p and q exact, the other as one minus it; their logarithms.
template <int L>
struct Probabilities {
  Float<L> p;
  Float<L> q;
  Float<L> logP;
  Float<L> logQ;
};

template <int L>
Probabilities<L> Split(double p) {
  const Float<L> wp = D<L>(p);
  Probabilities<L> r;
  r.p = wp;
  // 1 - p to the precision (exact unless p spans more than 64 L bits below 1): its logarithm
  // comes from p itself.
  r.q = D<L>(1.0) - wp;
  r.logP = Log<L>(wp);
  r.logQ = LogOneMinus<L>(wp);
  return r;
}

// log Prob(Sn = k) for 0 < p < 1 and a bound on its absolute error in units of Float<L>::kEpsilon:
// the log-gammas' and the products' bounds (wide_functions.hpp), 2^27 times the summands'
// magnitude in all.
template <int L>
struct LogValue {
  Float<L> log;
  double error = 0.0;
};

template <int L>
LogValue<L> LogTerm(std::int64_t k, std::int64_t n, const Probabilities<L>& pq) {
  const Float<L> factorials = LogFactorial<L>(n) - LogFactorial<L>(k) - LogFactorial<L>(n - k);
  Float<L> log = factorials;
  double magnitude = 3.0 * (std::fabs(Approximate<L>(LogFactorial<L>(n))) + 1.0);
  if (k > 0) {
    const Float<L> part = I<L>(k) * pq.logP;
    log = log + part;
    magnitude += std::fabs(Approximate<L>(part)) + static_cast<double>(k);
  }
  if (k < n) {
    const Float<L> part = I<L>(n - k) * pq.logQ;
    log = log + part;
    magnitude += std::fabs(Approximate<L>(part)) + static_cast<double>(n - k);
  }
  return {log, magnitude * 0x1p27};
}

// Prob(Sn >= k), k >= (n + 1) p, over its term at k, and its relative error in units of
// Float<L>::kEpsilon: the terms one by one where they fall at least twofold from k on (each term
// within 4 units a step, the sum stopped below 2^-4 units), else the continued fraction of
// DiDonato and Morris (stopped where a step changes it by less than 2^8 units; each step's
// rounding adds at most 2^6 units to the convergent).
template <int L>
struct Ratio {
  Float<L> value;
  double error = 0.0;
};

// The fraction's steps at most. Near the mean it takes about n^(1/3) / 100 of them: 1.1e5 at n =
// 10^12, 2.2e6 at n = 2^53 (2.4 s at 256 bits on an AMD EPYC, about 1 us a step; 1024 bits take
// some 15 times as long a step). The cap keeps a request from running on for minutes.
template <int L>
inline constexpr std::int64_t kWideFractionSteps =
    L <= 4 ? std::int64_t{1} << 22 : std::int64_t{1} << 17;

template <int L>
Ratio<L> OverTerm(std::int64_t k, std::int64_t n, const Probabilities<L>& pq) {
  if (k == n) {
    return {D<L>(1.0), 0.0};
  }
  const Float<L> ratio = pq.p / pq.q;
  const Float<L> first = ratio * I<L>(n - k) / I<L>(k + 1);
  if (Approximate<L>(first) <= 0.5) {
    Float<L> term = D<L>(1.0);
    Float<L> sum = D<L>(1.0);
    double steps = 0.0;
    for (std::int64_t j = k; j < n; ++j) {
      term = term * ratio * I<L>(n - j) / I<L>(j + 1);
      sum = sum + term;
      steps += 1.0;
      if (term.IsZero() || Exponent<L>(term) < Exponent<L>(sum) - 64 * L - 4) {
        break;
      }
    }
    return {sum, 4.0 * steps + 4.0};
  }
  // I_p(a, b) = a (a + 1) q Prob(Sn = k) / F with F the scaled fraction (continued_fraction.cpp).
  const Float<L> a = I<L>(k);
  const Float<L> b = I<L>(n - k + 1);
  const Float<L> c = a * pq.q - b * pq.p + D<L>(1.0);
  const Float<L> x2 = pq.p * pq.p;
  const Float<L> twoMinusX = D<L>(2.0) - pq.p;
  Float<L> before = D<L>(1.0);
  Float<L> beforeB;
  Float<L> last = a * c;
  Float<L> lastB = D<L>(1.0);
  Float<L> value = last;
  Float<L> previousLow = D<L>(1.0);
  std::int64_t m = 1;
  for (;; ++m) {
    const Float<L> mm = I<L>(m);
    const Float<L> low = a + I<L>(2 * m - 1);
    const Float<L> high = low + D<L>(2.0);
    const Float<L> rest = b - mm;
    const Float<L> bm = mm * high * (low + rest * pq.p) + (a + mm) * (c + mm * twoMinusX) * low;
    const Float<L> am =
        previousLow * high * (a + mm - D<L>(1.0)) * (a + b + mm - D<L>(1.0)) * mm * rest * x2;
    previousLow = low;
    const Float<L> next = bm * last + am * before;
    const Float<L> nextB = bm * lastB + am * beforeB;
    before = last;
    beforeB = lastB;
    last = next;
    lastB = nextB;
    const Float<L> updated = last / lastB;
    const Float<L> change = updated - value;
    value = updated;
    if (m == n - k + 1 || change.IsZero() ||
        Exponent<L>(change) < Exponent<L>(updated) - 64 * L + 8) {
      break;
    }
    if (m == kWideFractionSteps<L>) {
      // Unsettled: no bound (the callers take the pairs' value instead).
      return {value, std::numeric_limits<double>::infinity()};
    }
  }
  return {a * (a + D<L>(1.0)) * pq.q / value, 0x1p6 * static_cast<double>(m) + 0x1p9};
}

}  // namespace Pellmora::Wide
