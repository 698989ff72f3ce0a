#pragma once

// The engine's two methods and their parts, behind LowerTail and UpperTail; for the
// engine's own sources, its tests and its benchmarks.

#include "engine/binomial.hpp"

#include <cstdint>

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

// The large-n path alone, for any n and the same inputs as LowerTail; used above
// kMaxDirectN, by the accurate tails and by tests. Above kMaxDirectN it works in extended
// precision where it matters, at a cost that does not grow with n: each tail within about
// 1e-15 relative of the exact value wherever that exceeds 1e-290. Up to kMaxDirectN it works
// in extended precision throughout (the continued fraction times the binomial term), within
// two units in the last place.
double LowerTailBeta(double p, std::int32_t n, std::int32_t x) noexcept;
double UpperTailBeta(double p, std::int32_t n, std::int32_t x) noexcept;

namespace LargeN {

// Prob(Sn = k) for 0 <= k <= n and 0 < p < 1, with the exponent built from Loader's
// deviance so that no large quantities cancel; relative error near 1e-16 for any n. The
// smaller of p and q = 1 - p must be exact (q is 1 - p rounded when p is the smaller).
long double BinomialPmf(std::int32_t k, std::int32_t n, long double p, long double q) noexcept;

// The double nearest v >= 0, as static_cast<double> gives it, but without the hardware's
// slow conversion to a subnormal double (a microcode assist costing more than the tail).
double ToDouble(long double v) noexcept;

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
  long double value;
  Method method;
  std::uintmax_t steps;
};

// Prob(Sn <= x) for 0 <= x < n and Prob(Sn >= x) for 0 < x <= n, with 0 < p < 1 only. Each
// is computed on its own: the smaller tail directly, the larger as one minus the smaller
// tail on the other side of x.
TailResult LowerTail(double p, std::int32_t n, std::int32_t x) noexcept;
TailResult UpperTail(double p, std::int32_t n, std::int32_t x) noexcept;

}  // namespace LargeN
}  // namespace Pellmora
