// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace Pellmora {

// The largest n for which every C(n, k) is a finite double, so that the tails are the
// direct sums of the binomial terms; above it they come from the incomplete beta function.
inline constexpr std::int32_t kMaxDirectN = 1029;

// Prob(Sn <= x) and Prob(Sn >= x) for 1 <= n, 0 <= x <= n, 0 <= p <= 1 or NaN p.
// The direct sums up to kMaxDirectN (within about 1e-13), the regularized incomplete beta
// function above: each tail within about 1e-15 relative for every n up to 2^31 - 1, at a
// cost that does not grow with n.
double LowerTail(double p, std::int32_t n, std::int32_t x) noexcept;
double UpperTail(double p, std::int32_t n, std::int32_t x) noexcept;

// Both, for a caller that shows both: the same values, with the binomial term that the two
// large-n tails start from, at x and at the count next to it, formed once.
struct TailPair {
  double lower;
  double upper;
};
TailPair Tails(double p, std::int32_t n, std::int32_t x) noexcept;

// The same tails on the incomplete beta path for every n, for callers that show more digits
// than the seven decimals the direct sums are good for: within two units in the last place
// of the exact tails up to kMaxDirectN, where the sums lose the small tails to cancellation
// and pass 1 by their rounding, and as LowerTail above it.
double LowerTailAccurate(double p, std::int32_t n, std::int32_t x) noexcept;
double UpperTailAccurate(double p, std::int32_t n, std::int32_t x) noexcept;

// The natural logarithms of the two tails, and Prob(Sn = x) with its logarithm, for the same
// inputs and every n: each within 2e-15 relative of the exact value, the logarithms finite
// however far below the least double the value lies, and -infinity only where it is 0
// (p = 0 or 1 and x beyond the one count that has all of the distribution). A logarithm near
// 0 comes from the small complement of its tail, without cancellation.
double LogLowerTail(double p, std::int32_t n, std::int32_t x) noexcept;
double LogUpperTail(double p, std::int32_t n, std::int32_t x) noexcept;
double PointProbability(double p, std::int32_t n, std::int32_t x) noexcept;
double LogPointProbability(double p, std::int32_t n, std::int32_t x) noexcept;

}  // namespace Pellmora
