// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// A binary floating-point number of L 64-bit limbs, for the evaluations that must settle a
// rounding the pairs of doubles cannot: sign, a normalised integer mantissa of 64 L bits (its top
// bit set) and the binary exponent of its lowest bit. Every operation truncates its exact result
// to 64 L bits, an error below 2^(1 - 64 L) of it: 2^-255 for L = 4. No allocation, no state, the
// same bits on every processor (integer arithmetic only, with unsigned __int128 for the limbs'
// products). Slow beside the pairs (tens to hundreds of ns an operation), which is all it needs:
// it runs only where a pair's error bound straddles a rounding boundary.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Pellmora::Wide {

template <int L>
struct Float {
  static_assert(L >= 2);
  // m[L - 1] the most significant limb, its top bit set unless the value is 0.
  std::array<std::uint64_t, L> m{};
  std::int64_t e = 0;  // value = (-1)^negative m 2^e
  bool negative = false;

  constexpr bool IsZero() const { return m[L - 1] == 0; }

  static constexpr int kBits = 64 * L;
  // The bound of the truncating operations' relative error, 2^(1 - 64 L).
  static constexpr double kEpsilon = [] {
    double power = 1.0;
    for (int i = 0; i < kBits - 1; ++i) {
      power *= 0.5;
    }
    return power;
  }();
};

namespace Detail {

__extension__ using U128 = unsigned __int128;

template <int L>
int LeadingZeros(const std::array<std::uint64_t, L>& m) {
  for (int i = L - 1; i >= 0; --i) {
    if (m[i] != 0) {
      return (L - 1 - i) * 64 + std::countl_zero(m[i]);
    }
  }
  return 64 * L;
}

// m shifted left by s bits (0 <= s < 64 L), the bits shifted out lost.
template <int L>
std::array<std::uint64_t, L> ShiftLeft(const std::array<std::uint64_t, L>& m, int s) {
  std::array<std::uint64_t, L> r{};
  const int limbs = s / 64;
  const int bits = s % 64;
  for (int i = L - 1; i >= limbs; --i) {
    std::uint64_t v = m[i - limbs] << bits;
    if (bits != 0 && i - limbs - 1 >= 0) {
      v |= m[i - limbs - 1] >> (64 - bits);
    }
    r[i] = v;
  }
  return r;
}

// m shifted right by s bits, s >= 0, truncated.
template <int L>
std::array<std::uint64_t, L> ShiftRight(const std::array<std::uint64_t, L>& m, std::int64_t s) {
  std::array<std::uint64_t, L> r{};
  if (s >= 64 * std::int64_t{L}) {
    return r;
  }
  const int limbs = static_cast<int>(s / 64);
  const int bits = static_cast<int>(s % 64);
  for (int i = 0; i + limbs < L; ++i) {
    std::uint64_t v = m[i + limbs] >> bits;
    if (bits != 0 && i + limbs + 1 < L) {
      v |= m[i + limbs + 1] << (64 - bits);
    }
    r[i] = v;
  }
  return r;
}

template <int L>
Float<L> Normalised(std::array<std::uint64_t, L> m, std::int64_t e, bool negative) {
  Float<L> r;
  const int z = LeadingZeros<L>(m);
  if (z == 64 * L) {
    return r;
  }
  r.m = ShiftLeft<L>(m, z);
  r.e = e - z;
  r.negative = negative;
  return r;
}

// a >= b in magnitude, both normalised.
template <int L>
bool MagnitudeAtLeast(const Float<L>& a, const Float<L>& b) {
  if (b.IsZero()) {
    return true;
  }
  if (a.IsZero()) {
    return false;
  }
  if (a.e != b.e) {
    return a.e > b.e;
  }
  for (int i = L - 1; i >= 0; --i) {
    if (a.m[i] != b.m[i]) {
      return a.m[i] > b.m[i];
    }
  }
  return true;
}

}  // namespace Detail

template <int L>
Float<L> FromDouble(double v) {
  Float<L> r;
  if (v == 0.0) {
    return r;
  }
  int exponent = 0;
  const double f = std::frexp(std::fabs(v), &exponent);  // f in [1/2, 1)
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(f, 64));
  std::array<std::uint64_t, L> m{};
  m[L - 1] = mantissa;
  return Detail::Normalised<L>(m, static_cast<std::int64_t>(exponent) - 64 * std::int64_t{L},
                               v < 0.0);
}

template <int L>
Float<L> FromInteger(std::int64_t v) {
  std::array<std::uint64_t, L> m{};
  const bool negative = v < 0;
  m[L - 1] = negative ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
  return Detail::Normalised<L>(m, 64 - 64 * L, negative);
}

template <int L>
Float<L> operator-(Float<L> a) {
  if (!a.IsZero()) {
    a.negative = !a.negative;
  }
  return a;
}

template <int L>
Float<L> operator+(const Float<L>& x, const Float<L>& y) {
  if (x.IsZero()) {
    return y;
  }
  if (y.IsZero()) {
    return x;
  }
  const bool xLarger = Detail::MagnitudeAtLeast<L>(x, y);
  const Float<L>& a = xLarger ? x : y;
  const Float<L>& b = xLarger ? y : x;
  // The smaller one aligned one limb below the larger, with a guard limb, then truncated.
  constexpr int W = L + 1;
  std::array<std::uint64_t, W> big{};
  std::array<std::uint64_t, W> small{};
  for (int i = 0; i < L; ++i) {
    big[i + 1] = a.m[i];
    small[i + 1] = b.m[i];
  }
  const std::int64_t shift = a.e - b.e;
  small = Detail::ShiftRight<W>(small, shift);
  std::array<std::uint64_t, W + 1> sum{};
  if (a.negative == b.negative) {
    std::uint64_t carry = 0;
    for (int i = 0; i < W; ++i) {
      const Detail::U128 t = static_cast<Detail::U128>(big[i]) + small[i] + carry;
      sum[i] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    sum[W] = carry;
  } else {
    std::uint64_t borrow = 0;
    for (int i = 0; i < W; ++i) {
      const Detail::U128 t = static_cast<Detail::U128>(big[i]) - small[i] - borrow;
      sum[i] = static_cast<std::uint64_t>(t);
      borrow = static_cast<std::uint64_t>(t >> 64) != 0 ? 1 : 0;
    }
  }
  // Back to L limbs: the top L non-zero limbs after normalising the W + 1.
  const int z = Detail::LeadingZeros<W + 1>(sum);
  if (z == 64 * (W + 1)) {
    return {};
  }
  const auto shifted = Detail::ShiftLeft<W + 1>(sum, z);
  std::array<std::uint64_t, L> m{};
  for (int i = 0; i < L; ++i) {
    m[i] = shifted[i + 2];
  }
  Float<L> r;
  r.m = m;
  r.e = a.e - 64 + (64 * 2 - z);
  r.negative = a.negative;
  return r;
}

template <int L>
Float<L> operator-(const Float<L>& x, const Float<L>& y) {
  return x + -y;
}

template <int L>
Float<L> operator*(const Float<L>& x, const Float<L>& y) {
  if (x.IsZero() || y.IsZero()) {
    return {};
  }
  std::array<std::uint64_t, 2 * std::size_t{L}> product{};
  for (int i = 0; i < L; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < L; ++j) {
      const Detail::U128 t = static_cast<Detail::U128>(x.m[i]) * y.m[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    product[i + L] = carry;
  }
  // The product of two mantissas with their top bits set has its top bit at 128 L - 1 or - 2.
  const int z = Detail::LeadingZeros<2 * L>(product);
  const auto shifted = Detail::ShiftLeft<2 * L>(product, z);
  Float<L> r;
  for (int i = 0; i < L; ++i) {
    r.m[i] = shifted[i + L];
  }
  r.e = x.e + y.e + 64 * L - z;
  r.negative = x.negative != y.negative;
  return r;
}

template <int L>
Float<L> Scaled(Float<L> x, std::int64_t power) {
  if (!x.IsZero()) {
    x.e += power;
  }
  return x;
}

// The double nearest x (ties to even, subnormals rounded once, overflow to infinity).
template <int L>
double ToDouble(const Float<L>& x) {
  if (x.IsZero()) {
    return 0.0;
  }
  // Value = M 2^e with M of 64 L bits, top bit set: 2^(e + 64 L - 1) <= |x| < 2^(e + 64 L).
  const std::int64_t top = x.e + 64 * L - 1;
  // The double's lowest bit: 2^(top - 52) for normal results, 2^-1074 for subnormal ones.
  const std::int64_t low = std::max<std::int64_t>(top - 52, -1074);
  const std::int64_t drop = low - x.e;  // bits of M below the double's lowest bit
  if (top > 1023) {
    return x.negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
  }
  if (drop >= 64 * L + 1) {
    return x.negative ? -0.0 : 0.0;
  }
  const auto kept = Detail::ShiftRight<L>(x.m, drop);
  std::uint64_t value = kept[0];  // at most 53 bits
  // The bits dropped: the half bit and whether any below it is set.
  bool half = false;
  bool sticky = false;
  if (drop >= 1) {
    const std::int64_t h = drop - 1;
    half = ((x.m[h / 64] >> (h % 64)) & 1U) != 0;
    for (std::int64_t i = 0; i < h && !sticky; ++i) {
      sticky = ((x.m[i / 64] >> (i % 64)) & 1U) != 0;
    }
  }
  if (half && (sticky || (value & 1U) != 0)) {
    ++value;
  }
  const double magnitude = std::ldexp(static_cast<double>(value), static_cast<int>(low));
  return x.negative ? -magnitude : magnitude;
}

// An approximation of x in double, for starting values and comparisons of magnitude.
template <int L>
double Approximate(const Float<L>& x) {
  if (x.IsZero()) {
    return 0.0;
  }
  const double top = std::ldexp(static_cast<double>(x.m[L - 1]), 0);
  const std::int64_t exponent = x.e + 64 * (L - 1);
  const double clamped =
      std::ldexp(top, static_cast<int>(std::clamp<std::int64_t>(exponent, -4000, 4000)));
  return x.negative ? -clamped : clamped;
}

// log2 |x| within 1, for any exponent (a double would overflow for the log tails' values).
template <int L>
std::int64_t Exponent(const Float<L>& x) {
  return x.e + 64 * L - 1;
}

template <int L>
Float<L> operator/(const Float<L>& x, const Float<L>& y) {
  // x times 1 / y by Newton's iteration r <- r (2 - y r) from the double's reciprocal, which
  // doubles the bits each step: 53, 106, 212, 424 ... up to 64 L.
  Float<L> scaledY = y;
  scaledY.e = -(64 * L) + 1;  // y / 2^(exponent + 1) in [1/2, 1)
  const std::int64_t shift = y.e - scaledY.e;
  Float<L> r = FromDouble<L>(1.0 / Approximate<L>(scaledY));
  const Float<L> two = FromInteger<L>(2);
  for (int bits = 50; bits < 64 * L + 8; bits *= 2) {
    r = r * (two - scaledY * r);
  }
  return Scaled<L>(x * r, -shift);
}

template <int L>
Float<L> Sqrt(const Float<L>& x) {
  if (x.IsZero() || x.negative) {
    return {};
  }
  // 1 / sqrt(x) by r <- r (3 - x r^2) / 2, then x r, on x scaled by an even power of 2.
  const std::int64_t exponent = Exponent<L>(x);
  const std::int64_t half = exponent / 2;
  const Float<L> scaledX = Scaled<L>(x, -2 * half);
  Float<L> r = FromDouble<L>(1.0 / std::sqrt(Approximate<L>(scaledX)));
  const Float<L> three = FromInteger<L>(3);
  for (int bits = 50; bits < 64 * L + 8; bits *= 2) {
    r = Scaled<L>(r * (three - scaledX * r * r), -1);
  }
  return Scaled<L>(scaledX * r, half);
}

template <int L>
bool operator<(const Float<L>& a, const Float<L>& b) {
  const Float<L> d = a - b;
  return !d.IsZero() && d.negative;
}

}  // namespace Pellmora::Wide
