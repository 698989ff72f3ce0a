#pragma once

#include <cstdint>

namespace Pellmora {

// p^k (1 - p)^(n - k) through logarithms. NaN p propagates to the result.
double ProbPattern(double p, std::int32_t n, std::int32_t k);

// C(n, y) as a running product of rounded quotients, taken from i = y down to 1.
double Combi(std::int32_t n, std::int32_t y);

// The direct sums of ProbPattern * Combi. Accurate for n <= kMaxDirectN; beyond it
// the coefficients leave the double range. Cost grows with n^2.
double LowerTailSum(double p, std::int32_t n, std::int32_t x);  // k = 0 ... x
double UpperTailSum(double p, std::int32_t n, std::int32_t x);  // k = n ... x

// The largest n for which every Combi(n, k) is finite and the direct sums hold.
inline constexpr std::int32_t kMaxDirectN = 1029;

// Prob(Sn <= x) and Prob(Sn >= x) for 1 <= n, 0 <= x <= n, 0 <= p <= 1 or NaN p.
// The direct sums up to kMaxDirectN, the regularized incomplete beta function above:
// each tail within about 1e-13 relative for every n up to 2^31 - 1.
double LowerTail(double p, std::int32_t n, std::int32_t x);
double UpperTail(double p, std::int32_t n, std::int32_t x);

// The incomplete beta path alone, for any n; used above kMaxDirectN and by tests. It is
// evaluated in extended precision by its continued fraction (Boost.Math's Lentz
// evaluator) times an accurately computed binomial term: Boost's own ibeta loses up to
// 3e-11 relative for n near 2^31, where its power terms cancel in long double.
double LowerTailBeta(double p, std::int32_t n, std::int32_t x);
double UpperTailBeta(double p, std::int32_t n, std::int32_t x);

}  // namespace Pellmora
