// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The parts of the large-n methods, one file each: the binomial term (binomial_term.cpp), the
// saddle-point series (saddle_series.cpp), the continued fraction (continued_fraction.cpp),
// the choice between them and the quantities built from them (large_n.cpp). For those files
// only; the thresholds they share are in large_n_limits.hpp.

#include "engine/double_double.hpp"
#include "engine/internal.hpp"
#include "engine/large_n_limits.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {

using Count = std::int64_t;

// e with t = 2^e f, 1 <= f < 2, for a positive normal t.
inline int BinaryExponent(double t) {
  return static_cast<int>((std::bit_cast<std::uint64_t>(t) >> 52) & 0x7ff) - 1023;
}

// v 2^e, rounded once as std::ldexp rounds it, by a multiplication where 2^e is a normal
// double: the library call was a tenth of the time of a fraction 38 standard deviations out.
inline double Scaled(double v, std::int64_t e) {
  const auto power = [](std::int64_t exponent) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
  };
  if (e >= -1022 && e <= 1023) {
    return v * power(e);
  }
  // Below the normal doubles in two steps, the first exact for the factors here (2^-60 to
  // 2^60), the second rounding once into the subnormals, without the library's ldexp.
  if (e < -1022 && e >= -1622) {
    return v * power(e + 600) * 0x1p-600;
  }
  if (e < 0) {
    return v * 0x1p-1022 * 0x1p-1022;
  }
  return v * 0x1p+1023 * 0x1p+1023;
}

// How much of a quantity is asked for. The value as a double rounds to 0 below half the least
// subnormal, which lets the methods stop early far out; its logarithm is finite however far
// below the least double the value lies, and is always formed in full. `accurate` sums the
// terms in pairs of doubles to their end (the accurate tails up to kMaxDirectN).
struct Need {
  bool logs = false;
  bool accurate = false;
};

// A binomial term, or a product of one: e^log factor 2^scale. The logarithm keeps a term far
// below the least double, whose value is formed once, when it is turned into a double, and
// whose logarithm needs no exponential at all; factor stays in the double range, and scale
// is the binary shift of a factor formed higher to keep its low parts among the normal
// doubles. A factor of 0 is a term that rounds to 0 in double.
struct Term {
  Dd log;
  Dd factor;
  int scale = 0;
};

inline bool IsZero(const Term& term) { return term.factor.hi == 0.0; }

// e^x as a pair and a binary exponent, value 2^exponent: to the double exponential's half ulp
// (the leading double's exp, times 1 + the low part), or to about 2^-100 relative with
// `accurate`. x at most about 710.
struct Power {
  Dd value;
  std::int64_t exponent = 0;
};
Power Exp(Dd x, bool accurate) noexcept;

// e^x for -708 < x < 709 in double, within about 0.51 ulp (binomial_term.cpp).
double ExpDouble(double x) noexcept;

// A term's value rounded to double, once (0 below half the least subnormal).
double ToDouble(const Term& term, bool accurate = false) noexcept;
// The same as a pair, for a tail under a complement, which needs it to 2^-62 absolute only.
Dd ToPair(const Term& term) noexcept;
// log(term) to about 2^-90 of its magnitude plus 2^-100, or -infinity for a zero factor.
Dd LogValue(const Term& term) noexcept;
// log2 of the term bounded within 2 of its value, for stopping rules and early zeros.
double Log2Estimate(const Term& term) noexcept;

// log(u) for u > 0 to about 2^-66 relative (binomial_term.cpp).
Dd Log(Dd u) noexcept;
// log(1 - t) for 0 <= t < 1 to about 2^-66 of its magnitude, without cancellation for small t.
Dd LogOneMinus(Dd t) noexcept;

// Prob(Sn = k) for 0 <= k <= n and 0 < p < 1, q = 1 - p, the smaller of p and q exact. In value
// mode an estimate of its exponent far out gives 0 early where the term underflows, unless
// `mayUnderflow` is false (a term whose tail a bound has kept above the least double).
Term BinomialTerm(Count k, Count n, double p, double q, const Need& need,
                  bool mayUnderflow = true) noexcept;

// Prob(Sn = k) as a double, within kTailAccuracy: BinomialTerm's value without a Term between,
// 0 early where an estimate of its deviances beyond kEstimateVariances puts it below 2^-1075,
// and near the mean with its exponent in double, which within kPointDoubleVariances keeps its
// digits there.
double PointValue(Count k, Count n, double p, double q) noexcept;

// n (n - 1) ... (n - k + 1) p^k / k! for 1 <= k < kSmallCount, the small counts' factor of
// their term (binomial_term.cpp), within about k 2^-106, formed 2^512 higher below a mean of 1.
Term FallingProduct(Count k, Count n, double p, double q) noexcept;

// The same term with its exponent in double only, within about 3e-16 |log Prob(Sn = k)|
// relative: for a tail under a complement that a bound puts below kCoarseTail, and for the
// logarithms, whose error is relative to their own magnitude, which need no more.
Term CoarseTerm(Count k, Count n, double p, double q, const Need& need) noexcept;

// log Prob(Sn = k) for 0 <= k <= n in double, within about 3 epsilon of its own magnitude:
// Loader's form as CoarseTerm, with the square-root factor's logarithm taken at once; every part
// but the small Stirling errors has one sign, so none cancels. A tiny p as BinomialTerm.
double CoarseLogTerm(Count k, Count n, double p, double q) noexcept;

// Loader's deviance x log(x / m) + m - x in double, given e = x - m, by its series near m so
// that its rounding stays a few ulps of its value; beyond kDevianceSeries by x log(x / m) - e,
// which loses up to about 12 epsilon to their cancellation: for the series' z^2 under a
// complement, which needs 2^-42 (CoarseTerm's exponent takes the product's exact form).
double CoarseDeviance(double x, double m, double e) noexcept;

// count - trials p without rounding the product, where the smaller of p and q is exact: the
// sign of the result is the sign of the exact difference.
Dd Excess(double count, double trials, double p, double q) noexcept;

// D(a, up, e) + D(b, down, -e), Loader's two deviances, with e = a - up = down - b; to about
// 2^-70 absolute with `accurate`, else to about 1e-17.
Dd SaddleExponent(double a, double b, Dd up, Dd down, Dd e, bool accurate) noexcept;

// Stirling's error log(m!) - log(sqrt(2 pi) m^(m + 1/2) e^-m).
Dd StirlingError(std::int64_t m) noexcept;
// The same in double, within an ulp of it: below 7e-18 absolute, where a tail's exponent
// needs 1e-17 only.
double StirlingErrorDouble(std::int64_t m) noexcept;
// S(n) - S(k) - S(r) in double, the same to within 2e-18.
double StirlingErrors(std::int64_t n, std::int64_t k, std::int64_t r) noexcept;

// What a smaller tail is asked for, beyond the term's Need: the binary exponent of the error it
// may have in absolute terms (kNoAbsoluteLog2: full relative precision), and whether its term in
// double is enough.
struct Ask {
  Need need;
  int absoluteLog2 = Limit::kNoAbsoluteLog2;
  bool coarse = false;
};

// 2^absoluteLog2 over a value below 2^(log2Magnitude + 2), the relative error that absolute error
// allows, or 0 where it is below 2^-1000 or none is asked: formed without subnormal operands,
// whose arithmetic took ten times as long.
inline double RelativeOf(int absoluteLog2, double log2Magnitude) {
  const int e = absoluteLog2 - static_cast<int>(log2Magnitude) - 2;
  return absoluteLog2 == Limit::kNoAbsoluteLog2 || e < -1000 ? 0.0 : Scaled(1.0, e);
}

struct Choice {
  Method method;
  Dd excess;  // k - (n + 1) p, for the series and the fraction
};

// Whether Prob(Sn >= k) is the smaller side, k >= (n + 1) p, decided on the exact product.
bool AtOrAboveMean(Count k, Count n, double p, double q) noexcept;

// The method for the smaller tail Prob(Sn >= k) (large_n.cpp, where the whole choice is set out).
Choice Choose(Count k, Count n, double p, double q, const Ask& ask) noexcept;

// A smaller tail, I_p(k, n - k + 1) or the failures' one, before its final rounding.
struct Tail {
  Term value;
  Method method;
  std::uint32_t steps;
};

// erfc(z) e^(z^2) for 0 <= z < 8, from the polynomials of erfcx_table.hpp by Estrin's scheme:
// at most 1.8 ulps off over 4,000 points against 40-digit values (the fits are within
// 7.3e-18, the rest is the evaluation's rounding). With the exponential the series forms
// anyway it replaces the library's erfc, which took 2.3 % of the random set's time.
double ScaledErfc(double z) noexcept;

// Prob(Sn >= k) for k >= (n + 1) p exactly (the choice guarantees it, so the saddle point's
// eta is not negative), within kSeriesVariances of the mean and with k, n - k + 1 >=
// kSeriesMinimum; error below `absolute` or 1e-17 relative. With `coarse` (a tail under a
// complement bounded below kCoarseTail) its exponent is formed in double, as CoarseTerm's.
// None where it ran out of rows before it settled.
std::optional<Tail> Series(Count k, Count n, Dd excess, double absolute, bool coarse) noexcept;

// Prob(Sn >= k) for k >= (n + 1) p exactly by the continued fraction, from the term at k, within
// 2^absoluteLog2 or epsilon relative.
Tail Fraction(Count k, Count n, double p, double q, const Term& pmf, Dd excess, int absoluteLog2,
              const Need& need) noexcept;

// Whether Prob(Sn >= k), k >= (n + 1) p exactly, lies below 2^-1075 by UnderflowsToZero's bound
// (kZero), or below 2^-54 / e by TailLogBound's (kBound): bounds of Stirling's and Bernstein's
// inequalities with margins for their rounding in double, so that the correctly rounded tail is
// 0, or 1 as a complement, without its terms.
bool BelowHalfSubnormal(Count k, Count n, double p, double q) noexcept;
bool BelowNegligible(Count k, Count n, double p, double q) noexcept;

// The correctly rounded quantities from accurate.cpp: the double nearest the exact value, or none
// where the pairs' error bound cannot settle it.
std::optional<double> PreciseTail(bool upper, double p, Count n, Count x, bool logs) noexcept;
std::optional<double> PrecisePoint(double p, Count n, Count x, bool logs) noexcept;
// A smaller tail Prob(Sn >= k), k >= (n + 1) p exactly, in pairs: the value v 2^exponent and its
// relative error, or with `logs` its logarithm and that one's absolute error.
// With `quick` the series takes its quick evaluation (PreciseSeries), a looser bound that settles
// nearly every rounding at less cost; `quick` in the result says that it
// did, so that an unsettled rounding is worth the full evaluation.
struct BoundedValue {
  Dd value;
  std::int64_t exponent = 0;
  double error = 0.0;
  Dd log;
  double logError = 0.0;
  bool quick = false;
};
BoundedValue PreciseUpper(Count k, Count n, double p, double q, bool logs,
                          bool quick = false) noexcept;
// The same before its exponential, and with `withTerm` the term at k for n (at k - 1 with
// `before`) beside it where the method forms it anyway: on the tail's logarithm and scale, with
// its own factor and relative error; the factor 0 where none is shared.
struct UpperParts {
  Tail tail{};
  double error = 0.0;
  Dd termFactor;
  double termError = 0.0;
  bool quick = false;
};
UpperParts PreciseUpperParts(Count k, Count n, double p, double q, bool withTerm, bool before,
                             bool quick) noexcept;
// The double nearest v 2^e, ties to even, subnormals included.
double Nearest(Dd v, std::int64_t e) noexcept;
// The rounding test: the double nearest v 2^e where every value within `error` of it (relative)
// rounds to that one too; else none.
std::optional<double> Decided(Dd v, std::int64_t e, double error) noexcept;
// Prob(a <= Sn <= b), or its logarithm, for 0 < p < 1 and 0 < a <= b < n (accurate_range.cpp):
// as Precise, NaN where the pairs cannot decide; with `force` the double nearest the pairs' value
// all the same.
double PreciseRange(double p, Count n, Count a, Count b, bool logs, bool force) noexcept;
// The sign of Prob(Sn <= x) - c for 0 < p < 1, 0 <= x < n and a double c in [0, 1]; 0 where the
// pairs' bound cannot tell.
int PreciseCompareLower(double p, Count n, Count x, double c) noexcept;
// Both correctly rounded tails at x for 0 < p < 1 and 0 < x < n from one smaller tail and the term
// at x; false where either rounding is not settled.
bool PreciseTails(double p, Count n, Count x, double& lower, double& upper) noexcept;
// log of e^log factor 2^scale, and its absolute error given the term's relative `error`: that
// error, LogPrecise's 8u |log factor| + 2^-109, and 2u of the parts' magnitudes for each of the
// two sums, in all within 12u of the parts and 2^-108: a factor formed 2^512 higher against a
// scale of -512 has a logarithm far larger than the whole, whose own magnitude bounds nothing.
Dd PreciseLog(const Term& term, double error, double& logError) noexcept;
// A quantity before its rounding: value 2^exponent within `error` of it (relative), or, where no
// rounding is needed (0, 1, a logarithm nearer 0 than the least double), the result itself. The
// tails and the point probability as PreciseTail and PrecisePoint form them, for the rounding
// test (Settle) and for the search for inputs near a rounding boundary.
struct Approximation {
  Dd value;
  std::int64_t exponent = 0;
  double error = 0.0;
  std::optional<double> known;
  bool quick = false;  // as BoundedValue's
};
Approximation ApproximateTail(bool upper, double p, Count n, Count x, bool logs,
                              bool quick = false) noexcept;
Approximation ApproximatePoint(double p, Count n, Count x, bool logs) noexcept;
std::optional<double> Settle(const Approximation& approximation) noexcept;
// Either, NaN for none: the entry point the dispatch takes.
double Precise(Quantity quantity, double p, Count n, Count x, bool logs) noexcept;

// The correctly rounded path's first evaluation (accurate_tails.cpp): each quantity in pairs with
// a bound on its relative error.
struct BoundedTerm {
  Term term;
  double error;  // relative
  double log;    // about the term's natural logarithm, for the bounds of the logarithms
};
struct BoundedTail {
  Tail tail;
  double error;           // relative, beside the term's
  double logError = 0.0;  // the series': the share of `error` from the term's logarithm
};
Dd LogPrecise(Dd u) noexcept;
Dd LogOneMinusPrecise(Dd t) noexcept;
// The bound of LogOneMinusPrecise(t), absolute, given its result.
inline double LogOneMinusError(double t, double log) noexcept {
  return t < 0x1p-12 ? 10.0 * 0x1p-104 * std::fabs(log)
                     : 8.0 * 0x1p-104 * std::fabs(log) + 0x1p-105;
}
Power ExpPrecise(Dd x) noexcept;
// 2^(i / 128) for i = 0 ... 127 as a pair (binomial_term.cpp's table).
Dd ExpTableEntry(int i) noexcept;
BoundedTerm PreciseTerm(Count k, Count n, double p, double q) noexcept;
// The term's value as a pair `value` times 2^binaryExponent, its error added to `error`.
double PreciseValue(const Term& term, double& error, std::int64_t& binaryExponent, Dd& value);
// The same for two factors on one logarithm and scale: `other` is otherFactor's value, on the
// same binary exponent, its error added to `otherError`.
void PreciseValues(const Term& term, Dd otherFactor, double& error, double& otherError,
                   std::int64_t& binaryExponent, Dd& value, Dd& other);
// With `quick` a looser bound at less cost: erfcx with fewer terms in pairs and, where the rows
// after the first are small, all of them in double; the result's `quick` says so (see
// BoundedValue).
struct SeriesResult {
  BoundedTail bounded;
  bool quick = false;
  Dd root;  // sqrt(k (n - k + 1)), for SeriesTermFactor
  Dd h;     // -sqrt(2 / (n + 1))
};
std::optional<SeriesResult> PreciseSeries(Count k, Count n, Dd excess, bool quick = false) noexcept;
// The factor that turns the series' e^(d - z^2) into the term at k for n, or at k - 1 with
// `before`; within kSeriesTermFactorError of it.
Dd SeriesTermFactor(const SeriesResult& series, Count k, Count n, double p, double q,
                    bool before) noexcept;
inline constexpr double kSeriesTermFactorError = 16.0 * 0x1p-104;
// With `quick` the steps go over to double from 2^-16 of the sum on, a looser bound at less cost.
BoundedTail PreciseFraction(Count k, Count n, double p, double q, const Term& pmf, Dd excess,
                            bool quick = false) noexcept;
BoundedTail PreciseTermSum(Count k, Count n, double p, double q, const Term& first) noexcept;

// The large-n quantities behind LargeN's functions in internal.hpp (large_n.cpp), which pick
// this copy or the other, with the same signatures.
TailResult LowerTail(double p, Count n, Count x, Output output, bool accurate) noexcept;
TailResult UpperTail(double p, Count n, Count x, Output output, bool accurate) noexcept;
TailPair Tails(double p, Count n, Count x, Output output) noexcept;
TailResult Point(double p, Count n, Count x, Output output) noexcept;
TailResult UpperBy(Method method, double p, Count n, Count k) noexcept;
double TermBy(bool fallingProduct, double p, Count n, Count k) noexcept;

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
