// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "engine/direct_sums.hpp"

#include <cstdint>
#include <vector>

// The oracle of the sweeps over every x; not linked into the programs.
namespace Pellmora::PlainSums {

// The same two loops for every x of one n. Combi(n, k) does not depend on p, so it is
// computed once per n; each loop's running sum after term k is its result for x = k.
class EveryX {
 public:
  explicit EveryX(std::int32_t n);

  // lower[x] == Lower(p, n, x) and upper[x] == Upper(p, n, x) for x = 0 ... n.
  void Run(double p, std::vector<double>& lower, std::vector<double>& upper) const;

 private:
  std::int32_t n_;
  std::vector<double> combi_;
};

}  // namespace Pellmora::PlainSums
