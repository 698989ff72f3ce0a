// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Prob(a <= Sn <= b) from the smaller tails in pairs of doubles (accurate.cpp's PreciseUpper,
// within about 2^-100 of each): the difference of the two tails beyond the range on its own side
// of the mean, or one minus the two tails outside it where it holds the mean. In pairs the
// difference keeps about 2^-100 of the larger tail, so that a short range far out, whose tails
// agree to many digits, still has 2^-70 of its own value (a range beside the mean is at least
// the least term there, about 1 / (2.5 sqrt(n p q)), of the tail), where the tails in doubles
// would leave none; the rounding test of the tails decides its double, and the wide evaluation
// where it cannot.

#include "engine/large_n.hpp"

#include <cmath>
#include <limits>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {
namespace {

constexpr double kU = 0x1p-104;

// A value m 2^e with 1 <= |m.hi| < 2 (or 0) and its relative error.
struct Part {
  Dd value;
  std::int64_t exponent = 0;
  double error = 0.0;
};

Part Normalised(Dd value, std::int64_t exponent, double error) {
  if (value.hi == 0.0) {
    return {};
  }
  const int shift = BinaryExponent(std::fabs(value.hi));
  return {{Scaled(value.hi, -shift), Scaled(value.lo, -shift)}, exponent + shift, error};
}

// Prob(Sn >= k) on the side p gives, k >= (n + 1) p exactly; 0 beyond n.
Part Smaller(Count k, Count n, double p, double q) {
  if (k > n) {
    return {};
  }
  const BoundedValue tail = PreciseUpper(k, n, p, q, false);
  return Normalised(tail.value, tail.exponent, tail.error);
}

// a + sign b for a >= b >= 0 (a sum takes them in either order): b scaled to a's exponent (exact
// while it stays normal, within 2^-1070 of a below), the pairs' sum within 2u of a, the parts'
// errors carried.
Part Combine(const Part& a, const Part& b, double sign) {
  if (sign > 0.0 && b.value.hi != 0.0 && (a.value.hi == 0.0 || b.exponent > a.exponent)) {
    return Combine(b, a, sign);
  }
  if (b.value.hi == 0.0) {
    return a;
  }
  if (a.value.hi == 0.0) {
    return b;
  }
  const std::int64_t shift = b.exponent - a.exponent;
  if (shift < -1000) {
    return {a.value, a.exponent, a.error + 0x1p-990};
  }
  const Dd scaled{Scaled(b.value.hi, shift), Scaled(b.value.lo, shift)};
  const Dd sum = a.value + scaled * sign;
  const double absolute = a.error * std::fabs(a.value.hi) + b.error * std::fabs(scaled.hi) +
                          2.0 * kU * std::fabs(a.value.hi) + 0x1p-1070;
  if (!(std::fabs(sum.hi) > 0.0)) {
    return {{}, 0, std::numeric_limits<double>::infinity()};
  }
  return Normalised(sum, a.exponent, absolute / std::fabs(sum.hi) * (1.0 + 0x1p-50));
}

// The rounding of a part or of its logarithm: log m within 8u of its magnitude (below ln 2) and
// 2^-109, e ln 2 within 2^-103 |e| (ln 2 as a pair, times e), the part's relative error as an
// absolute one of the log.
std::optional<double> Round(const Part& part, bool logs, bool force) {
  if (!logs) {
    return force ? Nearest(part.value, part.exponent)
                 : Decided(part.value, part.exponent, part.error);
  }
  const Dd log = LogPrecise(part.value) + kLn2 * static_cast<double>(part.exponent);
  const double error = part.error * (1.0 + part.error) + 6.0 * kU + 0x1p-109 +
                       0x1p-103 * std::fabs(static_cast<double>(part.exponent));
  return force ? Nearest(log, 0) : Decided(log, 0, error / std::fabs(log.hi));
}

}  // namespace

double PreciseRange(double p, Count n, Count a, Count b, bool logs, bool force) noexcept {
  const double q = 1.0 - p;
  std::optional<double> value;
  if (AtOrAboveMean(a, n, p, q)) {
    // Both ends above the mean: Prob(Sn >= a) - Prob(Sn >= b + 1).
    value = Round(Combine(Smaller(a, n, p, q), Smaller(b + 1, n, p, q), -1.0), logs, force);
  } else if (AtOrAboveMean(n - b, n, q, p)) {
    // Both below: Prob(Sn <= b) - Prob(Sn <= a - 1), as the failures' tails.
    value = Round(Combine(Smaller(n - b, n, q, p), Smaller(n - a + 1, n, q, p), -1.0), logs, force);
  } else {
    // The mean inside: one minus the tails on either side, each the smaller on its side.
    const Part outside = Combine(Smaller(n - a + 1, n, q, p), Smaller(b + 1, n, p, q), 1.0);
    const Dd t = outside.value.hi == 0.0 ? Dd{}
                                         : Dd{Scaled(outside.value.hi, outside.exponent),
                                              Scaled(outside.value.lo, outside.exponent)};
    const double tError = std::fabs(t.hi) * outside.error + 0x1p-1074;
    if (logs && outside.value.hi != 0.0 && outside.exponent < -900) {
      // log(1 - t) = -t within t of its magnitude.
      value = force ? Nearest(-outside.value, outside.exponent)
                    : Decided(-outside.value, outside.exponent, outside.error + 0x1p-900);
    } else if (logs) {
      const Dd log = LogOneMinusPrecise(t);
      const double error = tError / (1.0 - t.hi) + LogOneMinusError(t.hi, log.hi);
      value = log.hi == 0.0 ? std::optional<double>(-0.0)
                            : (force ? Nearest(log, 0) : Decided(log, 0, error / -log.hi));
    } else {
      const Dd range = 1.0 - t;
      value = force ? Nearest(range, 0) : Decided(range, 0, (tError + 2.0 * kU) / range.hi);
    }
  }
  return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

int PreciseCompareLower(double p, Count n, Count x, double c) noexcept {
  const double q = 1.0 - p;
  if (x == 0 || AtOrAboveMean(n - x, n, q, p)) {
    // Prob(Sn <= x) = m 2^e itself: by the exponents where they differ, else the difference.
    const Part lower = Smaller(n - x, n, q, p);
    if (lower.value.hi == 0.0) {
      return c > 0.0 ? -1 : 0;
    }
    // c = f 2^e with 1 <= f < 2, subnormals included.
    int cExponent = 0;
    const double f = 2.0 * std::frexp(c, &cExponent);
    --cExponent;
    if (lower.exponent < cExponent - 1) {
      return -1;
    }
    if (lower.exponent > cExponent + 1) {
      return 1;
    }
    const Dd difference = lower.value - Scaled(f, cExponent - lower.exponent);
    const double bound = (lower.error + 2.0 * kU) * std::fabs(lower.value.hi) + 0x1p-1000;
    if (std::fabs(difference.hi) > bound) {
      return difference.hi > 0.0 ? 1 : -1;
    }
    return 0;
  }
  // One minus the smaller tail beyond x.
  const Part beyond = Smaller(x + 1, n, p, q);
  const Dd t = beyond.value.hi == 0.0 ? Dd{}
                                      : Dd{Scaled(beyond.value.hi, beyond.exponent),
                                           Scaled(beyond.value.lo, beyond.exponent)};
  const Dd difference = (1.0 - t) - c;
  const double bound = std::fabs(t.hi) * beyond.error + 0x1p-1074 + 3.0 * kU;
  if (std::fabs(difference.hi) > bound) {
    return difference.hi > 0.0 ? 1 : -1;
  }
  return 0;
}

namespace {

// PreciseTails' evaluation, `quick` as PreciseUpper's; `retry` says where an unsettled rounding
// came from the quick evaluation's looser bound.
bool TailsFrom(double p, double q, Count n, Count x, Count k, bool above, bool below, bool quick,
               double& lower, double& upper, bool& retry) {
  const bool mirrored = below;
  // The term at x is the one at k on the smaller tail's side, or between the one at k - 1: where
  // the tail's method forms it, on the same logarithm, so that one exponential serves both.
  const bool between = !above && !below;
  const UpperParts parts = mirrored ? PreciseUpperParts(k, n, q, p, true, between, quick)
                                    : PreciseUpperParts(k, n, p, q, true, between, quick);
  retry = parts.quick;
  double tailError = parts.error;
  std::int64_t tailExponent = 0;
  Dd tailValue;
  Part point;
  if (parts.termFactor.hi != 0.0) {
    double termError = parts.termError;
    Dd termValue;
    PreciseValues(parts.tail.value, parts.termFactor, tailError, termError, tailExponent, tailValue,
                  termValue);
    point = Normalised(termValue, tailExponent, termError);
  } else {
    PreciseValue(parts.tail.value, tailError, tailExponent, tailValue);
    const BoundedTerm term = PreciseTerm(x, n, p, q);
    double termError = term.error;
    std::int64_t termExponent = 0;
    Dd termValue;
    PreciseValue(term.term, termError, termExponent, termValue);
    point = Normalised(termValue, termExponent, termError);
  }
  const Part tail = Normalised(tailValue, tailExponent, tailError);
  // The part under the complement: the smaller tail less the term, or the smaller tail itself
  // between; the other tail is the smaller one, or between the tail plus the term.
  const Part under = between ? tail : Combine(tail, point, -1.0);
  const Part direct = between ? Combine(tail, point, 1.0) : tail;
  const Dd t = under.value.hi == 0.0 ? Dd{}
                                     : Dd{Scaled(under.value.hi, under.exponent),
                                          Scaled(under.value.lo, under.exponent)};
  const Dd complement = 1.0 - t;
  const double complementError =
      (std::fabs(t.hi) * under.error + 0x1p-1074 + 2.0 * kU) / complement.hi;
  const std::optional<double> directValue = Decided(direct.value, direct.exponent, direct.error);
  const std::optional<double> complementValue = Decided(complement, 0, complementError);
  if (!directValue || !complementValue || !std::isfinite(under.error)) {
    return false;
  }
  // The direct value is Prob(Sn >= x) above and between, Prob(Sn <= x) below.
  (mirrored ? lower : upper) = *directValue;
  (mirrored ? upper : lower) = *complementValue;
  return true;
}

}  // namespace

bool PreciseTails(double p, Count n, Count x, double& lower, double& upper) noexcept {
  const double q = 1.0 - p;
  // One smaller tail and the term at x, which the two tails share: where x is at or above the
  // mean, Prob(Sn >= x) and one minus it less the term; at or below on the failures' side, the
  // same mirrored; between (within one of (n + 1) p), Prob(Sn >= x + 1), one minus it, and it
  // plus the term.
  const bool above = AtOrAboveMean(x, n, p, q);
  const bool below = !above && AtOrAboveMean(n - x, n, q, p);
  const Count k = above ? x : (below ? n - x : x + 1);
  // A smaller tail below 2^-54 leaves the single tails their bounds alone, cheaper than this.
  if (below ? BelowNegligible(k, n, q, p) : BelowNegligible(k, n, p, q)) {
    return false;
  }
  // The quick evaluation first, the full one where its looser bound left a rounding unsettled.
  bool retry = false;
  if (TailsFrom(p, q, n, x, k, above, below, true, lower, upper, retry)) {
    return true;
  }
  return retry && TailsFrom(p, q, n, x, k, above, below, false, lower, upper, retry);
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
