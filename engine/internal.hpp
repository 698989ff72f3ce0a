// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The engine's two methods and their parts, behind LowerTail and UpperTail; for the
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

namespace LargeN {

// Prob(Sn = k) for 0 <= k <= n and 0 < p < 1, with the exponent built from Loader's
// deviance so that no large quantities cancel; relative error near 1e-16 for any n. The
// smaller of p and q = 1 - p must be exact (q is 1 - p rounded when p is the smaller).
double BinomialPmf(std::int32_t k, std::int32_t n, double p, double q) noexcept;

// How a large-n tail was computed.
enum class Method {
  kSingleTerm,  // one term of the distribution (x = 0 or x = n), or a tail that underflows
  kTermSum,     // the few terms up to x = 0 or x = n, one by one
  kSeries,      // the saddle-point series of the incomplete beta function
  kFraction,    // the continued fraction of the incomplete beta function
  kBound,       // 1, as the tail beyond x is bounded below 2^-54 / e
};

// A tail, its method and that method's work: terms of the sum or the series, steps of the
// fraction (0 for a single term).
struct TailResult {
  double value;
  Method method;
  std::uint32_t steps;
};

// Prob(Sn <= x) for 0 <= x < n and Prob(Sn >= x) for 0 < x <= n, with 0 < p < 1 only. Each
// is computed on its own: the smaller tail directly, the larger as one minus the smaller
// tail on the other side of x.
// With `accurate` (for n <= kMaxDirectN, where the tails are printed with all their digits)
// every tail is the sum of its terms in pairs of doubles, within two units in the last place;
// without it each tail is within about 1.5e-15 relative wherever it exceeds 1e-290, at a cost
// that does not grow with n.
TailResult LowerTail(double p, std::int32_t n, std::int32_t x, bool accurate = false) noexcept;
TailResult UpperTail(double p, std::int32_t n, std::int32_t x, bool accurate = false) noexcept;

// Both tails at once for 0 < x < n, as LowerTail and UpperTail give them without `accurate`,
// the binomial term formed once where both need it.
struct TailPair {
  TailResult lower;
  TailResult upper;
};
TailPair Tails(double p, std::int32_t n, std::int32_t x) noexcept;

// The copies of the large-n methods that this build holds and this processor runs, the
// portable one first (on x86-64 also the one built with the fused multiply-add, which
// LowerTail and UpperTail then take); for tests and benchmarks, which hold them to the same bits.
struct Variant {
  const char* name;
  TailResult (*lower)(double p, std::int32_t n, std::int32_t x, bool accurate) noexcept;
  TailResult (*upper)(double p, std::int32_t n, std::int32_t x, bool accurate) noexcept;
  TailPair (*tails)(double p, std::int32_t n, std::int32_t x) noexcept;
};
std::vector<Variant> Variants();

}  // namespace LargeN
}  // namespace Pellmora
