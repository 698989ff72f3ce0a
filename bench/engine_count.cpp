// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Under callgrind, one dump of the instructions of each method on each case, named like the
// benchmarks ("engine/n:1030/p:0.5/x:mean"): counts that machine load cannot disturb.
// Run as valgrind --tool=callgrind engine_count; without valgrind it only runs the cases.
// The direct sums are counted up to n = 1030, beyond which they take minutes under callgrind.
// Either way it checks what each method returned, and fails on a result that is no
// probability or disagrees with the others; with --counted it also fails when it is not
// under valgrind, where it would count nothing.

#include "bench/engine_cases.hpp"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile double sink;

template <bench::Pair (*Method)(double, std::int64_t, std::int64_t)>
bench::Pair Count(const std::string& name, const bench::Case& c) {
  CALLGRIND_ZERO_STATS;
  const bench::Pair r = Method(c.p, c.n, c.x);
  CALLGRIND_DUMP_STATS_AT(name.c_str());
  sink = r.lower + r.upper;
  return r;
}

int failures = 0;

void Check(bool holds, const std::string& name, const char* what, double value, double against) {
  if (!holds) {
    std::fprintf(stderr, "engine_count: %s: %s (%.17g against %.17g)\n", name.c_str(), what, value,
                 against);
    ++failures;
  }
}

// The direct sums may pass 1 by their rounding, up to the 1e-13 they hold.
bool IsProbability(double v, std::int64_t n) {
  return v >= 0.0 && v <= (n <= Pellmora::kMaxDirectN ? 1.0 + 1e-13 : 1.0);
}

// The two tails overlap at x, so they sum to at least 1. Boost's ibeta is held to 1e-9
// relative (it loses up to 3e-11 near n = 2^31) where it gives a normal number; the direct
// sums to 1e-13 absolute, what they hold up to n = 1029.
void CheckResults(const bench::Case& c, const bench::Pair& engine, const bench::Pair& boost,
                  const bench::Pair* sums) {
  const std::string name = c.Name();
  Check(IsProbability(engine.lower, c.n), name, "engine lower tail is no probability", engine.lower,
        0);
  Check(IsProbability(engine.upper, c.n), name, "engine upper tail is no probability", engine.upper,
        0);
  Check(engine.lower + engine.upper >= 1.0 - 1e-12, name, "engine tails sum below 1", engine.lower,
        engine.upper);
  // Valgrind does long double arithmetic in double precision, which both the engine's large-n
  // path and Boost rely on: their agreement is only checked on the machine itself.
  if (RUNNING_ON_VALGRIND == 0) {
    for (const auto& [mine, theirs] :
         {std::pair{engine.lower, boost.lower}, std::pair{engine.upper, boost.upper}}) {
      if (std::isnormal(theirs)) {
        Check(std::fabs(mine - theirs) <= 1e-9 * theirs, name, "engine and Boost disagree", mine,
              theirs);
      }
    }
  }
  if (sums != nullptr && c.n <= Pellmora::kMaxDirectN) {
    Check(std::fabs(engine.lower - sums->lower) <= 1e-13, name, "engine and sums disagree",
          engine.lower, sums->lower);
    Check(std::fabs(engine.upper - sums->upper) <= 1e-13, name, "engine and sums disagree",
          engine.upper, sums->upper);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool mustCount = argc > 1 && std::strcmp(argv[1], "--counted") == 0;
  // One uncounted pass first, so that no count carries the first calls' symbol binding.
  for (const bench::Case& c : bench::Cases()) {
    sink =
        bench::Engine(c.p, c.n, c.x).lower + bench::Boost(c.p, c.n, c.x).lower +
        bench::R(c.p, c.n, c.x).lower +
        bench::Sums(c.p, std::min<std::int64_t>(c.n, 100), std::min<std::int64_t>(c.x, 100)).lower;
  }
  for (const bench::Case& c : bench::Cases()) {
    const bench::Pair engine = Count<bench::Engine>("engine/" + c.Name(), c);
    const bench::Pair boost = Count<bench::Boost>("boost/" + c.Name(), c);
    Count<bench::R>("r/" + c.Name(), c);
    if (c.n <= Pellmora::kMaxDirectN + 1) {
      const bench::Pair sums = Count<bench::Sums>("sums/" + c.Name(), c);
      CheckResults(c, engine, boost, &sums);
    } else {
      CheckResults(c, engine, boost, nullptr);
    }
  }
  const bool counted = RUNNING_ON_VALGRIND != 0;
  std::puts(counted ? "counted" : "not under valgrind: nothing counted");
  if (failures > 0) {
    std::fprintf(stderr, "engine_count: %d results failed their checks\n", failures);
    return 1;
  }
  return mustCount && !counted ? 1 : 0;
}
