// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The uniform expansion of the incomplete beta function at its saddle point (Temme 1987),
// for tails within a few standard deviations of the mean, where the fraction is slow.

#include "engine/erfcx_table.hpp"
#include "engine/large_n.hpp"
#include "engine/saddle_coefficients.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {
namespace {

constexpr double kInvSqrtPi = 0.564189583547756286948;  // 1 / sqrt(pi)
constexpr double kScaledErfcLimit = Erfcx::kStep * Erfcx::kIntervals;

// Rows m and m + 1 (m even, from 2) have one length and run side by side, in the two lanes of
// a vector: their coefficients interleaved, in the place the two rows take in the table.
using Lanes = double __attribute__((vector_size(16)));
alignas(16) constexpr auto kPairedRows = [] {
  std::array<double, std::size(Saddle::kCoefficients)> table{};
  for (int m = 0; m + 1 < Saddle::kTerms; ++m) {
    const int start = Saddle::kRowStart[m];
    const int length = Saddle::kRowStart[m + 1] - start;
    for (int i = 0; i < length; ++i) {
      if (m < 2) {
        table[start + i] = Saddle::kCoefficients[start + i];
      } else if (m % 2 == 0) {
        table[start + 2 * i] = Saddle::kCoefficients[start + i];
        table[start + 2 * i + 1] = Saddle::kCoefficients[start + length + i];
      }
    }
  }
  return table;
}();

}  // namespace

double ScaledErfc(double z) noexcept {
  const int j = static_cast<int>(z * (1.0 / Erfcx::kStep));
  const double* c = Erfcx::kCoefficients[j];
  const double t = z - (j + 0.5) * Erfcx::kStep;
  const double t2 = t * t;
  const double t4 = t2 * t2;
  const double low = (c[0] + t * c[1]) + t2 * (c[2] + t * c[3]);
  const double middle = (c[4] + t * c[5]) + t2 * (c[6] + t * c[7]);
  const double high = (c[8] + t * c[9]) + t2 * (c[10] + t * c[11]);
  return low + t4 * (middle + t4 * high);
}

// I_p(k, n - k + 1) = Prob(Sn >= k) for (n + 1) p <= k < n by the uniform expansion of the
// incomplete beta function at its saddle point (Temme 1987): with a = k, b = n - k + 1,
// r = a + b and eta the signed root of twice the integrand's log-distance from its peak,
// I = C int_-inf^eta e^(-r t^2 / 2) F(t) dt. Expanding F in powers of t and integrating
// each power against the Gaussian gives
//   I = e^D / sqrt(pi) sum_m F_m(g) (-sqrt(2 / r))^m J_m(z),  J_m(z) = int_z^inf t^m e^-t^2 dt,
// with z^2 = r eta^2 / 2 the sum of the two deviances, g = (b - a) / sqrt(a b), D the Stirling
// errors of r, a and b, and J_m by J_m = (m - 1) / 2 J_(m-2) + z^(m-1) e^-z^2 / 2 from
// J_0 = sqrt(pi) / 2 erfc(z) and J_1 = e^-z^2 / 2. Term m is about (z^2 / a)^(m/2) of the
// first, so few terms do near the mean, where the fraction is slow. It stops when a pair of
// terms falls below kSeriesStop of the sum or below `absolute`, and gives none when neither
// has happened by the last coefficient. eta, and so z, is not negative: k >= (n + 1) p.
std::optional<Tail> Series(Count k, Count n, Dd excess, double absolute, bool coarse) noexcept {
  const auto a = static_cast<double>(k);
  const double b = static_cast<double>(n - k) + 1.0;
  const double r = static_cast<double>(n) + 1.0;
  // (n + 1) p and (n + 1) q exactly, from the excess.
  const Dd z2 = coarse ? Dd(CoarseDeviance(a, a - excess.hi, excess.hi) +
                            CoarseDeviance(b, b + excess.hi, -excess.hi))
                       : SaddleExponent(a, b, a - excess, excess + b, excess, false);
  const Dd zPair = Sqrt(z2);
  const double z = zPair.hi;
  const double e = ToDouble(Term{-z2, 1.0});
  // erfc at the paired z, from erfc at its double and erfc'(z) = -2 / sqrt(pi) e^-z^2:
  // without the correction, 2 z^2 ulps of z would be lost (1e-14 at z = 7). Below 8, where
  // the series runs, as e erfcx(z) with the correction e (z erfcx(z) - 1 / sqrt(pi)) z.lo:
  // e is at hand, and the library's erfc takes two exponentials of its own.
  double k0 = 0.0;
  if (z < kScaledErfcLimit) {
    const double scaled = ScaledErfc(z);
    k0 = e * (0.5 * scaled + (z * scaled - kInvSqrtPi) * zPair.lo);
  } else {
    k0 = 0.5 * std::erfc(z) - kInvSqrtPi * e * zPair.lo;
  }
  const double g = static_cast<double>(n - 2 * k + 1) / std::sqrt(static_cast<double>(k) * b);
  const double h = -std::sqrt(2.0 / static_cast<double>(r));
  // c_m = F_m(g) h^m, taken as h^m g^(m mod 2) P(g^2) for |g| <= 1 and as (h g)^m P'(1 / g^2)
  // above, so that no power of g overflows when p is tiny.
  const bool small = std::fabs(g) <= 1.0;
  const double w = small ? g * g : 1.0 / (g * g);
  const double step = small ? h : h * g;
  const double ez = 0.5 * kInvSqrtPi * e;  // K_m = J_m / sqrt(pi) from here on
  // Term 1 alone; from m = 2 on the rows come in pairs of one length (m even, m + 1), whose
  // polynomials run side by side, and a pair of terms below 1e-17 of the sum ends the series
  // (the terms fall in such pairs).
  const double row1 = Saddle::kCoefficients[Saddle::kRowStart[1]];
  double sum = k0 + step * (small ? row1 * g : row1) * ez;
  double before = k0;  // K_(m-2)
  double last = ez;    // K_(m-1)
  double zPower = 1.0;
  double stepPower = step;
  int m = 2;
  for (; m + 1 < Saddle::kTerms; m += 2) {
    zPower *= z;
    const double kEven = 0.5 * (m - 1) * before + zPower * ez;
    zPower *= z;
    const double kOdd = 0.5 * m * last + zPower * ez;
    before = kEven;
    last = kOdd;
    const double powerEven = stepPower * step;
    stepPower = powerEven * step;
    const double* rows = kPairedRows.data() + Saddle::kRowStart[m];
    const int length = Saddle::kRowStart[m + 1] - Saddle::kRowStart[m];
    const auto at = [rows](std::ptrdiff_t i) {
      Lanes v;
      std::memcpy(&v, rows + 2 * i, sizeof v);
      return v;
    };
    Lanes poly;
    if (small) {
      poly = at(length - 1);
      for (int i = length - 2; i >= 0; --i) {
        poly = poly * w + at(i);
      }
    } else {
      poly = at(0);
      for (int i = 1; i < length; ++i) {
        poly = poly * w + at(i);
      }
    }
    const double polyEven = poly[0];
    const double polyOdd = small ? poly[1] * g : poly[1];
    const double termEven = powerEven * polyEven * kEven;
    const double termOdd = stepPower * polyOdd * kOdd;
    sum += termEven;
    sum += termOdd;
    if (std::fabs(termEven) + std::fabs(termOdd) <=
        std::max(Limit::kSeriesStop * std::fabs(sum), absolute)) {
      break;
    }
  }
  if (m + 1 >= Saddle::kTerms) {
    return std::nullopt;
  }
  m += 2;  // the terms taken, 0 ... m + 1
  const double d = StirlingErrors(n + 1, k, n - k + 1);
  // |d| < 1 / (12 min(a, b)) < 0.005 here: six terms of e^d reach double precision.
  const double scale =
      std::fabs(d) < Limit::kSeriesScaleTaylor
          ? 1.0 + d * (1.0 + d * (0.5 + d * (1.0 / 6 + d * (1.0 / 24 + d * (1.0 / 120)))))
          : ExpDouble(d);
  return Tail{{0.0, TwoProd(scale, sum)}, Method::kSeries, static_cast<std::uint32_t>(m)};
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
