#pragma once

#include <cstdint>
#include <vector>

// The direct sums as plain loops of ProbPattern(p, n, k) * Combi(n, k), added in order: the
// oracle that LowerTailSum and UpperTailSum must match bit for bit, and their benchmark's
// baseline. Not linked into the programs.
namespace Pellmora::PlainSums {

double Lower(double p, std::int32_t n, std::int32_t x);  // k = 0 ... x
double Upper(double p, std::int32_t n, std::int32_t x);  // k = n ... x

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
