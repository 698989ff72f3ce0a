// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// Pairs of doubles for the parts of the large-n methods that need more than 53 bits: a value hi +
// lo with |lo| <= ulp(hi) / 2, about 106 bits, from the error-free transformations of Dekker (1971)
// and Knuth (TAOCP vol. 2, 4.2.2). They hold only when every operation is rounded on its own, so
// the engine is compiled with -ffp-contract=off on every target.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/variant.hpp"

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {

struct Dd {
  double hi = 0.0;
  double lo = 0.0;
  constexpr Dd() = default;
  constexpr Dd(double h) : hi(h) {}  // NOLINT(google-explicit-constructor): a double is a pair
  constexpr Dd(double h, double l) : hi(h), lo(l) {}
};

// a + b exactly, for any a and b (Knuth).
constexpr Dd TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly where |a| >= |b| or a is 0 (Dekker).
constexpr Dd FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a b exactly. With a hardware fused multiply-add (aarch64, and the x86-64 copy built for it)
// its rounding error is one fma; elsewhere std::fma is a library call that costs more than
// Dekker's product of the halves split by Veltkamp's 2^27 + 1.
constexpr Dd TwoProd(double a, double b) {
  const double p = a * b;
#ifdef __FP_FAST_FMA
  if (!std::is_constant_evaluated()) {
    return {p, std::fma(a, b, -p)};
  }
#endif
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ta = kSplit * a;
  const double ah = ta - (ta - a);
  const double al = a - ah;
  const double tb = kSplit * b;
  const double bh = tb - (tb - b);
  const double bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

constexpr Dd operator-(Dd a) { return {-a.hi, -a.lo}; }

// The sum of the high parts exactly, and the low parts added to its error (Dekker's add2):
// within about 3 2^-106 (|a| + |b|) absolute, but not relative where a and b nearly cancel.
// The engine's sums of pairs are exponents and tails, which need the absolute bound only, or
// terms of one sign, where it is relative too.
constexpr Dd operator+(Dd a, Dd b) {
  const Dd s = TwoSum(a.hi, b.hi);
  return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

constexpr Dd operator+(Dd a, double b) {
  const Dd s = TwoSum(a.hi, b);
  return FastTwoSum(s.hi, s.lo + a.lo);
}

constexpr Dd operator+(double a, Dd b) { return b + a; }
constexpr Dd operator-(Dd a, Dd b) { return a + -b; }
constexpr Dd operator-(Dd a, double b) { return a + -b; }
constexpr Dd operator-(double a, Dd b) { return -b + a; }

constexpr Dd operator*(Dd a, Dd b) {
  const Dd p = TwoProd(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr Dd operator*(Dd a, double b) {
  const Dd p = TwoProd(a.hi, b);
  return FastTwoSum(p.hi, p.lo + a.lo * b);
}

constexpr Dd operator*(double a, Dd b) { return b * a; }

// p + c where |p.hi| <= |c.hi| (or c is 0), as a step of Horner's scheme over falling terms takes
// it: the sum's leading part by Dekker's FastTwoSum, within the same 3 2^-106 (|p| + |c|) as a + b.
constexpr Dd AddSmaller(Dd c, Dd p) {
  const Dd s = FastTwoSum(c.hi, p.hi);
  return FastTwoSum(s.hi, s.lo + (c.lo + p.lo));
}

// One correction of a double quotient: about 2^-104 relative. Both quotients come from one
// reciprocal, so that a division costs one hardware division, not two in a row; the first is
// then within about two ulps instead of half of one, which the correction takes up.
constexpr Dd operator/(Dd a, Dd b) {
  const double inverse = 1.0 / b.hi;
  const double q1 = a.hi * inverse;
  const Dd r = a - b * q1;
  return FastTwoSum(q1, r.hi * inverse);
}

constexpr Dd operator/(Dd a, double b) {
  const double inverse = 1.0 / b;
  const double q1 = a.hi * inverse;
  const Dd r = a - TwoProd(q1, b);
  return FastTwoSum(q1, r.hi * inverse);
}

inline Dd Sqrt(Dd a) {
  if (a.hi <= 0.0) {
    return {};
  }
  const double s = std::sqrt(a.hi);
  const Dd r = a - TwoProd(s, s);
  return FastTwoSum(s, r.hi / (2.0 * s));
}

// An integer below 2^63, exactly.
constexpr Dd FromInteger(std::int64_t v) {
  const auto hi = static_cast<double>(v);
  return {hi, static_cast<double>(v - static_cast<std::int64_t>(hi))};
}

// ln 2 and 2 pi, each the double nearest it and the double nearest the rest.
constexpr Dd kLn2{0.6931471805599453, 2.3190468138462996e-17};
constexpr Dd kTwoPi{6.283185307179586, 2.4492935982947064e-16};

// The double nearest hi + lo.
constexpr double Rounded(Dd a) { return a.hi + a.lo; }

// 2 atanh(s) = log((1 + s) / (1 - s)) for |s| <= 1/3, for the logarithms' tables at compile time:
// the series to s^79, whose next term is below 2^-126 of the sum.
constexpr Dd TwiceAtanh(Dd s) {
  const Dd s2 = s * s;
  Dd sum = 0.0;
  for (int j = 39; j >= 0; --j) {
    sum = sum * s2 + Dd(1.0) / static_cast<double>(2 * j + 1);
  }
  return sum * s * 2.0;
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
