// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "bench/r_pair.hpp"

#define MATHLIB_STANDALONE
#include <Rmath.h>

namespace bench {

namespace {
// Counts convert exactly up to 2^53 in magnitude; beyond that they may round.
double D(std::int64_t v) { return static_cast<double>(v); }
}  // namespace

RPair RPbinomPair(double p, std::int64_t n, std::int64_t x) {
  // The upper tail asks for more than x - 1, so x itself counts in both tails: for x = 3 it is
  // Prob(Sn > 2).
  return {pbinom(D(x), D(n), p, 1, 0), pbinom(D(x) - 1.0, D(n), p, 0, 0)};
}

double RLower(double p, std::int64_t n, std::int64_t x) { return pbinom(D(x), D(n), p, 1, 0); }
double RUpper(double p, std::int64_t n, std::int64_t x) {
  return pbinom(D(x) - 1.0, D(n), p, 0, 0);
}
// The logarithm comes from pbinom itself, so a tail too small for a double need not turn into
// log(0).
double RLogLower(double p, std::int64_t n, std::int64_t x) { return pbinom(D(x), D(n), p, 1, 1); }
double RLogUpper(double p, std::int64_t n, std::int64_t x) {
  return pbinom(D(x) - 1.0, D(n), p, 0, 1);
}
double RPoint(double p, std::int64_t n, std::int64_t x) { return dbinom(D(x), D(n), p, 0); }
double RLogPoint(double p, std::int64_t n, std::int64_t x) { return dbinom(D(x), D(n), p, 1); }
double RQuantile(double p, std::int64_t n, double q) { return qbinom(q, D(n), p, 1, 0); }
RPair RInterval(std::int64_t n, std::int64_t x, double level) {
  const double half = (1.0 - level) / 2.0;
  // The end cases skip qbeta because a shape parameter, x or n - x, would be 0 there.
  return {x == 0 ? 0.0 : qbeta(half, D(x), D(n - x + 1), 1, 0),
          x == n ? 1.0 : qbeta(1.0 - half, D(x + 1), D(n - x), 1, 0)};
}

}  // namespace bench
