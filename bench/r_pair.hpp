// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// R's pbinom pair, in a file of its own so that Rmath.h's names stay out of the rest.

#include <cstdint>

namespace bench {

struct RPair {
  double lower;
  double upper;
};

// pbinom(x, n, p, 1, 0) and pbinom(x - 1, n, p, 0, 0): Prob(Sn <= x) and Prob(Sn >= x).
RPair RPbinomPair(double p, std::int32_t n, std::int32_t x);

}  // namespace bench
