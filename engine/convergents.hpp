// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The convergents A_m / B_m of a continued fraction b_0 + a_1 / (b_1 + a_2 / (b_2 + ...)) by
// the three-term recurrence X_m = b_m X_(m-1) + a_m X_(m-2), in doubles (the tails) or in
// pairs of doubles (the log tails). For the fractions here, whose terms are positive, A and B
// grow by far less than 2^300 a step: both are scaled by 2^-512, exactly, once B passes 2^512.

#include "engine/double_double.hpp"

namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT {

inline double High(double v) { return v; }
inline double High(const Dd& v) { return v.hi; }

template <class T>
struct Convergents {
  T before;   // A_(m-2)
  T beforeB;  // B_(m-2)
  T last;     // A_(m-1)
  T lastB;    // B_(m-1)

  // From A_0 = b_0 (B_0 = 1) and A_(-1) = 1 (B_(-1) = 0).
  explicit Convergents(const T& head) : before(1.0), beforeB(0.0), last(head), lastB(1.0) {}

  void Step(const T& bm, const T& am) {
    const T next = bm * last + am * before;
    const T nextB = bm * lastB + am * beforeB;
    before = last;
    beforeB = lastB;
    last = next;
    lastB = nextB;
    if (High(lastB) > 0x1p+512) {
      before = before * 0x1p-512;
      beforeB = beforeB * 0x1p-512;
      last = last * 0x1p-512;
      lastB = lastB * 0x1p-512;
    }
  }

  T Value() const { return last / lastB; }
};

}  // namespace Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT
