// Both tails per iteration, for each case, with this engine, the bare Boost pair, R's pbinom
// pair and (up to n = 20000) the direct sums; and on cases of their own the direct sums, on each
// vector path this machine runs, against their plain loops ("plain/"). --smoke keeps the sums to
// small n so that a run is quick.

#include "bench/engine_cases.hpp"
#include "engine/direct_sums.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <bench::Pair (*Method)(double, std::int32_t, std::int32_t)>
void Run(benchmark::State& state, bench::Case c) {
  for (auto _ : state) {
    // Hide the inputs from the optimizer so that nothing is computed once outside the loop.
    benchmark::DoNotOptimize(c.p);
    benchmark::DoNotOptimize(c.n);
    benchmark::DoNotOptimize(c.x);
    const bench::Pair r = Method(c.p, c.n, c.x);
    benchmark::DoNotOptimize(r.lower);
    benchmark::DoNotOptimize(r.upper);
  }
  state.counters["n"] = c.n;
  state.counters["x"] = c.x;
}

// Both tails on one vector path of the direct sums.
void RunPath(benchmark::State& state, Pellmora::DirectSums::Path path, bench::Case c) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.p);
    benchmark::DoNotOptimize(c.n);
    benchmark::DoNotOptimize(c.x);
    const double lower = path.lower(c.p, c.n, c.x);
    const double upper = path.upper(c.p, c.n, c.x);
    benchmark::DoNotOptimize(lower);
    benchmark::DoNotOptimize(upper);
  }
  state.counters["n"] = c.n;
  state.counters["x"] = c.x;
}

// Loose on purpose: this catches a floor fed the wrong parameters, not last-digit accuracy.
bool Agree(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b);
  }
  return std::fabs(a - b) <= 1e-6 * std::fabs(b) ||
         (std::fabs(a) < 1e-300 && std::fabs(b) < 1e-300);
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::int32_t maxSumsN = smoke ? 1030 : 20000;

  for (const bench::Case& c : bench::Cases()) {
    // The floor and the peer must compute the same tails as the engine above kMaxDirectN.
    if (c.n > Pellmora::kMaxDirectN) {
      const bench::Pair e = bench::Engine(c.p, c.n, c.x);
      const bench::Pair b = bench::Boost(c.p, c.n, c.x);
      const bench::Pair r = bench::R(c.p, c.n, c.x);
      if (!Agree(e.lower, b.lower) || !Agree(e.upper, b.upper)) {
        std::fprintf(stderr, "engine and bare Boost differ at %s\n", c.Name().c_str());
        return 1;
      }
      if (!Agree(e.lower, r.lower) || !Agree(e.upper, r.upper)) {
        std::fprintf(stderr, "engine and R's pbinom differ at %s\n", c.Name().c_str());
        return 1;
      }
    }
    benchmark::RegisterBenchmark(("engine/" + c.Name()).c_str(), Run<bench::Engine>, c);
    benchmark::RegisterBenchmark(("boost/" + c.Name()).c_str(), Run<bench::Boost>, c);
    benchmark::RegisterBenchmark(("r/" + c.Name()).c_str(), Run<bench::R>, c);
    if (c.n <= maxSumsN) {
      benchmark::RegisterBenchmark(("sums/" + c.Name()).c_str(), Run<bench::Sums>, c);
    }
  }

  // The narrower paths of the direct sums, which other processors and Windows take
  // ("sums-avx2/", ...).
  const std::vector<Pellmora::DirectSums::Path> paths = Pellmora::DirectSums::Paths();
  for (const bench::Case& c : bench::DirectSumCases()) {
    const bench::Pair s = bench::Sums(c.p, c.n, c.x);
    const bench::Pair plain = bench::Plain(c.p, c.n, c.x);
    if (std::memcmp(&s, &plain, sizeof s) != 0) {
      std::fprintf(stderr, "the direct sums and their plain loops differ at %s\n",
                   c.Name().c_str());
      return 1;
    }
    benchmark::RegisterBenchmark(("sums/" + c.Name()).c_str(), Run<bench::Sums>, c);
    benchmark::RegisterBenchmark(("plain/" + c.Name()).c_str(), Run<bench::Plain>, c);
    benchmark::RegisterBenchmark(("exps/" + c.Name()).c_str(), Run<bench::Exps>, c);
    for (std::size_t i = 1; i < paths.size(); ++i) {
      benchmark::RegisterBenchmark(("sums-" + std::string(paths[i].name) + "/" + c.Name()).c_str(),
                                   RunPath, paths[i], c);
    }
  }

  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
