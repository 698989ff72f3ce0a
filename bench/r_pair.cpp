// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "bench/r_pair.hpp"

#define MATHLIB_STANDALONE
#include <Rmath.h>

namespace bench {

RPair RPbinomPair(double p, std::int32_t n, std::int32_t x) {
  return {pbinom(x, n, p, 1, 0), pbinom(x - 1.0, n, p, 0, 0)};
}

}  // namespace bench
