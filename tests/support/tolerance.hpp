// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "engine/binomial.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Pellmora::TestSupport {

inline constexpr long double kEpsilon = std::numeric_limits<double>::epsilon();

// The direct sums are absolute-accurate: each term's exponent k log p + (n - k) log(1 - p)
// carries a rounding error of a few epsilon times its magnitude, which for the terms that
// matter is at most about n log 2 (their logarithm is -log C(n, k) or larger), and Combi
// adds about k/2 epsilon; the terms sum to 1. Up to n = 60 that is below 100 epsilon; at
// n = kMaxDirectN it reaches about 1e-13.
inline constexpr long double kDirectSumAbsolute = 1e-13L;
inline long double DirectSumTolerance(std::int64_t n) {
  return n <= 60 ? 100 * kEpsilon : kDirectSumAbsolute;
}

// Above kMaxDirectN each tail must hold to kTailAccuracy relative (about 7 epsilon) wherever it
// exceeds 1e-290, and below that need only be that small: the large-n path builds its
// exponents in pairs of doubles, so what is left is a few roundings of double arithmetic
// in the series, the fraction and the final subtraction (measured worst 8.6e-16). The bound is
// the engine's own kTailAccuracy.
inline constexpr long double kRelativeFloor = 1e-290L;

inline long double AbsoluteError(double value, long double reference) {
  return std::fabs(static_cast<long double>(value) - reference);
}

// Relative error where the reference is above the floor, else the absolute error scaled
// so that the floor maps to the relative tolerance.
inline long double ScaledError(double value, long double reference) {
  const long double error = AbsoluteError(value, reference);
  if (reference > kRelativeFloor) {
    return error / reference;
  }
  return error / kRelativeFloor * kTailAccuracy;
}

// The error each method is held to: absolute for the direct sums, scaled for the beta path.
inline long double TailError(std::int64_t n, double value, long double reference) {
  return n <= kMaxDirectN ? AbsoluteError(value, reference) : ScaledError(value, reference);
}

inline bool IsProbability(double value) { return value >= 0.0 && value <= 1.0; }

}  // namespace Pellmora::TestSupport
