// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The choice between the large-n methods, and the two tails built from them: the smaller
// tail directly, the larger as one minus the smaller tail on the other side of x.

#include "engine/large_n.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {
namespace {

using namespace Threshold;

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

// The binomial term a tail formed at its k, kept for the tail on the other side of x, which
// starts at k + 1: its term is this one times (n - k) p / ((k + 1) q), a few products of pairs
// (within about 2^-100) where forming it again took 35 to 110 ns.
struct TermSlot {
  std::int32_t k = -1;
  Term term;
};

// Out of line: inlined, it took 0.8 % from the tails on their own, which keep no term (0.4 %
// as it is).
[[gnu::noinline]] Term NextTerm(const TermSlot& slot, std::int32_t n, double p, double q) {
  const Exact exact = ExactPair(p, q);
  const Dd ratio =
      exact.p * static_cast<double>(n - slot.k) / (exact.q * static_cast<double>(slot.k + 1));
  return {slot.term.value * ratio, slot.term.exponent};
}

// The term at k from the slot's term at k - 1 when it holds that one, else by `form`, and kept
// in the slot for the next tail.
template <class Form>
Term SharedTerm(TermSlot* slot, std::int32_t k, std::int32_t n, double p, double q,
                const Form& form) {
  if (slot == nullptr) {
    return form();
  }
  if (slot->k == k - 1) {
    return NextTerm(*slot, n, p, q);
  }
  slot->k = k;
  slot->term = form();
  return slot->term;
}

// Prob(Sn >= k), k >= (n + 1) p, as the sum of its terms from k on. The terms fall from k
// on, by ratios r_j = (n - j) p / ((j + 1) q) below 1 that shrink, so once a term is below
// 2^-66 of the sum the rest is below 2^-65 of it. At most n - k + 1 terms: the choice sums
// them only for kTermSumMaximum of them or, with `accurate`, for n <= kMaxDirectN.
// The accurate sum forms each term from the one before in pairs; the other takes the term at
// k times 1 + r_k (1 + r_(k+1) (1 + ...)), from the far end in double, whose positive steps
// keep its rounding to a few ulps.
Tail TermSum(std::int32_t k, std::int32_t n, double p, double q, bool accurate, bool coarse,
             TermSlot* slot) {
  Term first = SharedTerm(slot, k, n, p, q, [&] {
    return coarse ? CoarseTerm(k, n, p, q) : BinomialTerm(k, n, p, q, accurate);
  });
  if (first.value.hi == 0.0) {
    return {first, Method::kSingleTerm, 0};
  }
  if (!accurate) {
    const double ratio = p / q;
    double rest = 0.0;
    for (std::int32_t j = n - 1; j >= k; --j) {
      rest = ratio * static_cast<double>(n - j) / static_cast<double>(j + 1) * (1.0 + rest);
    }
    first.value = first.value + first.value * rest;
    return {first, Method::kTermSum, static_cast<std::uint32_t>(n - k + 1)};
  }
  const Exact exact = ExactPair(p, q);
  const Dd ratio = exact.p / exact.q;
  Dd term = first.value;
  Dd sum = term;
  std::int32_t j = k;
  for (; j < n; ++j) {
    term = term * ratio * static_cast<double>(n - j) / static_cast<double>(j + 1);
    sum = sum + term;
    if (term.hi <= 0x1p-66 * sum.hi) {
      ++j;
      break;
    }
  }
  return {{sum, first.exponent}, Method::kTermSum, static_cast<std::uint32_t>(j - k + 1)};
}

// log(1 / (1 - r)) bounded above, -e ln 2 for 1 - r = 2^e f, 1 <= f < 2: the terms from k on
// fall by ratios below r = (n - k) p / ((k + 1) q) < 1, so that the tail is at most its first
// term over 1 - r.
double GeometricLog(std::int32_t k, std::int32_t n, double p, double q) {
  const double r = static_cast<double>(n - k) * p / ((static_cast<double>(k) + 1.0) * q);
  return -std::numbers::ln2 * static_cast<double>(BinaryExponent(1.0 - r));
}

// log sqrt(n / (2 pi k (n - k))) bounded above by the binary exponent of what is under the root:
// the factor below 1 of a term k < n in Stirling's form, about -1.8 at k = 20 against a large n
// and -3.6 at 200, -9 at a mean of 10^7. At k = n the term is p^n, with no such factor.
double SpreadLog(std::int32_t k, std::int32_t n) {
  if (k == n) {
    return 0.0;
  }
  const double spread =
      static_cast<double>(n) / (kTwoPi.hi * static_cast<double>(k) * static_cast<double>(n - k));
  return 0.5 * std::numbers::ln2 * static_cast<double>(BinaryExponent(spread) + 1);
}

// Whether Prob(Sn >= k), k >= (n + 1) p, lies below 2^-1075, half the least subnormal, so that
// it rounds to 0: by the bound of TailLogBound (below) with the second deviance itself,
// D2 = (n - k) log1p(-d / (n q)) + d, in double, whose rounding (below 1e-9 up to n = 2^31) the
// limit's margin of 0.01 covers. The deviances are at most d^2 / (2 n p q) above the mean, so no
// tail within kUnderflowVariances of it can pass: there the logarithms are not taken.
bool UnderflowsToZero(std::int32_t k, std::int32_t n, double p, double q) {
  const double up = static_cast<double>(n) * p;
  const double down = static_cast<double>(n) * q;
  const double d = static_cast<double>(k) - up;
  if (d * d < kUnderflowVariances * up * q) {
    return false;
  }
  const auto kk = static_cast<double>(k);
  const auto rest = static_cast<double>(n - k);
  // The deviances lie between d^2 / (k + n p) + d^2 / (2 n q) and d^2 / (2 n p) + d^2 / (n - k
  // + n q) (from 2y / (2 + y) <= log1p(y) and the second-order bounds of (1 + y) log1p(y) - y,
  // for y above and below 0): where either settles the question the logarithms are not taken,
  // and the answer is theirs. Far past the edge the lower one passes even without the
  // square-root factor, whose division is then left out (4 ns of 40 at the edges, 0 and n).
  const double square = d * d;
  const double lower = square / (up + kk) + square / (2.0 * down);
  const double without = kUnderflowLog - 1.0 / 12 - GeometricLog(k, n, p, q);
  if (lower > -without) {
    return true;
  }
  const double limit = without - SpreadLog(k, n);
  if (lower > -limit) {
    return true;
  }
  const double second = square / (down + rest);
  if (square / (2.0 * up) + second <= -limit) {
    return false;
  }
  // Far above a tiny mean d^2 / (2 n p) is far above D1 = k log(k / (n p)) - d itself, whose
  // logarithm is below ln 2 (e + 1) for k / (n p) = 2^e f, 1 <= f < 2: without the two
  // logarithms the pair at p = 1.5663e-8, n = 33985, x = 1 went from 170 to 141 ns.
  if (kk * std::numbers::ln2 * static_cast<double>(BinaryExponent(kk / up) + 1) - d + second <=
      -limit) {
    return false;
  }
  const double deviances = kk * std::log1p(d / up) - d + (rest * std::log1p(-d / down) + d);
  return -deviances < limit;
}

// Prob(Sn >= k) for 1 <= k <= n where k >= (n + 1) p, so that it is at most about 1/2; the
// series and the fraction may stop once their error is below `absolute` (0: full precision),
// and with `coarse` the binomial term is formed in double. With a `slot` the term is shared
// with the tail on the other side of x.
Tail SmallUpper(std::int32_t k, std::int32_t n, double p, double q, bool accurate, double absolute,
                bool coarse = false, TermSlot* slot = nullptr) {
  const std::int32_t b = n - k + 1;
  if (accurate || b <= kTermSumMaximum) {
    return TermSum(k, n, p, q, accurate, coarse, slot);
  }
  if (UnderflowsToZero(k, n, p, q)) {
    return {{}, Method::kSingleTerm, 0};
  }
  const auto binomialTerm = [&] {
    // Past UnderflowsToZero the tail, and so the term, lies above about e^-745, where an
    // estimate of the term first would not pay (and Exp still gives a lower one as 0).
    return SharedTerm(slot, k, n, p, q, [&] {
      return coarse ? CoarseTerm(k, n, p, q) : BinomialTerm(k, n, p, q, false, false);
    });
  };
  const double ratio = p / q;
  // The ratio of the terms at k + 1 and k, which bounds every later one.
  const double fall = static_cast<double>(n - k) * ratio / static_cast<double>(k + 1);
  if (fall <= (std::min(k, b) < kLargeCount ? kTermFall : kLargeCountFall)) {
    // Far above a small mean the terms fall at least 1 / fall-fold each: the term times
    // 1 + t1 + t2 + ..., t_i = t_(i-1) (n - j) / (j + 1) p / q, whose part after the 1 is summed
    // in double. With fall <= 1/2 what is left after t_i is at most t_i, so the sum stops at a
    // term below 1e-17 of it, or below `absolute` in the tail: at most 58 terms (t_58 <= 2^-57 t_1
    // <= 1e-17 t_1). t_i carries at most 4 i roundings, which over terms falling twofold is at most
    // 8 ulps of their sum and 4 of the whole.
    Term pmf = binomialTerm();
    if (pmf.value.hi == 0.0) {
      return {pmf, Method::kSingleTerm, 0};
    }
    // A term that rounds to 0 in double leaves a rest below half of it, which rounds to 0 too.
    const double scaledPmf = ToDouble(pmf);
    const double floor = scaledPmf > 0.0 ? absolute / scaledPmf : 1.0;
    // Two terms a step, the second from the term before the pair by the product of the two
    // ratios, which halves the chain of products the loop waits on (about 4 % of such a tail);
    // the ratios past n - 1 are 0, and the test on the second, the smaller, ends the sum.
    double term = 1.0;
    double rest = 0.0;
    std::int32_t j = k;
    for (; j < n; j += 2) {
      const double first = ratio * static_cast<double>(n - j) / static_cast<double>(j + 1);
      const double second = ratio * static_cast<double>(n - j - 1) / static_cast<double>(j + 2);
      const double odd = term * first;
      term *= first * second;
      rest += odd + term;
      if (term <= 1e-17 * rest || term <= floor) {
        j += 1;
        break;
      }
    }
    pmf.value = pmf.value + pmf.value * rest;
    return {pmf, Method::kTermSum, static_cast<std::uint32_t>(std::min(j, n) - k + 1)};
  }
  const Dd excess = Excess(k, static_cast<double>(n) + 1.0, p, q);
  const double distance2 = excess.hi * excess.hi;
  const double variance = static_cast<double>(n) * p * q;
  const std::int32_t smaller = std::min(k, b);
  const int row = std::clamp(BinaryExponent(smaller) - kSeriesVariancesFirstExponent, 0, 6);
  const double reach = slot == nullptr ? 1.0 : kSharedSeriesReach;
  const bool series =
      smaller >= kSeriesMinimum && distance2 < reach * kSeriesVariances[row] * variance;
  if (series) {
    const Tail tail = Series(k, n, excess, absolute, coarse);
    if (tail.value.value.hi >= 0.0) {
      return tail;
    }
  }
  const Term pmf = binomialTerm();
  if (pmf.value.hi == 0.0) {
    return {pmf, Method::kSingleTerm, 0};
  }
  return Fraction(k, n, p, q, pmf, excess, absolute);
}

// Below this log of a tail one minus it rounds to 1: log(2^-54 / e).
constexpr double kNegligibleLog = -54.0 * std::numbers::ln2 - 1.0;

// An upper bound on log Prob(Sn >= k), k >= (n + 1) p, or 0 near the mean. Below
// log(2^-54 / e) one minus the tail rounds to 1 in double, as it would from any value of it
// within 1e-15, so the tail on the other side is 1 and costs nothing; below kCoarseTail the
// tail needs its binomial term in double only. Bounded with one logarithm: the terms fall from k on
// by ratios below r = (n - k) p / ((k + 1) q) < 1, so the tail is below the k-th term times 1 / (1
// - r) <= 2^-e for 1 - r = 2^e f, 1 <= f < 2 (GeometricLog above), and that term is below
// sqrt(n / (2 pi k (n - k))) e^(1/12 - D1 - D2) by Stirling's bounds, with Loader's deviances
// D1 = D(k, n p) and D2 = D(n - k, n q) >= d^2 / (2 n q), d = k - n p (from log t >= (t - 1 / t) /
// 2 for t <= 1). Rounding in double moves the bound by far less than the margin of 1.
double TailLogBound(std::int32_t k, std::int32_t n, double pd, double qd) {
  const double up = static_cast<double>(n) * pd;
  const double down = static_cast<double>(n) * qd;
  const double d = static_cast<double>(k) - up;
  // The deviances' bound is below d^2 / (2 n p q): nothing to bound, and no division, while
  // that is below the coarse tail's 13.8 (kBoundVariances / 2).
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

// The larger tail, one minus the smaller on the other side of x, which starts at k. One minus
// a tail t only needs t to within 2^-62 absolute to round as one minus the exact t would
// (unless it lies that close to a rounding boundary), not to 1e-17 of t: far out that saves
// most of the fraction's steps. The accurate tails take it in full, as a pair.
TailResult ComplementOfUpper(std::int32_t k, std::int32_t n, double p, double q, bool accurate,
                             TermSlot* slot = nullptr) {
  const double bound = accurate ? 0.0 : TailLogBound(k, n, p, q);
  if (bound < kNegligibleLog) {
    return {1.0, Method::kBound, 0};
  }
  const Tail tail =
      SmallUpper(k, n, p, q, accurate, accurate ? 0.0 : 0x1p-62, bound < kCoarseTail, slot);
  const Dd& t = tail.value.value;
  const int e = tail.value.exponent;
  const Dd scaled = e == 0 ? t : Dd(Scaled(t.hi, e), Scaled(t.lo, e));
  const double value = Rounded(1.0 - scaled);
  return {value, tail.method, tail.steps};
}

TailResult Finished(const Tail& tail) { return {ToDouble(tail.value), tail.method, tail.steps}; }

// Whether Prob(Sn <= x), the failures' upper tail from n - x, is the smaller tail, and whether
// Prob(Sn >= x) is: each tail is taken on the side that converges, itself where it is the
// smaller, else one minus the smaller tail beyond x. Near the mean neither is.
bool LowerIsSmaller(double p, std::int32_t n, std::int32_t x) {
  return static_cast<double>(x) + 1.0 <= (static_cast<double>(n) + 1.0) * p;
}

bool UpperIsSmaller(double p, std::int32_t n, std::int32_t x) {
  return static_cast<double>(x) >= (static_cast<double>(n) + 1.0) * p;
}

// The smaller tail Prob(Sn >= k), and one minus the tail beyond it from k + 1 on, which share
// the binomial term where both form one.
struct SidePair {
  TailResult smaller;
  TailResult complement;
};

SidePair SmallerAndComplement(std::int32_t k, std::int32_t n, double p, double q) {
  TermSlot slot;
  const TailResult smaller = Finished(SmallUpper(k, n, p, q, false, 0.0, false, &slot));
  return {smaller, ComplementOfUpper(k + 1, n, p, q, false, &slot)};
}

}  // namespace

TailResult LowerTail(double p, std::int32_t n, std::int32_t x, bool accurate) noexcept {
  const double q = 1.0 - p;
  if (x == 0) {
    return Finished(Tail{BinomialTerm(0, n, p, q, accurate), Method::kSingleTerm, 0});
  }
  if (LowerIsSmaller(p, n, x)) {
    return Finished(SmallUpper(n - x, n, q, p, accurate, 0.0));
  }
  // One minus Prob(Sn >= x + 1), which is then below about 1/2.
  return ComplementOfUpper(x + 1, n, p, q, accurate);
}

TailResult UpperTail(double p, std::int32_t n, std::int32_t x, bool accurate) noexcept {
  const double q = 1.0 - p;
  if (x == n) {
    return Finished(Tail{BinomialTerm(n, n, p, q, accurate), Method::kSingleTerm, 0});
  }
  if (UpperIsSmaller(p, n, x)) {
    return Finished(SmallUpper(x, n, p, q, accurate, 0.0));
  }
  // Prob(Sn <= x - 1) is the failures' upper tail from n - x + 1.
  return ComplementOfUpper(n - x + 1, n, q, p, accurate);
}

TailPair Tails(double p, std::int32_t n, std::int32_t x) noexcept {
  const double q = 1.0 - p;
  // The sides LowerTail and UpperTail choose: the smaller tail on one, one minus the tail
  // beyond x on the other, which starts one count further out; near the mean both are
  // complements, of tails on either side, with no term in common.
  if (UpperIsSmaller(p, n, x)) {
    const SidePair sides = SmallerAndComplement(x, n, p, q);
    return {sides.complement, sides.smaller};
  }
  if (LowerIsSmaller(p, n, x)) {
    const SidePair sides = SmallerAndComplement(n - x, n, q, p);
    return {sides.smaller, sides.complement};
  }
  return {LowerTail(p, n, x, false), UpperTail(p, n, x, false)};
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
