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
