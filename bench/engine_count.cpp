// Under callgrind, one dump of the instructions of each method on each case, named like the
// benchmarks ("engine/n:1030/p:0.5/x:mean"): counts that machine load cannot disturb.
// Run as valgrind --tool=callgrind engine_count; without valgrind it only runs the cases.
// The direct sums are counted up to n = 1030, beyond which they take minutes under callgrind.

#include "bench/engine_cases.hpp"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

volatile double sink;

template <bench::Pair (*Method)(double, std::int32_t, std::int32_t)>
void Count(const std::string& name, const bench::Case& c) {
  CALLGRIND_ZERO_STATS;
  const bench::Pair r = Method(c.p, c.n, c.x);
  CALLGRIND_DUMP_STATS_AT(name.c_str());
  sink = r.lower + r.upper;
}

}  // namespace

int main() {
  // One uncounted pass first, so that no count carries the first calls' symbol binding.
  for (const bench::Case& c : bench::Cases()) {
    sink = bench::Engine(c.p, c.n, c.x).lower + bench::Boost(c.p, c.n, c.x).lower +
           bench::Sums(c.p, std::min(c.n, 100), std::min(c.x, 100)).lower;
  }
  for (const bench::Case& c : bench::Cases()) {
    Count<bench::Engine>("engine/" + c.Name(), c);
    Count<bench::Boost>("boost/" + c.Name(), c);
    if (c.n <= Pellmora::kMaxDirectN + 1) {
      Count<bench::Sums>("sums/" + c.Name(), c);
    }
  }
  std::puts(RUNNING_ON_VALGRIND ? "counted" : "not under valgrind: nothing counted");
  return 0;
}
