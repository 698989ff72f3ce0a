// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "engine/direct_sums_reference.hpp"

#include "engine/internal.hpp"

namespace Pellmora::PlainSums {

// Tabulates the n + 1 coefficients up front, so Run needs just two linear passes per p, whatever x
// is wanted.
EveryX::EveryX(std::int32_t n) : n_(n), combi_(static_cast<std::size_t>(n) + 1) {
  for (std::int32_t k = 0; k <= n; ++k) {
    combi_[k] = Combi(n, k);
  }
}

// Old contents are dropped; lower and upper must be distinct vectors.
void EveryX::Run(double p, std::vector<double>& lower, std::vector<double>& upper) const {
  lower.assign(combi_.size(), 0.0);
  upper.assign(combi_.size(), 0.0);
  double s = 0.0;
  for (std::int32_t k = 0; k <= n_; ++k) {
    s = ProbPattern(p, n_, k) * combi_[k] + s;
    lower[k] = s;
  }
  s = 0.0;
  // Downwards as in Upper, since rounding depends on order: for n = 2, upper[0] is t0 + (t1 + t2).
  for (std::int32_t k = n_; k >= 0; --k) {
    s = ProbPattern(p, n_, k) * combi_[k] + s;
    upper[k] = s;
  }
}

}  // namespace Pellmora::PlainSums
