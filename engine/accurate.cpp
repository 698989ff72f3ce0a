// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The correctly rounded quantities' first evaluation and its rounding test: each quantity in
// pairs of doubles with a bound on its relative error (accurate_tails.cpp), then the double
// nearest it if every value within the bound rounds to that same double, else none, and the
// wider evaluation of wide_tails.cpp decides.

#include "engine/large_n.hpp"

#include <cmath>
#include <limits>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {
namespace {

using namespace Limit;
using namespace Knob;

constexpr double kU = 0x1p-104;

// Below 2^-900 a tail's complement's logarithm is minus the tail itself.
constexpr std::int64_t kTinyComplement = -900;

}  // namespace

// The double nearest v 2^e (ties to even), subnormals included: where v 2^e is normal the pair's
// high part scaled, as a normalised pair's high part is the nearest double to it; below, the
// pair scaled to units of 2^-1074 and rounded to an integer.
double Nearest(Dd v, std::int64_t e) noexcept {
  if (v.hi == 0.0) {
    return v.hi;
  }
  const std::int64_t top = BinaryExponent(std::fabs(v.hi)) + e;
  if (top >= -1022) {
    return Scaled(v.hi, e) + Scaled(v.lo, e) * 0.0;
  }
  if (top < -1080) {
    return 0.0 * v.hi;
  }
  const Dd units{Scaled(v.hi, e + 1074), Scaled(v.lo, e + 1074)};
  double whole = std::nearbyint(units.hi);
  const double rest = (units.hi - whole) + units.lo;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
    whole += 1.0;
  } else if (rest < -0.5 || (rest == -0.5 && std::fmod(whole, 2.0) != 0.0)) {
    whole -= 1.0;
  }
  return whole * 0x1p-1074;
}

// The rounding test: the double nearest v 2^e where v (1 - error) and v (1 + error) round to it
// too, so that the exact value, within the bound, does; else none. A bound on an exponent's
// absolute error d stands for the factor e^d, below 1 + d (1 + d) for d <= 1/2, whence the margin's
// second factor; it matters only where a value far below the least double has a loose bound.
std::optional<double> Decided(Dd v, std::int64_t e, double error) noexcept {
  if (!(error < 0.25) || !std::isfinite(v.hi)) {
    return std::nullopt;
  }
  const double margin = std::fabs(v.hi) * (error * (1.0 + error) * (1.0 + 0x1p-50));
  // Where v and the ends, within a factor of 2 of it, stay normal doubles once scaled, the nearest
  // double to each is its pair's high part scaled, exactly: the high parts decide.
  if (v.hi != 0.0) {
    const std::int64_t top = BinaryExponent(std::fabs(v.hi)) + e;
    if (top > -1021 && top < 1023) {
      if ((v + margin).hi != v.hi || (v - margin).hi != v.hi) {
        return std::nullopt;
      }
      return Scaled(v.hi, e);
    }
  }
  const double nearest = Nearest(v, e);
  if (Nearest(v + margin, e) != nearest || Nearest(v - margin, e) != nearest) {
    return std::nullopt;
  }
  return nearest;
}

Dd PreciseLog(const Term& term, double error, double& logError) noexcept {
  const Dd factorLog = LogPrecise(term.factor);
  const Dd shift = static_cast<double>(term.scale) * kLn2;
  const Dd log = term.log + (factorLog + shift);
  logError = error +
             12.0 * kU * (std::fabs(factorLog.hi) + std::fabs(shift.hi) + std::fabs(term.log.hi)) +
             0x1p-108;
  return log;
}

UpperParts PreciseUpperParts(Count k, Count n, double p, double q, bool withTerm, bool before,
                             bool quick) noexcept {
  Ask ask;
  ask.need.accurate = false;
  ask.need.logs = true;  // the methods' choice without early zeros: the value is formed in full
  const Choice choice = Choose(k, n, p, q, ask);
  UpperParts parts;
  if (choice.method == Method::kSeries) {
    if (const auto series = PreciseSeries(k, n, choice.excess, quick)) {
      parts.tail = series->bounded.tail;
      parts.error = series->bounded.error;
      parts.quick = series->quick;
      if (withTerm) {
        parts.termFactor = SeriesTermFactor(*series, k, n, p, q, before);
        parts.termError = series->bounded.logError + kSeriesTermFactorError;
      }
      return parts;
    }
  }
  const BoundedTerm term = PreciseTerm(k, n, p, q);
  parts.error = term.error;
  switch (choice.method) {
    case Method::kSingleTerm:
      parts.tail = {term.term, Method::kSingleTerm, 0};
      break;
    case Method::kTermSum: {
      const BoundedTail sum = PreciseTermSum(k, n, p, q, term.term);
      parts.tail = sum.tail;
      parts.error += sum.error;
      break;
    }
    default: {
      const BoundedTail fraction = PreciseFraction(k, n, p, q, term.term, choice.excess, quick);
      parts.tail = fraction.tail;
      parts.quick = quick;
      parts.error += fraction.error;
      break;
    }
  }
  if (withTerm && !before) {
    parts.termFactor = term.term.factor;
    parts.termError = term.error;
  }
  return parts;
}

BoundedValue PreciseUpper(Count k, Count n, double p, double q, bool logs, bool quick) noexcept {
  const UpperParts parts = PreciseUpperParts(k, n, p, q, false, false, quick);
  BoundedValue result;
  result.quick = parts.quick;
  if (logs) {
    result.log = PreciseLog(parts.tail.value, parts.error, result.logError);
    return result;
  }
  double valueError = parts.error;
  PreciseValue(parts.tail.value, valueError, result.exponent, result.value);
  result.error = valueError;
  return result;
}

namespace {

Approximation Known(double value) { return {{}, 0, 0.0, value}; }
Approximation Near(Dd value, std::int64_t exponent, double error, bool quick = false) {
  return {value, exponent, error, std::nullopt, quick};
}

}  // namespace

Approximation ApproximateTail(bool upper, double p, Count n, Count x, bool logs,
                              bool quick) noexcept {
  if (upper ? x == 0 : x == n) {
    return Known(logs ? 0.0 : 1.0);
  }
  const double q = 1.0 - p;
  // The side, as the fast tails take it: the smaller tail directly, else one minus the smaller
  // beyond x.
  const bool direct =
      upper ? (x == n || AtOrAboveMean(x, n, p, q)) : (x == 0 || AtOrAboveMean(n - x, n, q, p));
  const Count k = upper ? x : n - x;
  const double pk = upper ? p : q;
  const double qk = upper ? q : p;
  if (direct) {
    // Below half the least subnormal the tail rounds to 0.
    if (!logs && BelowHalfSubnormal(k, n, pk, qk)) {
      return Known(0.0);
    }
    const BoundedValue tail = PreciseUpper(k, n, pk, qk, logs, quick);
    if (logs) {
      return Near(tail.log, 0, tail.logError / std::fabs(tail.log.hi), tail.quick);
    }
    return Near(tail.value, tail.exponent, tail.error, tail.quick);
  }
  // One minus the smaller tail beyond x, from k + 1 on its side.
  const Count from = upper ? n - x + 1 : x + 1;
  const double pf = upper ? q : p;
  const double qf = upper ? p : q;
  // One minus a tail t <= 2^-54 rounds to 1 (a tie at 2^-54 to the even 1), and log(1 - t), -t
  // within t^2, to -0 where t < 2^-1075.
  if (logs ? BelowHalfSubnormal(from, n, pf, qf) : BelowNegligible(from, n, pf, qf)) {
    return Known(logs ? -0.0 : 1.0);
  }
  const BoundedValue beyond = PreciseUpper(from, n, pf, qf, false, quick);
  if (logs && beyond.value.hi != 0.0 &&
      BinaryExponent(std::fabs(beyond.value.hi)) + beyond.exponent < kTinyComplement) {
    // log(1 - t) = -t (1 + t / 2 + ...) to within t of its magnitude, and t, near or below the
    // least normal, is rounded in its own scale: no pair of doubles holds it there.
    return Near(-beyond.value, beyond.exponent, beyond.error + 0x1p-900, beyond.quick);
  }
  const Dd t = beyond.exponent == 0 ? beyond.value
                                    : Dd(Scaled(beyond.value.hi, beyond.exponent),
                                         Scaled(beyond.value.lo, beyond.exponent));
  const double tError = std::fabs(t.hi) * beyond.error + 0x1p-1074;
  if (logs) {
    const Dd log = LogOneMinusPrecise(t);
    // log(1 - t) moves by at most tError / (1 - t), besides LogOneMinusPrecise's own error.
    const double error = tError / (1.0 - t.hi) + LogOneMinusError(t.hi, log.hi);
    if (log.hi == 0.0) {
      return Known(-0.0);
    }
    return Near(log, 0, error / std::fabs(log.hi), beyond.quick);
  }
  const Dd value = 1.0 - t;
  return Near(value, 0, (tError + 2.0 * kU) / value.hi, beyond.quick);
}

Approximation ApproximatePoint(double p, Count n, Count x, bool logs) noexcept {
  const BoundedTerm term = PreciseTerm(x, n, p, 1.0 - p);
  if (logs) {
    double error = 0.0;
    const Dd log = PreciseLog(term.term, term.error, error);
    return Near(log, 0, error / std::fabs(log.hi));
  }
  double error = term.error;
  std::int64_t exponent = 0;
  Dd value;
  PreciseValue(term.term, error, exponent, value);
  return Near(value, exponent, error);
}

std::optional<double> Settle(const Approximation& a) noexcept {
  return a.known ? a.known : Decided(a.value, a.exponent, a.error);
}

// The quick evaluation first, and the full one where it took a looser bound that did not settle.
std::optional<double> PreciseTail(bool upper, double p, Count n, Count x, bool logs) noexcept {
  const Approximation quick = ApproximateTail(upper, p, n, x, logs, true);
  if (const std::optional<double> value = Settle(quick); value || !quick.quick) {
    return value;
  }
  return Settle(ApproximateTail(upper, p, n, x, logs));
}

std::optional<double> PrecisePoint(double p, Count n, Count x, bool logs) noexcept {
  return Settle(ApproximatePoint(p, n, x, logs));
}

double Precise(Quantity quantity, double p, Count n, Count x, bool logs) noexcept {
  const std::optional<double> value =
      quantity == Quantity::kPoint ? PrecisePoint(p, n, x, logs)
                                   : PreciseTail(quantity == Quantity::kUpper, p, n, x, logs);
  return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
