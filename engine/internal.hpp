// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The engine's two methods and their parts, behind the functions of binomial.hpp; for the
// engine's own sources, its tests and its benchmarks.

#include "engine/binomial.hpp"

#include <cstdint>
#include <vector>

namespace Pellmora {

// p^k (1 - p)^(n - k) through logarithms. NaN p propagates to the result.
double ProbPattern(double p, std::int32_t n, std::int32_t k) noexcept;

// C(n, y) as a running product of rounded quotients, taken from i = y down to 1.
double Combi(std::int32_t n, std::int32_t y) noexcept;

// The direct sums of ProbPattern * Combi, bit for bit the plain loop over k (PlainSums in
// direct_sums.hpp) but with the coefficients computed side by side in vector
// lanes (direct_sums.cpp). Accurate for n <= kMaxDirectN; beyond it the coefficients leave
// the double range, and the plain loop runs. Cost grows with n^2.
double LowerTailSum(double p, std::int32_t n, std::int32_t x) noexcept;  // k = 0 ... x
double UpperTailSum(double p, std::int32_t n, std::int32_t x) noexcept;  // k = n ... x

// The quantities the correctly rounded path gives.
enum class Quantity { kLower, kUpper, kPoint };

namespace Wide {
// The double nearest the quantity, or its logarithm, for 0 < p < 1 (wide_tails.cpp): the
// evaluation of last resort, with 256 and then 1024 bits.
double CorrectlyRounded(Quantity quantity, double p, std::int64_t n, std::int64_t x,
                        bool logs) noexcept;
// The same for Prob(a <= Sn <= b), 0 < a <= b < n.
double RangeCorrectlyRounded(double p, std::int64_t n, std::int64_t a, std::int64_t b,
                             bool logs) noexcept;
// The sign of Prob(Sn <= x) - c, 0 where they are equal (to 2^-900 of the tail).
int CompareLowerTail(double p, std::int64_t n, std::int64_t x, double c) noexcept;
}  // namespace Wide

namespace LargeN {

// The double nearest the quantity, or its logarithm, for 0 < p < 1 and 0 <= x <= n: from the
// pairs' evaluation where its error bound settles the rounding, else from Wide.
double CorrectlyRounded(Quantity quantity, double p, std::int64_t n, std::int64_t x,
                        bool logs) noexcept;
// Prob(a <= Sn <= b) or its logarithm, for 0 < p < 1 and 0 < a <= b < n, likewise.
double RangeCorrectlyRounded(double p, std::int64_t n, std::int64_t a, std::int64_t b,
                             bool logs) noexcept;
// The sign of Prob(Sn <= x) - c exactly, for 0 < p < 1, 0 <= x < n and c in [0, 1]: 0 where they
// are equal.
int CompareLowerTail(double p, std::int64_t n, std::int64_t x, double c) noexcept;
// Both correctly rounded tails for 0 < p < 1 and 0 < x < n, from one smaller tail and the term
// where that settles both, else each on its own.
void CorrectlyRoundedTails(double p, std::int64_t n, std::int64_t x, double& lower,
                           double& upper) noexcept;

// How a large-n quantity was computed, in the order Choose (large_n.cpp) tries them.
enum class Method {
  kSingleTerm,  // one term of the distribution (x = 0 or x = n, or Prob(Sn = x)), or 0 or 1
  kZero,        // a tail that a bound puts below half the least subnormal (value mode)
  kTermSum,     // the terms from x on, one by one
  kSeries,      // the saddle-point series of the incomplete beta function
  kFraction,    // the continued fraction of the incomplete beta function
  kBound,       // 1, as the tail beyond x is bounded below 2^-54 / e
};

// What is asked for: the value as a double, or its natural logarithm (finite however far
// below the least double the value lies). `accurate` sums the terms in pairs of doubles to
// their end, within two units in the last place: the accurate tails up to kMaxDirectN.
enum class Output { kValue, kLog };

// A quantity, its method and that method's work: terms of the sum or the series, steps of the
// fraction (0 for a single term).
struct TailResult {
  double value;
  Method method;
  std::uint32_t steps;
};

// Prob(Sn <= x) and Prob(Sn >= x) for 0 <= x <= n, 1 <= n <= kMaxCount and 0 < p < 1, each on its
// own: the smaller tail directly, the larger as one minus the smaller tail on the other side of
// x. Each within kTailAccuracy relative wherever it exceeds 1e-290, at a cost that does not grow
// with n. With `accurate` (for n <= kMaxDirectN) every tail is the sum of its terms in pairs.
TailResult LowerTail(double p, std::int64_t n, std::int64_t x, Output output = Output::kValue,
                     bool accurate = false) noexcept;
TailResult UpperTail(double p, std::int64_t n, std::int64_t x, Output output = Output::kValue,
                     bool accurate = false) noexcept;

// Both tails at once, the same values as LowerTail and UpperTail to the bits, the binomial term
// formed once where both need it.
struct TailPair {
  TailResult lower;
  TailResult upper;
};
TailPair Tails(double p, std::int64_t n, std::int64_t x, Output output = Output::kValue) noexcept;

// Prob(Sn = x) for the same inputs, as a double or its logarithm.
TailResult Point(double p, std::int64_t n, std::int64_t x, Output output = Output::kValue) noexcept;

// Prob(Sn >= k) for (n + 1) p <= k <= n by the given method, kTermSum (the terms one by one in
// double, however many), kSeries or kFraction, whichever Choose would take: for the benchmarks
// that re-derive the knobs of large_n_limits.hpp, and the tests that hold each method to the
// others. NaN where the series runs out of rows.
TailResult UpperBy(Method method, double p, std::int64_t n, std::int64_t k) noexcept;
// Prob(Sn = k), 0 < k < n, by the falling product of small counts or by Loader's form, for the
// benchmark of the switch between them; the falling product only below kSmallCountReach (NaN
// above).
double TermBy(bool fallingProduct, double p, std::int64_t n, std::int64_t k) noexcept;

// erfc(z) e^(z^2) for 0 <= z < 8 as the series takes it (saddle_series.cpp), for its test.
double ScaledErfc(double z) noexcept;

// The copies of the large-n methods that this build holds and this processor runs, the
// portable one first (on x86-64 also the one built with the fused multiply-add, which the
// functions above then take); for tests and benchmarks, which hold them to the same bits.
struct Variant {
  const char* name;
  TailResult (*lower)(double p, std::int64_t n, std::int64_t x, Output output,
                      bool accurate) noexcept;
  TailResult (*upper)(double p, std::int64_t n, std::int64_t x, Output output,
                      bool accurate) noexcept;
  TailPair (*tails)(double p, std::int64_t n, std::int64_t x, Output output) noexcept;
  TailResult (*point)(double p, std::int64_t n, std::int64_t x, Output output) noexcept;
  TailResult (*upperBy)(Method method, double p, std::int64_t n, std::int64_t k) noexcept;
  // The pairs' evaluation alone: NaN where it does not settle the rounding.
  double (*precise)(Quantity quantity, double p, std::int64_t n, std::int64_t x,
                    bool logs) noexcept;
};
std::vector<Variant> Variants();

}  // namespace LargeN
}  // namespace Pellmora
