// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <vector>

// The vector paths of LowerTailSum and UpperTailSum, for the tests and benchmarks that
// check every path on one machine.
namespace Pellmora::DirectSums {

struct Path {
  const char* name;
  double (*lower)(double p, std::int32_t n, std::int32_t x);  // n <= kMaxDirectN
  double (*upper)(double p, std::int32_t n, std::int32_t x);
};

// The paths this machine runs, the one LowerTailSum and UpperTailSum take first; the last
// is the two-wide one that every processor runs.
std::vector<Path> Paths();

}  // namespace Pellmora::DirectSums

// The direct sums as plain loops of ProbPattern(p, n, k) * Combi(n, k), added in order: what
// LowerTailSum and UpperTailSum give beyond kMaxDirectN, where the coefficients overflow, and
// the oracle that their vector paths must match bit for bit below it.
namespace Pellmora::PlainSums {

double Lower(double p, std::int32_t n, std::int32_t x) noexcept;  // k = 0 ... x
double Upper(double p, std::int32_t n, std::int32_t x) noexcept;  // k = n ... x

}  // namespace Pellmora::PlainSums
