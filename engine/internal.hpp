#pragma once

// The engine's two methods and their parts, behind LowerTail and UpperTail; for the
// engine's own sources, its tests and its benchmarks.

#include "engine/binomial.hpp"

#include <cstdint>

namespace Pellmora {

// p^k (1 - p)^(n - k) through logarithms. NaN p propagates to the result.
double ProbPattern(double p, std::int32_t n, std::int32_t k);

// C(n, y) as a running product of rounded quotients, taken from i = y down to 1.
double Combi(std::int32_t n, std::int32_t y);

// The direct sums of ProbPattern * Combi, bit for bit the plain loop over k (kept in
// direct_sums_reference.hpp) but with the coefficients computed side by side in vector
// lanes (direct_sums.cpp). Accurate for n <= kMaxDirectN; beyond it the coefficients leave
// the double range, and the plain loop runs. Cost grows with n^2.
double LowerTailSum(double p, std::int32_t n, std::int32_t x);  // k = 0 ... x
double UpperTailSum(double p, std::int32_t n, std::int32_t x);  // k = n ... x

// The incomplete beta path alone, for any n and the same inputs as LowerTail; used above
// kMaxDirectN and by tests. It is evaluated in extended precision by its continued
// fraction (Boost.Math's Lentz evaluator) times an accurately computed binomial term:
// Boost's own ibeta loses up to 3e-11 relative for n near 2^31, where its power terms
// cancel in long double.
double LowerTailBeta(double p, std::int32_t n, std::int32_t x);
double UpperTailBeta(double p, std::int32_t n, std::int32_t x);

namespace LargeN {

// Prob(Sn = k) for 0 <= k <= n and 0 < p < 1, with the exponent built from Loader's
// deviance so that no large quantities cancel; relative error near 1e-15 for any n.
long double BinomialPmf(std::int32_t k, std::int32_t n, long double p, long double q);

// A value and the steps of the continued fraction behind it (0 where none was needed).
struct FractionResult {
  long double value;
  std::uintmax_t steps;
};

// Prob(Sn <= x) for 0 <= x < n and Prob(Sn >= x) for 0 < x <= n, with 0 < p < 1 only: a
// single term at x = 0 and x = n respectively, else the continued fraction of the
// regularized incomplete beta function on whichever side converges, times the
// accurately computed pmf. Throws boost::math::evaluation_error if the fraction has
// not converged within its step cap.
FractionResult LowerTailFraction(double p, std::int32_t n, std::int32_t x);
FractionResult UpperTailFraction(double p, std::int32_t n, std::int32_t x);

}  // namespace LargeN
}  // namespace Pellmora
