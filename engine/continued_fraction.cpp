// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Prob(Sn >= k) = I_p(a, b), a = k, b = n - k + 1, from its prefix p^a q^b / B(a, b) = k q pmf
// and the continued fraction of DiDonato and Morris (1992), I = prefix / (b0 + a1 / (b1 + ...)),
// with
//   a_m = (a + m - 1) (a + b + m - 1) m (b - m) p^2 / (a + 2m - 1)^2,
//   b_m = m + m (b - m) p / (a + 2m - 1) + (a + m) (c + m (2 - p)) / (a + 2m + 1),
// c = a q - b p + 1 and b0 = a c / (a + 1). Level m multiplied by (a + 2m - 1) (a + 2m + 1),
// and the whole by a + 1, has polynomial terms, and its convergents A_m / B_m follow the
// three-term recurrence X_m = b_m X_(m-1) + a_m X_(m-2). Here k >= (n + 1) p, so c >= 1 and
// every term is positive until a_b = 0 ends the fraction: the recurrence adds only positive
// numbers, which keeps its rounding to a few ulps over the few steps it takes. It needs one
// division a step, for the convergence test, which the next step does not wait for; Lentz's
// method divides twice a step on the critical path, which made it about twice as slow.

#include "engine/large_n.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {

// The convergents fall on either side of the value in turn, so the last
// change bounds the error: it stops below epsilon relative, or below 2^absoluteLog2 in the tail,
// whichever is reached first; the tail is at most the prefix over b0, as the value is above
// b0. a_b = 0 ends the fraction at m = b at the latest (b - m is exact), so the loop ends
// without a cap; where the choice uses it, it settles in at most about 60 steps.
namespace {

// The continued fraction's value F, the tail being the prefix over it, and its steps, to
// `tolerance` relative.
struct FractionValue {
  double value;
  std::uint32_t steps;
};

[[gnu::always_inline]] inline FractionValue ContinuedFraction(Count k, Count n, double p, Dd excess,
                                                              double tolerance) {
  const auto a = static_cast<double>(k);
  const double b = static_cast<double>(n - k) + 1.0;
  const double x = p;
  // c = a q - b p + 1 = k - (n + 1) p + 1 from the unrounded difference: a q and b p are both
  // near n p q at the mean and would leave c with their rounding, 1e-13 of it at n = 2^31.
  const double c = Rounded(excess + 1.0);
  // The terms of two steps at a time, in the two lanes of a vector (a scalar operand goes to
  // both), where the recurrence itself runs one step after the other: the terms are two thirds
  // of a step's arithmetic. GCC lowers the lanes to scalar code where there is no vector unit.
  using Lanes = double __attribute__((vector_size(16)));
  const double x2 = x * x;
  const double twoMinusX = 2.0 - x;
  const double aMinus1 = a - 1.0;
  const double abMinus1 = a + b - 1.0;
  double value = a * c;
  // a + 2m - 3, the factor level m - 1 gave a_m; 1 for m = 1, as the whole is scaled by a + 1.
  double previousLow = 1.0;
  Count m = 1;
  // b, where a_b = 0 ends the fraction and that convergent is its value: tested as an integer,
  // since the same test on b - m in double cost a sixth of the fraction's time.
  const Count end = n - k + 1;
  // The integer factors of the terms, exact, each two more (four for a + 2m - 1) at the next
  // pair of steps.
  Lanes md = {1.0, 2.0};
  Lanes low = aMinus1 + 2.0 * md;
  Lanes rest = b - md;
  Lanes aPlus = a + md;
  Lanes aMinus1Plus = aMinus1 + md;
  Lanes abMinus1Plus = abMinus1 + md;
  // Two steps of the recurrence at once, X_(m+1) = (b_(m+1) b_m + a_(m+1)) X_(m-1) + b_(m+1) a_m
  // X_(m-2) beside X_m = b_m X_(m-1) + a_m X_(m-2): both from the same two convergents, so the
  // chain the loop waits on is one product and one sum a pair of steps, not one a step, while the
  // coefficients, all positive as before, are formed beside it.
  double before = 1.0;   // A_(m-2)
  double beforeB = 0.0;  // B_(m-2)
  double last = a * c;   // A_(m-1)
  double lastB = 1.0;    // B_(m-1)
  for (;; m += 2) {
    const Lanes high = low + 2.0;
    const Lanes bm = md * high * (low + rest * x) + aPlus * (c + md * twoMinusX) * low;
    const Lanes lower = {previousLow, low[0]};
    const Lanes am = lower * high * aMinus1Plus * abMinus1Plus * md * rest * x2;
    previousLow = low[1];
    md += 2.0;
    low += 4.0;
    rest -= 2.0;
    aPlus += 2.0;
    aMinus1Plus += 2.0;
    abMinus1Plus += 2.0;
    const double first = bm[1] * bm[0] + am[1];
    const double second = bm[1] * am[0];
    const double even = bm[0] * last + am[0] * before;
    const double evenB = bm[0] * lastB + am[0] * beforeB;
    const double odd = first * last + second * before;
    const double oddB = first * lastB + second * beforeB;
    const double evenValue = even / evenB;
    if (m == end) {
      value = evenValue;
      break;
    }
    const double oddValue = odd / oddB;
    // The convergents fall on either side of the value in turn: the change from one to the
    // next bounds the error of both.
    const bool settled = std::fabs(oddValue - evenValue) <= tolerance * oddValue;
    value = oddValue;
    if (settled || m + 1 == end) {
      ++m;
      break;
    }
    before = even;
    beforeB = evenB;
    last = odd;
    lastB = oddB;
    if (lastB > Limit::kRescale) {
      before *= 1.0 / Limit::kRescale;
      beforeB *= 1.0 / Limit::kRescale;
      last *= 1.0 / Limit::kRescale;
      lastB *= 1.0 / Limit::kRescale;
    }
  }
  return {value, static_cast<std::uint32_t>(m + 1)};
}

// k (k + 1) q Prob(Sn = k), the fraction's prefix, with q exactly: 1 - p as a pair where p is the
// smaller (and q its rounding).
Dd Prefix(Count k, double p, double q, const Term& pmf) {
  const auto a = static_cast<double>(k);
  const Dd exactQ = p <= q ? TwoSum(1.0, -p) : Dd(q);
  return pmf.factor * exactQ * a * (a + 1.0);
}

// log2 of the tail's bound prefix / b0 (the first convergent, a c, below the value), within a
// few units: below 2^kFractionZeroLog2 the tail rounds to 0 whatever the fraction's value.
double MagnitudeBound(Count k, const Term& pmf, const Dd& prefix, Dd excess) {
  const double c = Rounded(excess + 1.0);
  return Log2Estimate({pmf.log, prefix, pmf.scale}) - BinaryExponent(static_cast<double>(k) * c);
}

}  // namespace

Tail Fraction(Count k, Count n, double p, double q, const Term& pmf, Dd excess, int absoluteLog2,
              const Need& need) noexcept {
  const Dd prefix = Prefix(k, p, q, pmf);
  const double magnitude = MagnitudeBound(k, pmf, prefix, excess);
  if (!need.logs && magnitude < Limit::kFractionZeroLog2) {
    return {{}, Method::kZero, 0};
  }
  // The convergents' tolerance for an absolute error of 2^absoluteLog2 in the tail, from the
  // magnitude's estimate raised by its factor of 2, so that it is never looser than asked.
  const double tolerance =
      std::max(std::numeric_limits<double>::epsilon(), RelativeOf(absoluteLog2, magnitude));
  const FractionValue f = ContinuedFraction(k, n, p, excess, tolerance);
  return {{pmf.log, prefix / f.value, pmf.scale}, Method::kFraction, f.steps};
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
