// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The choice between the large-n methods, and the quantities built from them: the smaller
// tail directly, the larger as one minus the smaller tail on the other side of x, either as a
// double or as its logarithm, and the point probability.

#include "engine/large_n.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {
namespace {

using namespace Limit;
using namespace Knob;

// The smaller of p and q exactly, the larger as one minus it: a pair.
struct Exact {
  Dd p;
  Dd q;
};

Exact ExactPair(double p, double q) {
  if (p <= q) {
    return {p, TwoSum(1.0, -p)};
  }
  return {TwoSum(1.0, -q), q};
}

}  // namespace

// Whether Prob(Sn >= k) is the smaller side, k >= (n + 1) p, decided on the exact product: a
// count that (n + 1) p rounds to would otherwise take the side whose series and fraction start
// below the mean, where their terms lose their sign.
bool AtOrAboveMean(Count k, Count n, double p, double q) noexcept {
  // (n + 1) p in double is within half an ulp of the product, at most 1/2 below 2^53: a count
  // more than 1 from it is decided by it.
  const double mean = (static_cast<double>(n) + 1.0) * p;
  const double d = static_cast<double>(k) - mean;
  if (std::fabs(d) > 1.0) {
    return d > 0.0;
  }
  return Excess(static_cast<double>(k), static_cast<double>(n) + 1.0, p, q).hi >= 0.0;
}

namespace {

// Which side of x each tail takes: the upper tail directly where x >= (n + 1) p, the lower tail
// directly where x + 1 <= (n + 1) p, and each of them as a complement elsewhere.
enum class Side { kUpperSmaller, kLowerSmaller, kNeither };

Side SideOf(double p, double q, Count n, Count x) {
  if (AtOrAboveMean(x, n, p, q)) {
    return Side::kUpperSmaller;
  }
  return AtOrAboveMean(n - x, n, q, p) ? Side::kLowerSmaller : Side::kNeither;
}

// The term (n - k) p / ((k + 1) q) times the term at k: the term at k + 1, where a tail under a
// complement starts, from the term at the count where the smaller tail on the other side
// starts. A few products of pairs (within about 2^-100), where forming it again took 35 to 110
// ns. A complement forms its term so whether or not the smaller tail is asked for too, so that
// the pair and the calls on their own give the same bits.
[[gnu::noinline]] Term NextTerm(const Term& term, Count k, Count n, double p, double q) {
  const Exact exact = ExactPair(p, q);
  const Dd ratio = exact.p * static_cast<double>(n - k) / (exact.q * static_cast<double>(k + 1));
  return {term.log, term.factor * ratio, term.scale};
}

// The binomial term at k, kept for a complement from k + 1 asked for with it.
struct TermSlot {
  Count k = -1;
  Term term;
};

// The term at k by `form`, through the slot when there is one.
template <class Form>
Term SlotTerm(TermSlot* slot, Count k, const Form& form) {
  if (slot == nullptr) {
    return form();
  }
  if (slot->k != k) {
    slot->k = k;
    slot->term = form();
  }
  return slot->term;
}

// Where a smaller tail's binomial term comes from: formed at its k and kept in `slot` for a
// complement beside it, or for a complement itself, from k + 1, the term at k (kept in `base`,
// formed as the smaller tail at k forms it, with `baseNeed`) moved one count.
struct TermSource {
  TermSlot* slot = nullptr;
  TermSlot* base = nullptr;
  Need baseNeed;
};

// Prob(Sn >= k), k >= (n + 1) p, as the sum of its terms from k on. The terms fall from k on, by
// ratios r_j = (n - j) p / ((j + 1) q) below 1 that shrink. The accurate sum forms each term
// from the one before in pairs and stops once a term is below kAccurateTermStop of the sum; the
// other takes the term at k times 1 + r_k (1 + r_(k+1) (1 + ...)), from the far end in double,
// whose positive steps keep its rounding to a few ulps.
Tail TermSum(Count k, Count n, double p, double q, const Term& first) {
  const double ratio = p / q;
  double rest = 0.0;
  for (Count j = n - 1; j >= k; --j) {
    rest = ratio * static_cast<double>(n - j) / static_cast<double>(j + 1) * (1.0 + rest);
  }
  Term sum = first;
  sum.factor = first.factor + first.factor * rest;
  return {sum, Method::kTermSum, static_cast<std::uint32_t>(n - k + 1)};
}

Tail AccurateTermSum(Count k, Count n, double p, double q, const Term& first) {
  const Exact exact = ExactPair(p, q);
  const Dd ratio = exact.p / exact.q;
  Dd term = first.factor;
  Dd sum = term;
  Count j = k;
  for (; j < n; ++j) {
    term = term * ratio * static_cast<double>(n - j) / static_cast<double>(j + 1);
    sum = sum + term;
    if (term.hi <= kAccurateTermStop * sum.hi) {
      ++j;
      break;
    }
  }
  return {{first.log, sum, first.scale}, Method::kTermSum, static_cast<std::uint32_t>(j - k + 1)};
}

// Far above a small mean the terms fall at least 1 / fall-fold each: the term times 1 + t1 + t2 +
// ..., t_i = t_(i-1) (n - j) / (j + 1) p / q, whose part after the 1 is summed in double. With
// fall <= 1/2 what is left after t_i is at most t_i, so the sum stops at a term below kTermStop
// of it, or below `floor` (the absolute error asked for, over the term): at most 58 terms (t_58 <=
// 2^-57 t_1 <= 1e-17 t_1). t_i carries at most 4 i roundings, which over terms falling twofold is
// at most 8 ulps of their sum and 4 of the whole.
Tail FallingSum(Count k, Count n, double p, double q, Term pmf, double floor) {
  const double ratio = p / q;
  // Two terms a step, the second from the term before the pair by the product of the two
  // ratios, which halves the chain of products the loop waits on (about 4 % of such a tail);
  // the ratios past n - 1 are 0, and the test on the second, the smaller, ends the sum.
  double term = 1.0;
  double rest = 0.0;
  Count j = k;
  for (; j < n; j += 2) {
    const double first = ratio * static_cast<double>(n - j) / static_cast<double>(j + 1);
    const double second = ratio * static_cast<double>(n - j - 1) / static_cast<double>(j + 2);
    const double odd = term * first;
    term *= first * second;
    rest += odd + term;
    if (term <= kTermStop * rest || term <= floor) {
      j += 1;
      break;
    }
  }
  pmf.factor = pmf.factor + pmf.factor * rest;
  return {pmf, Method::kTermSum, static_cast<std::uint32_t>(std::min(j, n) - k + 1)};
}

// log(1 / (1 - r)) bounded above, -e ln 2 for 1 - r = 2^e f, 1 <= f < 2: the terms from k on
// fall by ratios below r = (n - k) p / ((k + 1) q) < 1, so that the tail is at most its first
// term over 1 - r.
double GeometricLog(Count k, Count n, double p, double q) {
  const double r = static_cast<double>(n - k) * p / ((static_cast<double>(k) + 1.0) * q);
  return -std::numbers::ln2 * static_cast<double>(BinaryExponent(1.0 - r));
}

// log sqrt(n / (2 pi k (n - k))) bounded above by the binary exponent of what is under the root:
// the factor below 1 of a term k < n in Stirling's form, about -1.8 at k = 20 against a large n
// and -3.6 at 200, -9 at a mean of 10^7. At k = n the term is p^n, with no such factor.
double SpreadLog(Count k, Count n) {
  if (k == n) {
    return 0.0;
  }
  const double spread =
      static_cast<double>(n) / (kTwoPi.hi * static_cast<double>(k) * static_cast<double>(n - k));
  return 0.5 * std::numbers::ln2 * static_cast<double>(BinaryExponent(spread) + 1);
}

// log sqrt(n / (2 pi k (n - k))) bounded above by binary exponents alone, without the division:
// n = 2^e1 f1 and 2 pi k (n - k) = 2^e2 f2 with 1 <= f < 2 put the quotient below 2^(e1 - e2 + 1).
double SpreadLogBound(double kk, double nn) {
  const int e = BinaryExponent(nn) - BinaryExponent(kTwoPi.hi * kk * (nn - kk)) + 1;
  return 0.5 * std::numbers::ln2 * static_cast<double>(e);
}

// Whether Prob(Sn >= k), k >= (n + 1) p, k < n, lies below 2^-1075, half the least subnormal, so
// that it rounds to 0, by a bound without logarithms: the tail is at most its term over 1 - r, r =
// `fall` the ratio of the terms at k + 1 and k, and the term at most sqrt(n / (2 pi k (n - k)))
// e^(1/12 - D1 - D2) by Stirling's bounds, where each deviance m h(y), h(y) = (1 + y) log1p(y) -
// y, y = d / m, is at least m y^2 / (2 (1 + y / 3)) for every y > -1 (the bound of Bennett's
// inequality by Bernstein's), 2.3 % below it at y = 0.86. Within a few units of the edge the
// bound cannot tell, and the tail's own term, which takes the deviances in full, decides after it
// (SmallUpper, Fraction).
bool UnderflowsToZero(double kk, double nn, double up, double down, double d, double fall) {
  // m y^2 / (2 (1 + y / 3)) = d^2 / (2 m + 2 d / 3), with d and -d for the two deviances, over
  // one division.
  const double third = d * (2.0 / 3.0);
  const double first = 2.0 * up + third;
  const double second = 2.0 * down - third;
  const double deviances = d * d * (first + second) / (first * second);
  const double geometric = -std::numbers::ln2 * static_cast<double>(BinaryExponent(1.0 - fall));
  return 1.0 / 12 + geometric + SpreadLogBound(kk, nn) - deviances < kUnderflowLog;
}

}  // namespace

// The method for Prob(Sn >= k), k >= (n + 1) p exactly, 1 <= k <= n: the first of these that
// applies, with the inputs where each boundary sits (b = n - k + 1, the beta function's second
// parameter; r_k = (n - k) p / ((k + 1) q), the ratio of the terms at k + 1 and k; d the excess
// k - (n + 1) p; the thresholds in large_n_limits.hpp):
//   1. kSingleTerm  k = n: the one term p^n.
//   2. kTermSum     `accurate` (n <= kMaxDirectN): every term, in pairs, to kAccurateTermStop.
//   3. kTermSum     b <= kTermSumMaximum: the few terms up to n.
//   4. kZero        value mode, beyond kUnderflowVariances, where UnderflowsToZero's bound puts
//                   the tail below 2^-1075.
//   5. kTermSum     r_k <= kTermFall with the smaller of k and b below kLargeCount: the terms
//                   one by one in double, falling at least eightfold.
//   6. kSeries      k and b both kSeriesMinimum or more, and d^2 below kSeriesVariances
//                   variances for the smaller of them (its binary exponent picks the row); where
//                   the series runs out of rows before it settles, the fraction.
//   7. kFraction    everything else.
// The larger tail is one minus the smaller tail beyond x, kBound (1) where TailLogBound puts that
// tail below e^kNegligibleLog (value mode only), and with its term in double where the bound is
// below e^kCoarseTail.

Choice Choose(Count k, Count n, double p, double q, const Ask& ask) noexcept {
  const Count b = n - k + 1;
  if (k == n) {
    return {Method::kSingleTerm, {}};
  }
  if (ask.need.accurate || b <= kTermSumMaximum) {
    return {Method::kTermSum, {}};
  }
  const auto kk = static_cast<double>(k);
  const auto nn = static_cast<double>(n);
  const double up = nn * p;
  const double d = kk - up;
  // The ratio of the terms at k + 1 and k, below 1 here, which bounds every later one.
  const double fall = (nn - kk) * p / ((kk + 1.0) * q);
  // Within kUnderflowVariances of the mean the underflow bound cannot pass, and is not formed.
  if (!ask.need.logs && d * d >= kUnderflowVariances * up * q &&
      UnderflowsToZero(kk, nn, up, nn * q, d, fall)) {
    return {Method::kZero, {}};
  }
  const Count smaller = std::min(k, b);
  if (smaller < kLargeCount && fall <= kTermFall) {
    return {Method::kTermSum, {}};
  }
  const Dd excess = Excess(kk, nn + 1.0, p, q);
  constexpr int kLastRow = static_cast<int>(std::size(kSeriesVariances)) - 1;
  const int row = std::clamp(
      BinaryExponent(static_cast<double>(smaller)) - kSeriesVariancesFirstExponent, 0, kLastRow);
  if (smaller >= kSeriesMinimum && excess.hi * excess.hi < kSeriesVariances[row] * up * q) {
    return {Method::kSeries, excess};
  }
  return {Method::kFraction, excess};
}

namespace {

// Prob(Sn >= k) for 1 <= k <= n where k >= (n + 1) p exactly, so that it is at most about 1/2,
// by the method Choose gives. With a `slot` the binomial term is kept for a complement asked
// for beside it.
Tail SmallUpper(Count k, Count n, double p, double q, const Ask& ask,
                const TermSource& source = {}) {
  const Choice choice = Choose(k, n, p, q, ask);
  // The term in double where the tail needs no more, else in full: formed here, through the
  // slot, or moved from the term at k - 1.
  const auto term = [&](bool mayUnderflow) {
    if (ask.coarse) {
      return CoarseTerm(k, n, p, q, ask.need);
    }
    if (source.base != nullptr) {
      const Term before = SlotTerm(source.base, k - 1, [&] {
        return BinomialTerm(k - 1, n, p, q, source.baseNeed, mayUnderflow);
      });
      return NextTerm(before, k - 1, n, p, q);
    }
    return SlotTerm(source.slot, k,
                    [&] { return BinomialTerm(k, n, p, q, ask.need, mayUnderflow); });
  };
  switch (choice.method) {
    case Method::kSingleTerm:
      return {term(true), Method::kSingleTerm, 0};
    case Method::kZero:
      return {{}, Method::kZero, 0};
    case Method::kTermSum: {
      // Past UnderflowsToZero (all but the few terms up to n) an estimate of the term first
      // would not pay.
      const bool few = ask.need.accurate || n - k + 1 <= kTermSumMaximum;
      const Term first = term(few);
      if (IsZero(first)) {
        return {first, Method::kSingleTerm, 0};
      }
      // The terms from k on sum to at most twice the first (their ratios are at most 1/2): below
      // 2^kTermSumZeroLog2 by its estimate the tail rounds to 0.
      if (!few && !ask.need.logs && Log2Estimate(first) < kTermSumZeroLog2) {
        return {{}, Method::kZero, 0};
      }
      if (ask.need.accurate) {
        return AccurateTermSum(k, n, p, q, first);
      }
      if (n - k + 1 <= kTermSumMaximum) {
        return TermSum(k, n, p, q, first);
      }
      // The floor needs the term within a factor of 2 only.
      const double floor = RelativeOf(ask.absoluteLog2, Log2Estimate(first));
      return FallingSum(k, n, p, q, first, floor);
    }
    case Method::kSeries:
      // The series runs near the mean, where a tail is far above the subnormals.
      if (const auto tail =
              Series(k, n, choice.excess,
                     ask.absoluteLog2 >= -1022 ? Scaled(1.0, ask.absoluteLog2) : 0.0, ask.coarse)) {
        return *tail;
      }
      [[fallthrough]];
    default: {
      // Past UnderflowsToZero an estimate of the term first would not pay. (Formed after the
      // fraction, which does not need it in full relative precision, the tails took longer.)
      const Term pmf = term(false);
      if (IsZero(pmf)) {
        return {pmf, Method::kSingleTerm, 0};
      }
      return Fraction(k, n, p, q, pmf, choice.excess, ask.absoluteLog2, ask.need);
    }
  }
}

// An upper bound on log Prob(Sn >= k), k >= (n + 1) p, or 0 near the mean. Below
// log(2^-54 / e) one minus the tail rounds to 1 in double, as it would from any value of it
// within 1e-15, so the tail on the other side is 1 and costs nothing; below kCoarseTail the
// tail needs its binomial term in double only. Bounded with one logarithm: the terms fall from k
// on by ratios below r = (n - k) p / ((k + 1) q) < 1, so the tail is below the k-th term times
// 1 / (1 - r) <= 2^-e for 1 - r = 2^e f, 1 <= f < 2 (GeometricLog above), and that term is below
// sqrt(n / (2 pi k (n - k))) e^(1/12 - D1 - D2) by Stirling's bounds, with Loader's deviances
// D1 = D(k, n p) and D2 = D(n - k, n q) >= d^2 / (2 n q), d = k - n p (from log t >= (t - 1 / t) /
// 2 for t <= 1). Rounding in double moves the bound by far less than the margin of 1.
double TailLogBound(Count k, Count n, double pd, double qd) {
  const double up = static_cast<double>(n) * pd;
  const double down = static_cast<double>(n) * qd;
  const double d = static_cast<double>(k) - up;
  if (d * d < kBoundVariances * up * qd) {
    return 0.0;
  }
  const auto kk = static_cast<double>(k);
  // First with D1 >= d^2 / (k + n p), from log1p(y) >= 2y / (2 + y), and without the square-root
  // factor, whose division is left out where it is not needed: a bound that is already below
  // log(2^-54 / e) gives the callers' answer without the logarithm. With the factor the
  // complements of tails about six standard deviations above means of 60 to 140 take their term
  // in double: from 226 to 163 ns a tail on the random set's slowest cases.
  const double second = d * d / (2.0 * down);
  const double geometric = GeometricLog(k, n, pd, qd);
  const double cheap = 1.0 / 12 + geometric - (d * d / (kk + up) + second);
  if (cheap < kNegligibleLog) {
    return cheap;
  }
  const double spread = SpreadLog(k, n);
  if (cheap + spread < kNegligibleLog) {
    return cheap + spread;
  }
  // D1 itself, k log(k / (n p)) - d, in double, whose rounding (below 1e-4 for any n) is far
  // inside the margin: d^2 / (k + n p) falls short of it by 8 at ten standard deviations above
  // a mean of 100, and by the logarithm far above a small mean.
  const double first = kk * std::log(kk / up) - d;
  return 1.0 / 12 + geometric + spread - (first + second);
}

// The smaller tail beyond x, from k + 1, under a complement. In value mode one minus the tail
// only needs the tail to within 2^kComplementAbsoluteLog2, and is 1 where a bound puts the tail
// below e^kNegligibleLog; its term is the term at k moved one count, through the slot where the
// smaller tail at k is asked for beside it. A logarithm near 0, log1p(-t), needs the tail to its
// full relative precision, as the tail's value in double gives it: from its own term at k + 1,
// formed as the value tail there forms it (moving the term at k and taking its pair took twice as
// long, which the logarithms' pair does not save).
struct ComplementTail {
  Tail tail;
  bool bounded;
  bool coarse = false;  // the tail below e^kCoarseTail, whose double is enough
};

ComplementTail TailBeyond(Count k, Count n, double p, double q, const Need& need, TermSlot* slot) {
  const Count from = k + 1;
  Ask ask;
  ask.need.accurate = need.accurate;
  if (!need.logs && !need.accurate) {
    const double bound = TailLogBound(from, n, p, q);
    if (bound < kNegligibleLog) {
      return {{{}, Method::kBound, 0}, true};
    }
    ask.absoluteLog2 = kComplementAbsoluteLog2;
    ask.coarse = bound < kCoarseTail;
  }
  if (need.logs) {
    ask.absoluteLog2 = kSubnormalAbsoluteLog2;
    return {SmallUpper(from, n, p, q, ask), false};
  }
  const bool coarse = ask.coarse;
  TermSlot own;
  const TermSource source{nullptr, slot != nullptr ? slot : &own, need};
  return {SmallUpper(from, n, p, q, ask, source), false, coarse};
}

// The tail's value or logarithm as a double.
TailResult Finished(const Tail& tail, const Need& need) {
  if (need.logs) {
    return {LogValue(tail.value).hi, tail.method, tail.steps};
  }
  return {ToDouble(tail.value, need.accurate), tail.method, tail.steps};
}

TailResult Complemented(const ComplementTail& beyond, const Need& need) {
  const Tail& tail = beyond.tail;
  if (beyond.bounded) {
    return {need.logs ? -0.0 : 1.0, Method::kBound, 0};
  }
  if (need.logs) {
    return {std::log1p(-ToDouble(tail.value)), tail.method, tail.steps};
  }
  // Below e^kCoarseTail the tail needs 2^-42 of itself only, and below 2^-12 (by its estimate,
  // within a factor of 2) its double's rounding, at most 2^-66, is below 2^kComplementAbsoluteLog2
  // too: its double.
  if (beyond.coarse || Log2Estimate(tail.value) < -12.0) {
    return {1.0 - ToDouble(tail.value), tail.method, tail.steps};
  }
  const Dd t = ToPair(tail.value);
  return {Rounded(1.0 - t), tail.method, tail.steps};
}

// The smaller tail at k, from its own slot so that the pair shares the term with the complement.
// Whether the logarithm of Prob(Sn >= k), k >= (n + 1) p, is far enough below 0 for its term in
// double: log T <= 1/12 + G - D1 - d^2 / (2 n q) with D1 >= d^2 / (k + n p) (TailLogBound's
// bounds), G = log(1 / (1 - r)) bounding log(T / term) above. The term's exponent E (its
// logarithm less that of its square-root factor, which is negative too) lies within G of log T:
// below -kLogCoarseTail - 10 G it is at most 1.1 times as large, and CoarseTerm's error, about 3
// epsilon of E, stays below 3.3 of log T (the method's own error, a few epsilon of the tail, is
// below a fifth of one of its logarithm there).
bool LogsCoarseEnough(Count k, Count n, double p, double q) {
  const auto kk = static_cast<double>(k);
  const double up = static_cast<double>(n) * p;
  const double d = kk - up;
  if (d * d < kLogCoarseVariances * up * q) {
    return false;
  }
  const double geometric = GeometricLog(k, n, p, q);
  const double second = d * d / (2.0 * static_cast<double>(n) * q);
  const double edge = -kLogCoarseTail - 10.0 * geometric - 1.0 / 12 - geometric;
  if (-(d * d / (kk + up) + second) < edge) {
    return true;
  }
  // Far above a small mean d^2 / (k + n p) falls far short of D1 = k log(k / (n p)) - d, which
  // one logarithm gives (its rounding, below 1e-4, far inside the margin).
  return d > up && -(kk * std::log(kk / up) - d + second) < edge;
}

TailResult SmallerFinished(Count k, Count n, double p, double q, const Need& need, TermSlot* slot) {
  Ask ask;
  ask.need = need;
  ask.coarse = need.logs && LogsCoarseEnough(k, n, p, q);
  if (!need.logs && !need.accurate) {
    ask.absoluteLog2 = kSubnormalAbsoluteLog2;
  }
  return Finished(SmallUpper(k, n, p, q, ask, TermSource{slot, nullptr, {}}), need);
}

TailResult Whole(const Need& need) { return {need.logs ? 0.0 : 1.0, Method::kSingleTerm, 0}; }

}  // namespace

bool BelowHalfSubnormal(Count k, Count n, double p, double q) noexcept {
  if (k >= n) {
    return false;
  }
  const auto kk = static_cast<double>(k);
  const auto nn = static_cast<double>(n);
  const double up = nn * p;
  const double d = kk - up;
  const double fall = (nn - kk) * p / ((kk + 1.0) * q);
  return d * d >= kUnderflowVariances * up * q && UnderflowsToZero(kk, nn, up, nn * q, d, fall);
}

bool BelowNegligible(Count k, Count n, double p, double q) noexcept {
  return TailLogBound(k, n, p, q) < kNegligibleLog;
}

namespace {

// Prob(Sn <= x) = the failures' upper tail from n - x, and Prob(Sn >= x), on the side SideOf
// gives, with the slot where both are asked for.
TailResult Lower(double p, Count n, Count x, Side side, const Need& need, TermSlot* slot) {
  const double q = 1.0 - p;
  if (x == n) {
    return Whole(need);
  }
  // (1 - p)^n, the failures' one term at n.
  if (side == Side::kLowerSmaller || x == 0) {
    return SmallerFinished(n - x, n, q, p, need, slot);
  }
  // At the mode, below a mean of kTermSumMaximum, the value is the sum of its few terms from 0 to
  // x, as the smaller tail's few terms are: positive terms, a few ulps, without the tail beyond
  // and its fraction. Both tails are far from 0 and 1 there (about 1/4 to 0.95), so the sum's
  // rounding cannot pass 1; a logarithm keeps the complement, whose log1p it would swamp.
  if (side == Side::kNeither && !need.logs && !need.accurate && x + 1 <= kTermSumMaximum) {
    return SmallerFinished(n - x, n, q, p, need, nullptr);
  }
  // One minus Prob(Sn >= x + 1), which is then below about 1/2.
  return Complemented(TailBeyond(x, n, p, q, need, slot), need);
}

TailResult Upper(double p, Count n, Count x, Side side, const Need& need, TermSlot* slot) {
  const double q = 1.0 - p;
  if (x == 0) {
    return Whole(need);
  }
  if (side == Side::kUpperSmaller || x == n) {
    return SmallerFinished(x, n, p, q, need, slot);
  }
  if (side == Side::kNeither && !need.logs && !need.accurate && n - x + 1 <= kTermSumMaximum) {
    return SmallerFinished(x, n, p, q, need, nullptr);
  }
  // Prob(Sn <= x - 1) is the failures' upper tail from n - x + 1.
  return Complemented(TailBeyond(n - x, n, q, p, need, slot), need);
}

Need NeedOf(Output output, bool accurate) { return {output == Output::kLog, accurate}; }

}  // namespace

TailResult LowerTail(double p, Count n, Count x, Output output, bool accurate) noexcept {
  const Side side = x == n ? Side::kNeither : SideOf(p, 1.0 - p, n, x);
  return Lower(p, n, x, side, NeedOf(output, accurate), nullptr);
}

TailResult UpperTail(double p, Count n, Count x, Output output, bool accurate) noexcept {
  const Side side = x == 0 ? Side::kNeither : SideOf(p, 1.0 - p, n, x);
  return Upper(p, n, x, side, NeedOf(output, accurate), nullptr);
}

TailPair Tails(double p, Count n, Count x, Output output) noexcept {
  const Need need = NeedOf(output, false);
  // Where one side is the smaller tail its term at x serves the complement on the other side,
  // beyond x; near the mean both are complements, of tails on either side, with no term in
  // common.
  TermSlot slot;
  const Side side = SideOf(p, 1.0 - p, n, x);
  if (x == 0 || x == n || side == Side::kNeither) {
    return {Lower(p, n, x, side, need, nullptr), Upper(p, n, x, side, need, nullptr)};
  }
  if (side == Side::kUpperSmaller) {
    const TailResult smaller = Upper(p, n, x, side, need, &slot);
    return {Lower(p, n, x, side, need, &slot), smaller};
  }
  const TailResult smaller = Lower(p, n, x, side, need, &slot);
  return {smaller, Upper(p, n, x, side, need, &slot)};
}

TailResult Point(double p, Count n, Count x, Output output) noexcept {
  const Need need = NeedOf(output, false);
  // A logarithm's error is relative to itself: the term's exponent in double is enough.
  const double q = 1.0 - p;
  if (need.logs) {
    return {CoarseLogTerm(x, n, p, q), Method::kSingleTerm, 0};
  }
  return {PointValue(x, n, p, q), Method::kSingleTerm, 0};
}

TailResult UpperBy(Method method, double p, Count n, Count k) noexcept {
  const double q = 1.0 - p;
  const Need need;
  const Dd excess = Excess(static_cast<double>(k), static_cast<double>(n) + 1.0, p, q);
  if (method == Method::kSeries) {
    const auto tail = Series(k, n, excess, 0.0, false);
    if (!tail) {
      return {std::numeric_limits<double>::quiet_NaN(), Method::kSeries, 0};
    }
    return Finished(*tail, need);
  }
  const Term term = BinomialTerm(k, n, p, q, need, false);
  if (method == Method::kTermSum) {
    return Finished(n - k + 1 <= 64 ? TermSum(k, n, p, q, term) : FallingSum(k, n, p, q, term, 0.0),
                    need);
  }
  return Finished(Fraction(k, n, p, q, term, excess, kNoAbsoluteLog2, need), need);
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
