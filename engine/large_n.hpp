#pragma once

#include <cstdint>

namespace Pellmora::LargeN {

// Prob(Sn = k) for 0 <= k <= n and 0 < p < 1, with the exponent built from Loader's
// deviance so that no large quantities cancel; relative error near 1e-15 for any n.
long double BinomialPmf(std::int32_t k, std::int32_t n, long double p, long double q);

// Prob(Sn <= x) for 0 <= x < n and Prob(Sn >= x) for 0 < x <= n, with 0 < p < 1: a
// single term at x = 0 and x = n respectively, else the continued fraction of the
// regularized incomplete beta function on whichever side converges, times the
// accurately computed pmf.
double LowerTail(double p, std::int32_t n, std::int32_t x);
double UpperTail(double p, std::int32_t n, std::int32_t x);

// Steps the continued fraction took in the last call on this thread, for tests.
std::uintmax_t LastFractionTerms();

}  // namespace Pellmora::LargeN
