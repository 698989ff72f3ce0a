// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The correctly rounded quantities' wide evaluation, for the rare inputs where the pairs' error
// bound straddles a rounding boundary: the same quantities with Wide::Float of 256 bits, then of
// 1024, by the plainest methods that hold for every input (the term from log-gammas, the terms
// one by one where they fall fast, else the continued fraction), each with its error bound, and
// the same rounding test. The bound grows with n log n, the size of the log-gammas that cancel in
// the term: at n = 2^53 about 2^-170 of the value at 256 bits. What neither precision settles lies
// within about 2^-900 of a rounding boundary; a tail on the boundary itself, as 1 - p with p's
// last bit 2^-54 is for n = 1, is a tie, rounded to even.

#include "engine/internal.hpp"
#include "engine/wide_functions.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Pellmora::Wide {
namespace {

// The double nearest v, and whether every value within `error` of it (relative, in units of
// Float<L>::kEpsilon) rounds to it too; else the doubles the two ends of that range round to.
struct Rounding {
  double nearest;
  bool decided;
  double below = 0.0;
  double above = 0.0;
};

template <int L>
Rounding Decided(const Float<L>& v, double error) {
  if (std::isinf(error)) {
    // A fraction stopped at its cap: no value.
    const double none = std::numeric_limits<double>::quiet_NaN();
    return {none, false, none, none};
  }
  const double nearest = ToDouble<L>(v);
  if (!(error * Float<L>::kEpsilon < 0x1p-60)) {
    return {nearest, false, nearest, nearest};
  }
  const Float<L> margin = v * D<L>(error * Float<L>::kEpsilon);
  const double below = ToDouble<L>(v - margin);
  const double above = ToDouble<L>(v + margin);
  return {nearest, below == nearest && above == nearest, below, above};
}

// The rounding of e^log, the log's absolute error a relative one of the value (below 1 + 2 d for
// d < 2^-60), or of the log itself.
template <int L>
Rounding Output(const LogValue<L>& v, bool logs) {
  if (logs) {
    const double magnitude = std::fabs(Approximate<L>(v.log));
    return Decided<L>(v.log, magnitude == 0.0 ? 0.0 : 2.0 * v.error / magnitude + 1.0);
  }
  return Decided<L>(Exp<L>(v.log),
                    2.0 * v.error + (std::fabs(Approximate<L>(v.log)) + 1.0) * 0x1p24);
}

// log Prob(Sn >= k) on the given side: the term's log and the log of the ratio, whose absolute
// error is at most its relative one and Log's own 2^24 units.
template <int L>
LogValue<L> LogSmaller(std::int64_t k, std::int64_t n, const Probabilities<L>& side) {
  LogValue<L> term = LogTerm<L>(k, n, side);
  const Ratio<L> over = OverTerm<L>(k, n, side);
  term.log = term.log + Log<L>(over.value);
  term.error += over.error + 0x1p25;
  return term;
}

// A value and its relative error in units.
template <int L>
struct Bounded {
  Float<L> value;
  double error = 0.0;
};

// e^log: the log's absolute error d a relative one below 2 d, and Exp's own bound.
template <int L>
Bounded<L> ValueOf(const LogValue<L>& v) {
  return {Exp<L>(v.log), 2.0 * v.error + (std::fabs(Approximate<L>(v.log)) + 1.0) * 0x1p24};
}

// The failures' probabilities: p and q, and their logarithms, trade places.
template <int L>
Probabilities<L> Failures(const Probabilities<L>& pq) {
  return {pq.q, pq.p, pq.logQ, pq.logP};
}

// Whether Prob(Sn >= k) is the smaller tail on this side, k >= (n + 1) p, on the exact product.
template <int L>
bool AtOrAbove(std::int64_t k, std::int64_t n, const Probabilities<L>& side) {
  const Float<L> excess = I<L>(k) - I<L>(n + 1) * side.p;
  return excess.IsZero() || !excess.negative;
}

// 1 - t, or log(1 - t), rounded, for t with an absolute error `error` (the complement's own),
// and the subtraction's or LogOneMinus's 2^25 units.
template <int L>
Rounding DecidedComplement(const Float<L>& t, double error, bool logs) {
  const Float<L> value = logs ? LogOneMinus<L>(t) : D<L>(1.0) - t;
  const double magnitude = std::fabs(Approximate<L>(value));
  if (magnitude == 0.0) {
    return {logs ? -0.0 : 0.0, true};
  }
  return Decided<L>(value, error / magnitude + 0x1p25);
}

// The quantity at precision L: for the value, the tail itself (or one minus the smaller tail
// beyond x); for the logarithm, its own value.
template <int L>
Rounding Evaluate(Quantity quantity, double p, std::int64_t n, std::int64_t x, bool logs) {
  const Probabilities<L> pq = Split<L>(p);
  const Probabilities<L> qp = Failures<L>(pq);
  if (quantity == Quantity::kPoint) {
    return Output<L>(LogTerm<L>(x, n, pq), logs);
  }
  const bool upper = quantity == Quantity::kUpper;
  if (upper ? x == 0 : x == n) {
    return {logs ? 0.0 : 1.0, true};
  }
  const std::int64_t k = upper ? x : n - x;
  const Probabilities<L>& direct = upper ? pq : qp;
  if (upper ? (x == n || AtOrAbove<L>(x, n, pq)) : (x == 0 || AtOrAbove<L>(n - x, n, qp))) {
    return Output<L>(LogSmaller<L>(k, n, direct), logs);
  }
  const std::int64_t from = upper ? n - x + 1 : x + 1;
  const Probabilities<L>& beyond = upper ? qp : pq;
  // t within 2 d + Exp's bound of its magnitude (ValueOf); 1 - t and log(1 - t) move by at most
  // that times t / (1 - t).
  const Bounded<L> t = ValueOf<L>(LogSmaller<L>(from, n, beyond));
  const double tApproximate = Approximate<L>(t.value);
  return DecidedComplement<L>(
      t.value, t.error * tApproximate / (1.0 - tApproximate) * (1.0 + 0x1p-40), logs);
}

// Prob(a <= Sn <= b) for 0 < a <= b < n at precision L, as accurate_range.cpp forms it: the
// difference of the smaller tails beyond the range on its side of the mean, or one minus those on
// either side of it.
template <int L>
Rounding EvaluateRange(double p, std::int64_t n, std::int64_t a, std::int64_t b, bool logs) {
  const Probabilities<L> pq = Split<L>(p);
  const Probabilities<L> qp = Failures<L>(pq);
  const auto smaller = [n](std::int64_t k, const Probabilities<L>& side) {
    return k > n ? Bounded<L>{} : ValueOf<L>(LogSmaller<L>(k, n, side));
  };
  // v - w for v >= w, each with its relative error, and the difference's own 4 units.
  const auto difference = [](const Bounded<L>& v, const Bounded<L>& w) {
    const Float<L> d = v.value - w.value;
    const double magnitude = std::fabs(Approximate<L>(d));
    const double absolute =
        v.error * std::fabs(Approximate<L>(v.value)) + w.error * std::fabs(Approximate<L>(w.value));
    return Bounded<L>{d, magnitude == 0.0 ? 1e300 : absolute / magnitude + 4.0};
  };
  // The value, or its log: a relative error e of the value is an absolute one below 2 e of the log.
  const auto output = [logs](const Bounded<L>& v) {
    if (!logs) {
      return Decided<L>(v.value, v.error);
    }
    const Float<L> log = Log<L>(v.value);
    return Decided<L>(log, (2.0 * v.error + 0x1p25) / std::fabs(Approximate<L>(log)));
  };
  if (AtOrAbove<L>(a, n, pq)) {
    return output(difference(smaller(a, pq), smaller(b + 1, pq)));
  }
  if (AtOrAbove<L>(n - b, n, qp)) {
    return output(difference(smaller(n - b, qp), smaller(n - a + 1, qp)));
  }
  const Bounded<L> low = smaller(n - a + 1, qp);
  const Bounded<L> high = smaller(b + 1, pq);
  const Float<L> t = low.value + high.value;
  const double tApproximate = Approximate<L>(t);
  const double tError = (low.error * Approximate<L>(low.value) +
                         high.error * Approximate<L>(high.value) + 2.0 * tApproximate) /
                        (1.0 - tApproximate) * (1.0 + 0x1p-40);
  return DecidedComplement<L>(t, tError, logs);
}

// Prob(Sn <= x) - c at precision L: its sign, or 0 where the bound cannot tell.
template <int L>
int CompareLower(double p, std::int64_t n, std::int64_t x, double c) {
  const Probabilities<L> pq = Split<L>(p);
  const Probabilities<L> qp = Failures<L>(pq);
  Float<L> difference;
  double bound = 0.0;
  if (x == 0 || AtOrAbove<L>(n - x, n, qp)) {
    const Bounded<L> lower = ValueOf<L>(LogSmaller<L>(n - x, n, qp));
    difference = lower.value - D<L>(c);
    bound = (lower.error + 4.0) * std::fabs(Approximate<L>(lower.value)) * Float<L>::kEpsilon;
  } else {
    const Bounded<L> beyond = ValueOf<L>(LogSmaller<L>(x + 1, n, pq));
    difference = (D<L>(1.0) - beyond.value) - D<L>(c);
    bound = (beyond.error * std::fabs(Approximate<L>(beyond.value)) + 4.0) * Float<L>::kEpsilon;
  }
  const double magnitude = std::fabs(Approximate<L>(difference));
  if (difference.IsZero() || !(magnitude > bound)) {
    return 0;
  }
  return difference.negative ? -1 : 1;
}

// What neither precision settles: a tie, to even (see CorrectlyRounded below).
double TieToEven(const Rounding& r) {
  return (std::bit_cast<std::uint64_t>(r.below) & 1) == 0 ? r.below : r.above;
}

}  // namespace

double RangeCorrectlyRounded(double p, std::int64_t n, std::int64_t a, std::int64_t b,
                             bool logs) noexcept {
  const Rounding first = EvaluateRange<4>(p, n, a, b, logs);
  if (first.decided || std::isnan(first.below)) {
    return first.decided ? first.nearest : first.below;
  }
  const Rounding second = EvaluateRange<16>(p, n, a, b, logs);
  return second.decided ? second.nearest : TieToEven(second);
}

int CompareLowerTail(double p, std::int64_t n, std::int64_t x, double c) noexcept {
  const int first = CompareLower<4>(p, n, x, c);
  // Equal where 1024 bits cannot tell them apart: the tail is an integer over 2^(s n), as below.
  return first != 0 ? first : CompareLower<16>(p, n, x, c);
}

double CorrectlyRounded(Quantity quantity, double p, std::int64_t n, std::int64_t x,
                        bool logs) noexcept {
  const Rounding first = Evaluate<4>(quantity, p, n, x, logs);
  if (first.decided) {
    return first.nearest;
  }
  if (std::isnan(first.below)) {
    return first.below;
  }
  const Rounding second = Evaluate<16>(quantity, p, n, x, logs);
  if (second.decided) {
    return second.nearest;
  }
  // Within about 2^-900 of the midpoint between two doubles: on it, a tie, which goes to the even
  // one. For p an integer over 2^s the tail is an integer over 2^(s n), so that for s n below
  // about 850 nothing but the midpoint itself comes this close; beyond, the odds of a tail this
  // close to a midpoint without being one are about 2^-850 an input.
  return TieToEven(second);
}

}  // namespace Pellmora::Wide
