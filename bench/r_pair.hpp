// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// R's counterparts of the engine's functions, in a file of their own so that Rmath.h's names
// stay out of the rest.

#include <cstdint>

namespace bench {

struct RPair {
  double lower;
  double upper;
};

// pbinom(x, n, p, 1, 0) and pbinom(x - 1, n, p, 0, 0): Prob(Sn <= x) and Prob(Sn >= x).
RPair RPbinomPair(double p, std::int64_t n, std::int64_t x);
// Each of them on its own, and with log.p.
double RLower(double p, std::int64_t n, std::int64_t x);
double RUpper(double p, std::int64_t n, std::int64_t x);
double RLogLower(double p, std::int64_t n, std::int64_t x);
double RLogUpper(double p, std::int64_t n, std::int64_t x);
// dbinom(x, n, p, 0) and dbinom(x, n, p, 1).
double RPoint(double p, std::int64_t n, std::int64_t x);
double RLogPoint(double p, std::int64_t n, std::int64_t x);
// qbinom(q, n, p, 1, 0).
double RQuantile(double p, std::int64_t n, double q);
// The exact interval as binom.test takes it: qbeta(alpha / 2, x, n - x + 1) (0 for x = 0) and
// qbeta(1 - alpha / 2, x + 1, n - x) (1 for x = n), alpha = 1 - level.
RPair RInterval(std::int64_t n, std::int64_t x, double level);

}  // namespace bench
