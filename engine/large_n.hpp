// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The parts of the large-n tails, one file each: the binomial term (binomial_term.cpp), the
// saddle-point series (saddle_series.cpp), the continued fraction (continued_fraction.cpp)
// and the choice between them (large_n.cpp). For those files only.

#include "engine/double_double.hpp"
#include "engine/internal.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {

// Where the methods meet, all in one place. The times are per tail, measured with
// bench/engine_bench.cpp on an Intel Xeon, and the series' reach on an AMD EPYC; the term
// counts from the methods' own step counts over the benchmark grid and the reference sweep.
namespace Threshold {

// The saddle-point series needs both parameters of the beta function, k and n - k + 1, at
// least this large: below 40 it took up to 41 terms, where the fraction settles in at most
// about 30 steps.
inline constexpr std::int32_t kSeriesMinimum = 40;
// The series runs within a number of variances of the mean (squared distance) that grows
// with the smaller parameter, looked up by its binary exponent e from 2^5: beyond it the
// fraction, with its binomial term, was the cheaper. Measured per tail, the series against the
// term and the fraction, for means of 40 to 2500 at n = 20000, 3e6 and 1.5e9, 0.5 to 8
// standard deviations out: the two met at about 3.25 standard deviations for a smaller
// parameter of 50, 4.5 at 100, 5.5 at 200, 6.3 at 400, 7 at 700, 7.5 at 1000 and beyond 8 from
// 1500, which the table's 10.05 (e + 1/2) - 45 follows; from 2^11 on eight standard
// deviations, beyond which the fraction was the cheaper at every n (at 8.5, 9.5 and 11
// standard deviations: 100 to 135 ns a tail, the series 105 to 360 ns). The series never runs
// out of rows within these: with the smaller parameter at 40 to 48 it did so from 7.1
// standard deviations on, and took all 41 at 7.0.
inline constexpr double kSeriesVariances[7] = {10.3, 20.3, 30.4, 40.4, 50.5, 60.5, 64.0};
inline constexpr int kSeriesVariancesFirstExponent = 5;
// Where the two tails of a pair share their binomial term, the fraction's side pays half of
// it, and the series runs within this share of the table's variances: on the random set, as
// pairs, 0.5 took 6 % off the small means and 2.8 % off the whole; 0.7 took 1.8 % off the whole
// and 0.3 0.3 % more, with cases near p = 1/2 and n = 10^9 up to 1.3 times slower.
inline constexpr double kSharedSeriesReach = 0.5;
// A tail with at most this many terms (k = n - 23 ... n) is summed term by term: below the
// fraction's cost at its few steps, and within 24 steps of double-double products.
inline constexpr std::int32_t kTermSumMaximum = 24;
// Far out from a small mean, where each term is at most half the one before, the terms one
// by one in double: at most 58 reach 1e-17, a few ns each after the binomial term, where the
// series took 16 to 41 terms and the fraction 10 to 20 steps. Measured per tail: 114 ns at
// p = 0.002476, n = 16561, x = 80 (the series beside it, just above 1/2: 279 ns), 213 ns at
// p = 0.01, n = 1030, x = 20 (the fraction before: about 295 ns).
inline constexpr double kTermFall = 0.5;
// With both k and n - k + 1 from this count on, the ratios hardly shrink over the sum, which
// then takes about log(1e-17) / log(fall) terms, 56 at a fall of 1/2, where the fraction far
// out needs 6 or 7 steps: there the terms one by one only up to kLargeCountFall (32 terms). At
// p = 0.9453, n = 31871, x = 28564 (k = 3307) the pair went from 214 to 184 ns; 0.4 for every
// count took small means, whose ratios do shrink, 15 to 20 % slower in places.
inline constexpr std::int32_t kLargeCount = 1024;
inline constexpr double kLargeCountFall = 0.3;
// Counts below this, about a mean n p at most kSmallCountMean, have their term as the
// falling product n (n - 1) ... (n - k + 1) / k! p^k q^(n - k): cheaper there than Loader's
// form (measured at means of 2 to 60 and n = 10^6: 38 ns at k = 10 and 47 at 19, Loader's 56 to
// 64 from 20 on, where the product took 54 at k = 20 and 66 at 30).
inline constexpr std::int32_t kSmallCount = 20;
inline constexpr double kSmallCountMean = 64.0;
// Below a mean of 1 the falling product serves counts up to this too: there Loader's form
// takes its logarithm of a large k / (n p) and scales its exponential (126 to 134 ns at k = 20
// to 50; the product 52 to 89 ns).
inline constexpr std::int32_t kTinyMeanCount = 64;
// Below this p the term is n p at k = 1 and 0 beyond: the pairs of the deviances, near the
// least double there, would lose their low parts.
inline constexpr double kTinyP = 0x1p-900;
// A deviance below this, about d^2 / (x + m), is formed in double where the tails need no
// more than about 1e-16 absolute in their exponents: its rounding is a few ulps of 2^-4, below
// 3e-17, which moves the term by far less than the tails' 1.5e-15. Far out with the
// other parameter large (a small mean against a large n) that deviance is below it: on the
// benchmark's random set this took the cases slower than R's pair from 481 to 350 at 2^-6, and
// 2^-4 took the term 6 standard deviations above a mean of 135 at n = 64489 from 123 to 105 ns.
inline constexpr double kDoubleDeviance = 0x1p-4;
// Beyond this many variances from the mean a double estimate of the term's exponent comes
// first, to skip the work for a term that underflows.
inline constexpr double kEstimateVariances = 1000.0;
// A term whose natural logarithm is below this is 0: even 2^32 times it (the largest factor
// any method puts on it) rounds to 0 in double. The estimate that decides it carries a
// margin of 10 for its rounding and for the terms it leaves out.
inline constexpr double kZeroExponent = -800.0;
inline constexpr double kZeroEstimate = -810.0;
// A tail whose bound (large_n.cpp, UnderflowsToZero) puts it below e^kUnderflowLog, under
// 2^-1075 = e^-745.13 with a margin of 0.01 for the bound's rounding, is 0 without its term:
// 140 to 150 ns a tail saved just past the underflow edge (38 to 40 standard deviations). The
// bound can only pass beyond 2 * 734 variances from the mean, where it is tried: the deviances
// must pass 745.14, less the term's square-root factor (at most 10.97 in log, at n = 2^31) and
// plus the bound's geometric factor (at least ln 2). With that factor (large_n.cpp, SpreadLog)
// the upper tail at p = 0.2719, n = 58540719, x = 16048237, 38.6 standard deviations out, is 0
// in 11 ns instead of 192 after its term.
inline constexpr double kUnderflowLog = -745.14;
inline constexpr double kUnderflowVariances = 1468.0;
// Below e^-650 a term is formed 2^256 higher and scaled once at the end: the low parts of its
// pairs, 2^-53 of it and less, would otherwise fall among the subnormal doubles, which lose
// their bits (and whose arithmetic takes a microcode assist).
inline constexpr double kScaledExponent = -650.0;
inline constexpr int kScale = 256;
// The larger tail is 1 without work where the smaller tail beyond x is bounded below
// 2^-54 / e.
// A tail under a complement needs only 2^-62 absolute: below e^-13.8 (1e-6) its binomial
// term, and the saddle-point series' exponent, in double are enough, whose relative error is
// at most about 1e-16 times the exponent's magnitude (below 2^-62 / 1e-6 there up to
// exponents of 1800). On the random set's small means 5 to 8 standard deviations out that
// took the complement's series from about 300 to 200 ns.
inline constexpr double kCoarseTail = -13.8;
// No bound is needed while the squared distance from the mean is below this many variances:
// the deviances' bound d^2 / (2 n p q) is then under 13.8, so neither limit can be passed.
inline constexpr double kBoundVariances = 27.6;
// Up to kMaxDirectN (binomial.hpp) the accurate tails, printed with all their digits, are
// sums of their terms in pairs of doubles, within two units in the last place: at most n + 1
// terms, measured at most 147 (n = 1029, p = 1/2, x = 517) before they fall below 2^-66 of
// the sum.

}  // namespace Threshold

// e with t = 2^e f, 1 <= f < 2, for a positive normal t.
inline int BinaryExponent(double t) {
  return static_cast<int>((std::bit_cast<std::uint64_t>(t) >> 52) & 0x7ff) - 1023;
}

// v 2^e, rounded once as std::ldexp rounds it, by a multiplication where 2^e is a normal
// double: the library call was a tenth of the time of a fraction 38 standard deviations out.
inline double Scaled(double v, int e) {
  if (e >= -1022 && e <= 1023) {
    return v * std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
  }
  return std::ldexp(v, e);
}

// A binomial term or product of one, value times 2^exponent, so that a term below the least
// normal double is rounded once, at the end.
struct Term {
  Dd value;
  int exponent = 0;
};

// value 2^exponent rounded to double.
double ToDouble(const Term& term) noexcept;

// e^x for x <= 0 as a Term: to about 2^-70 relative with `accurate`, else to the double
// exponential's half ulp (the leading double's exp, times 1 + the low part).
Term Exp(Dd x, bool accurate) noexcept;

// Prob(Sn = k) for 0 <= k <= n and 0 < p < 1, q = 1 - p, the smaller of p and q exact. Without
// `mayUnderflow` (a term whose tail a bound has kept above the least double) no estimate of
// its exponent is made first.
Term BinomialTerm(std::int32_t k, std::int32_t n, double p, double q, bool accurate,
                  bool mayUnderflow = true) noexcept;

// The same term in double only, within about 4e-16 |log Prob(Sn = k)| relative: for a tail
// under a complement that a bound puts below kCoarseTail, which needs no more.
Term CoarseTerm(std::int32_t k, std::int32_t n, double p, double q) noexcept;

// Loader's deviance x log(x / m) + m - x in double, given e = x - m, by its series near m so
// that its rounding stays a few ulps of its value: for tails that need no more (CoarseTerm).
double CoarseDeviance(double x, double m, double e) noexcept;

// k - trials p without rounding the product, where the smaller of p and q is exact.
Dd Excess(double count, double trials, double p, double q) noexcept;

// D(a, up, e) + D(b, down, -e), Loader's two deviances, with e = a - up = down - b; to about
// 2^-70 absolute with `accurate`, else to about 1e-17.
Dd SaddleExponent(double a, double b, Dd up, Dd down, Dd e, bool accurate) noexcept;

// Stirling's error log(m!) - log(sqrt(2 pi) m^(m + 1/2) e^-m).
Dd StirlingError(std::int64_t m) noexcept;
// The same in double, within an ulp of it: below 7e-18 absolute, where a tail's exponent
// needs 1e-17 only.
double StirlingErrorDouble(std::int64_t m) noexcept;

// The tails and the term behind LargeN::LowerTail, UpperTail and BinomialPmf (internal.hpp),
// which pick this copy or the other.
TailResult LowerTail(double p, std::int32_t n, std::int32_t x, bool accurate) noexcept;
TailResult UpperTail(double p, std::int32_t n, std::int32_t x, bool accurate) noexcept;
TailPair Tails(double p, std::int32_t n, std::int32_t x) noexcept;
double BinomialPmf(std::int32_t k, std::int32_t n, double p, double q) noexcept;

// A smaller tail, I_p(k, n - k + 1) or the failures' one, before its final rounding.
struct Tail {
  Term value;
  Method method;
  std::uint32_t steps;
};

// erfcx(z) = e^(z^2) erfc(z) for 0 <= z < 8, from the polynomials of erfcx_table.hpp by
// Estrin's scheme: at most 1.8 ulps off over 4,000 points against 40-digit values (the fits
// are within 7.3e-18, the rest is the evaluation's rounding). With the exponential the
// series forms anyway it replaces the library's erfc, which took 2.3 % of the random set's
// time.
double ScaledErfc(double z) noexcept;

// Prob(Sn >= k) for k >= (n + 1) p by the saddle-point series, within kSeriesVariances of
// the mean and with k, n - k + 1 >= kSeriesMinimum; error below `absolute` or 1e-17 relative.
// With `coarse` (a tail under a complement bounded below kCoarseTail) its exponent is formed
// in double, as CoarseTerm's.
Tail Series(std::int32_t k, std::int32_t n, Dd excess, double absolute, bool coarse) noexcept;

// Prob(Sn >= k) for k >= (n + 1) p by the continued fraction, from the term at k.
Tail Fraction(std::int32_t k, std::int32_t n, double p, double q, const Term& pmf, Dd excess,
              double absolute) noexcept;

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
