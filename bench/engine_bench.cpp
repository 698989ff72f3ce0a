// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Both tails per iteration, for each case, with this engine, the bare Boost pair, R's pbinom
// pair and (up to n = 20000) the direct sums; and on cases of their own the direct sums, on each
// vector path this machine runs, against their plain loops ("plain/"). --smoke keeps the sums to
// small n so that a run is quick.
// --random-set FILE times the engine against R's pair instead on the fixed-seed random set
// (bench::RandomCases), each case in turn, and writes one line per case to FILE; --grid-set
// FILE does the same for the grid's cases from n = 1030 on;
// --random-cases prints the set's requests (p in hexadecimal, n, x, kind), the input of
// tests/reference/gen_random_tails.py.
// --each FUNCTION SET FILE [COPY] times one function against R's counterpart case by case
// (pair, lower, upper, loglower, logupper, logpair, point, logpoint, quantile, interval; SET
// random, grid or typed); COPY, portable or fma, times the large-n methods of that copy.
// --accurate FUNCTION SET FILE [COPY] times a correctly rounded function against its fast
// counterpart case by case (bench/accurate_summary.py reads the file); COPY, portable or fma,
// takes that copy of the large-n methods instead of the one the processor gets (but for pair,
// both tails from one call, which the public functions alone offer).

#include "bench/engine_cases.hpp"
#include "engine/binomial.hpp"
#include "engine/direct_sums.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

template <bench::Pair (*Method)(double, std::int64_t, std::int64_t)>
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
  state.counters["n"] = static_cast<double>(c.n);
  state.counters["x"] = static_cast<double>(c.x);
}

// Both tails on one vector path of the direct sums.
void RunPath(benchmark::State& state, Pellmora::DirectSums::Path path, bench::Case c) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.p);
    benchmark::DoNotOptimize(c.n);
    benchmark::DoNotOptimize(c.x);
    const double lower =
        path.lower(c.p, static_cast<std::int32_t>(c.n), static_cast<std::int32_t>(c.x));
    const double upper =
        path.upper(c.p, static_cast<std::int32_t>(c.n), static_cast<std::int32_t>(c.x));
    benchmark::DoNotOptimize(lower);
    benchmark::DoNotOptimize(upper);
  }
  state.counters["n"] = static_cast<double>(c.n);
  state.counters["x"] = static_cast<double>(c.x);
}

// Loose on purpose: this catches a floor fed the wrong parameters, not last-digit accuracy.
bool Agree(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b);
  }
  return std::fabs(a - b) <= 1e-6 * std::fabs(b) ||
         (std::fabs(a) < 1e-300 && std::fabs(b) < 1e-300);
}

volatile double gSink = 0.0;

// The random set: its size and seed, which tests/reference/random_tails.txt was made from, and
// the set of small means beside it.
constexpr std::size_t kRandomCases = 2500;
constexpr std::uint64_t kRandomSeed = 20261220;
constexpr std::size_t kSmallMeanCases = 1000;
constexpr std::uint64_t kSmallMeanSeed = 20270103;

// One of the engine's functions and R's counterpart, each giving one or two values.
struct Function {
  const char* name;
  bench::Pair (*engine)(double p, std::int64_t n, std::int64_t x);
  bench::Pair (*r)(double p, std::int64_t n, std::int64_t x);
  bool logs;
};

template <double (*F)(double, std::int64_t, std::int64_t)>
bench::Pair One(double p, std::int64_t n, std::int64_t x) {
  return {F(p, n, x), 0.0};
}

bench::Pair LogPair(double p, std::int64_t n, std::int64_t x) {
  const Pellmora::LargeN::TailPair logs =
      Pellmora::LargeN::Tails(p, n, x, Pellmora::LargeN::Output::kLog);
  return {logs.lower.value, logs.upper.value};
}

bench::Pair RLogPair(double p, std::int64_t n, std::int64_t x) {
  return {bench::RLogLower(p, n, x), bench::RLogUpper(p, n, x)};
}

// The quantile of each case's own lower tail, Prob(Sn <= x), which puts q where the quantile
// has to tell x from x + 1 exactly. The tail is formed once per case and kept, so that only the
// quantiles are timed.
double CaseQ(double p, std::int64_t n, std::int64_t x) {
  static double lastP = std::numeric_limits<double>::quiet_NaN();
  static std::int64_t lastN = -1;
  static std::int64_t lastX = -1;
  static double q = 0.0;
  if (p != lastP || n != lastN || x != lastX) {
    lastP = p;
    lastN = n;
    lastX = x;
    q = Pellmora::LowerTailAccurate(p, n, x);
  }
  return q;
}

bench::Pair EngineQuantile(double p, std::int64_t n, std::int64_t x) {
  return {static_cast<double>(Pellmora::Quantile(p, n, CaseQ(p, n, x))), 0.0};
}

bench::Pair RQuantile(double p, std::int64_t n, std::int64_t x) {
  return {bench::RQuantile(p, n, CaseQ(p, n, x)), 0.0};
}

// The 95 % interval from each case's n and x, its p unused; R's as binom.test takes it.
constexpr double kIntervalLevel = 0.95;

bench::Pair EngineInterval(double, std::int64_t n, std::int64_t x) {
  const Pellmora::Interval interval = Pellmora::ExactInterval(n, x, kIntervalLevel);
  return {interval.lower, interval.upper};
}

bench::Pair RInterval(double, std::int64_t n, std::int64_t x) {
  const bench::RPair interval = bench::RInterval(n, x, kIntervalLevel);
  return {interval.lower, interval.upper};
}

const Function kFunctions[] = {
    {"pair", bench::Engine, bench::R, false},
    {"lower", One<Pellmora::LowerTail>, One<bench::RLower>, false},
    {"upper", One<Pellmora::UpperTail>, One<bench::RUpper>, false},
    {"loglower", One<Pellmora::LogLowerTail>, One<bench::RLogLower>, true},
    {"logupper", One<Pellmora::LogUpperTail>, One<bench::RLogUpper>, true},
    {"logpair", LogPair, RLogPair, true},
    {"point", One<Pellmora::PointProbability>, One<bench::RPoint>, false},
    {"logpoint", One<Pellmora::LogPointProbability>, One<bench::RLogPoint>, true},
    // R's qbinom is a count off in places (its fuzz factor) and its qbeta loses digits far out:
    // both compared loosely and named where they differ, as the logarithms are.
    {"quantile", EngineQuantile, RQuantile, true},
    {"interval", EngineInterval, RInterval, true},
};

// Nanoseconds per call over `iterations` calls. The inputs are read and the results written
// through volatile objects on every call, so that no call can be hoisted or left out.
double Time(bench::Pair (*method)(double, std::int64_t, std::int64_t), const bench::Case& c,
            int iterations) {
  volatile double p = c.p;
  volatile std::int64_t n = c.n;
  volatile std::int64_t x = c.x;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) {
    const bench::Pair r = method(p, n, x);
    gSink = r.lower;
    gSink = r.upper;
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / iterations;
}

struct Timing {
  double engine;
  double r;
};

// Median over `rounds` of both methods' times, the two taking turns, each round `iterations`
// calls of each, so that a burst of load on the machine lands on both.
Timing Interleaved(bench::Pair (*a)(double, std::int64_t, std::int64_t),
                   bench::Pair (*b)(double, std::int64_t, std::int64_t), const bench::Case& c,
                   int rounds, int iterations) {
  std::vector<double> first;
  std::vector<double> second;
  for (int i = 0; i < rounds; ++i) {
    if (i % 2 == 0) {
      first.push_back(Time(a, c, iterations));
      second.push_back(Time(b, c, iterations));
    } else {
      second.push_back(Time(b, c, iterations));
      first.push_back(Time(a, c, iterations));
    }
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return {median(first), median(second)};
}

// The engine's function against R's, each round about 20 us of R's.
Timing Interleaved(const Function& f, const bench::Case& c, int rounds) {
  const double guess = Time(f.r, c, 16);
  const int iterations = std::clamp(static_cast<int>(20000.0 / std::max(guess, 1.0)), 8, 4000);
  return Interleaved(f.engine, f.r, c, rounds, iterations);
}

// Whether the engine's value and R's can be the same function's: R's log tails and its
// logarithms of point probabilities go to -infinity or lose all digits far out, where the
// engine's stay finite, and its dbinom is about 1e-8 off in places, so logarithms are only
// compared where both are finite and R's lies within 0.1 %.
bool Comparable(const Function& f, double engine, double r) {
  if (!f.logs) {
    return Agree(engine, r);
  }
  if (!std::isfinite(r)) {
    return true;
  }
  return std::fabs(engine - r) <= 1e-3 * std::fabs(r) + 1e-300;
}

// The fast path through one copy of the large-n methods (--each ... COPY), portable or fma, in
// place of the one the processor gets: the same functions as kFunctions, the public entry's
// checks left out, so that the two copies are timed alike.
const Pellmora::LargeN::Variant* gFastCopy = nullptr;

template <Pellmora::LargeN::Output kOutput>
bench::Pair CopyPair(double p, std::int64_t n, std::int64_t x) {
  const Pellmora::LargeN::TailPair tails = gFastCopy->tails(p, n, x, kOutput);
  return {tails.lower.value, tails.upper.value};
}

template <bool kUpper, Pellmora::LargeN::Output kOutput>
bench::Pair CopyTail(double p, std::int64_t n, std::int64_t x) {
  return {(kUpper ? gFastCopy->upper : gFastCopy->lower)(p, n, x, kOutput, false).value, 0.0};
}

template <Pellmora::LargeN::Output kOutput>
bench::Pair CopyPoint(double p, std::int64_t n, std::int64_t x) {
  return {gFastCopy->point(p, n, x, kOutput).value, 0.0};
}

std::optional<Function> OnCopy(const Function& f) {
  using Pellmora::LargeN::Output;
  const std::pair<const char*, bench::Pair (*)(double, std::int64_t, std::int64_t)> table[] = {
      {"pair", CopyPair<Output::kValue>},         {"lower", CopyTail<false, Output::kValue>},
      {"upper", CopyTail<true, Output::kValue>},  {"loglower", CopyTail<false, Output::kLog>},
      {"logupper", CopyTail<true, Output::kLog>}, {"logpair", CopyPair<Output::kLog>},
      {"point", CopyPoint<Output::kValue>},       {"logpoint", CopyPoint<Output::kLog>},
  };
  for (const auto& [name, engine] : table) {
    if (f.name == std::string(name)) {
      return Function{f.name, engine, f.r, f.logs};
    }
  }
  return std::nullopt;
}

// Each case's engine and R times, and for a case above R's time a second measurement, so
// that noise can be told from a slow case.
int TimeEach(const Function& f, const std::vector<bench::Case>& cases, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  std::fprintf(out, "# kind\tp\tn\tx\tengine_ns\tr_ns\trerun_engine_ns\trerun_r_ns\n");
  for (const bench::Case& c : cases) {
    const bench::Pair e = f.engine(c.p, c.n, c.x);
    const bench::Pair r = f.r(c.p, c.n, c.x);
    if (!Comparable(f, e.lower, r.lower) || !Comparable(f, e.upper, r.upper)) {
      // R's log tails lose all their digits in places (pbeta's log.p underflows on its way,
      // and says so on stdout): such a case is timed all the same, and named here.
      if (f.logs) {
        std::fprintf(stderr, "%s: R differs at %s: %.17g against R's %.17g, %.17g against %.17g\n",
                     f.name, c.Name().c_str(), e.lower, r.lower, e.upper, r.upper);
      } else {
        std::fprintf(stderr, "%s: engine and R differ at %s: %.17g %.17g, %.17g %.17g\n", f.name,
                     c.Name().c_str(), e.lower, r.lower, e.upper, r.upper);
        std::fclose(out);
        return 1;
      }
    }
    const Timing first = Interleaved(f, c, 7);
    Timing again{0.0, 0.0};
    if (first.engine > first.r) {
      again = Interleaved(f, c, 15);
    }
    std::fprintf(out, "%s\t%s\t%lld\t%lld\t%.2f\t%.2f\t%.2f\t%.2f\n", c.xName.c_str(),
                 c.pName.c_str(), static_cast<long long>(c.n), static_cast<long long>(c.x),
                 first.engine, first.r, again.engine, again.r);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// The sets the functions are timed on: the random set with its small means, the grid from
// n = 1030 on, and the typed set.
std::vector<bench::Case> SetOf(const std::string& name) {
  if (name == "random") {
    std::vector<bench::Case> cases = bench::RandomCases(kRandomCases, kRandomSeed);
    const std::vector<bench::Case> small = bench::SmallMeanCases(kSmallMeanCases, kSmallMeanSeed);
    cases.insert(cases.end(), small.begin(), small.end());
    return cases;
  }
  if (name == "grid") {
    std::vector<bench::Case> grid = bench::Cases();
    std::erase_if(grid, [](const bench::Case& c) { return c.n <= Pellmora::kMaxDirectN; });
    return grid;
  }
  if (name == "typed") {
    return bench::TypedCases(2147483647);
  }
  return {};
}

// The copy of the large-n methods the accurate mode takes (--accurate ... COPY), or none for the
// public functions, which take the one the processor gets.
const Pellmora::LargeN::Variant* gCopy = nullptr;

// A correctly rounded quantity and its fast counterpart, through the public functions or the
// chosen copy: the pairs' evaluation, then the wide one where it does not settle the rounding,
// as LargeN::CorrectlyRounded takes them; the fast one as the public function takes it (the
// direct sums for the tails up to kMaxDirectN, which no copy has).
template <Pellmora::Quantity Q, bool Logs>
bench::Pair AccurateOf(double p, std::int64_t n, std::int64_t x) {
  using Pellmora::Quantity;
  if (gCopy == nullptr) {
    switch (Q) {
      case Quantity::kLower:
        return {
            Logs ? Pellmora::LogLowerTailAccurate(p, n, x) : Pellmora::LowerTailAccurate(p, n, x),
            0.0};
      case Quantity::kUpper:
        return {
            Logs ? Pellmora::LogUpperTailAccurate(p, n, x) : Pellmora::UpperTailAccurate(p, n, x),
            0.0};
      case Quantity::kPoint:
        return {Logs ? Pellmora::LogPointProbabilityAccurate(p, n, x)
                     : Pellmora::PointProbabilityAccurate(p, n, x),
                0.0};
    }
  }
  const double value = gCopy->precise(Q, p, n, x, Logs);
  return {std::isnan(value) ? Pellmora::Wide::CorrectlyRounded(Q, p, n, x, Logs) : value, 0.0};
}

template <Pellmora::Quantity Q, bool Logs>
bench::Pair FastOf(double p, std::int64_t n, std::int64_t x) {
  using Pellmora::Quantity;
  if (gCopy == nullptr || (!Logs && Q != Quantity::kPoint && n <= Pellmora::kMaxDirectN)) {
    switch (Q) {
      case Quantity::kLower:
        return {Logs ? Pellmora::LogLowerTail(p, n, x) : Pellmora::LowerTail(p, n, x), 0.0};
      case Quantity::kUpper:
        return {Logs ? Pellmora::LogUpperTail(p, n, x) : Pellmora::UpperTail(p, n, x), 0.0};
      case Quantity::kPoint:
        return {Logs ? Pellmora::LogPointProbability(p, n, x) : Pellmora::PointProbability(p, n, x),
                0.0};
    }
  }
  const auto output = Logs ? Pellmora::LargeN::Output::kLog : Pellmora::LargeN::Output::kValue;
  switch (Q) {
    case Quantity::kLower:
      return {gCopy->lower(p, n, x, output, false).value, 0.0};
    case Quantity::kUpper:
      return {gCopy->upper(p, n, x, output, false).value, 0.0};
    case Quantity::kPoint:
      return {gCopy->point(p, n, x, output).value, 0.0};
  }
  return {};
}

struct AccurateFunction {
  const char* name;
  Pellmora::Quantity quantity;
  bool logs;
  bench::Pair (*accurate)(double p, std::int64_t n, std::int64_t x);
  bench::Pair (*fast)(double p, std::int64_t n, std::int64_t x);
};

template <Pellmora::Quantity Q, bool Logs>
constexpr AccurateFunction AccurateEntry(const char* name) {
  return {name, Q, Logs, AccurateOf<Q, Logs>, FastOf<Q, Logs>};
}

// Both tails from one call, as the console's full precision takes them, through the public
// functions whatever the copy.
bench::Pair AccurateTails(double p, std::int64_t n, std::int64_t x) {
  const Pellmora::TailPair t = Pellmora::TailsAccurate(p, n, x);
  return {t.lower, t.upper};
}

bench::Pair FastTails(double p, std::int64_t n, std::int64_t x) {
  const Pellmora::TailPair t = Pellmora::Tails(p, n, x);
  return {t.lower, t.upper};
}

const AccurateFunction kAccurateFunctions[] = {
    {"pair", Pellmora::Quantity::kLower, false, AccurateTails, FastTails},
    AccurateEntry<Pellmora::Quantity::kLower, false>("lower"),
    AccurateEntry<Pellmora::Quantity::kUpper, false>("upper"),
    AccurateEntry<Pellmora::Quantity::kLower, true>("loglower"),
    AccurateEntry<Pellmora::Quantity::kUpper, true>("logupper"),
    AccurateEntry<Pellmora::Quantity::kPoint, false>("point"),
    AccurateEntry<Pellmora::Quantity::kPoint, true>("logpoint"),
};

// The processor's name as the kernel gives it, for the figures.
std::string Processor() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      return colon == std::string::npos ? line
                                        : line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown";
}

// Each case's accurate and fast times, interleaved, each round about 40 us of the two together,
// and whether the pairs' evaluation left the case to the wide one. The accurate value must be
// within kTailAccuracy of the fast one (a few ulps more for the direct sums' small tails and
// near the least double), so that a wrong copy or function shows here.
int TimeAccurate(const AccurateFunction& f, const std::string& set,
                 const std::vector<bench::Case>& cases, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  const std::vector<Pellmora::LargeN::Variant> variants = Pellmora::LargeN::Variants();
  const Pellmora::LargeN::Variant& copy = gCopy != nullptr ? *gCopy : variants.back();
  std::fprintf(out, "# function: %s; set: %s; copy: %s%s; processor: %s\n", f.name, set.c_str(),
               copy.name, gCopy != nullptr ? "" : " (the processor's)", Processor().c_str());
  std::fprintf(out, "# kind\tp\tn\tx\taccurate_ns\tfast_ns\twide\n");
  const bool both = f.accurate == AccurateTails;
  for (const bench::Case& c : cases) {
    const bench::Pair accuratePair = f.accurate(c.p, c.n, c.x);
    const bench::Pair fastPair = f.fast(c.p, c.n, c.x);
    for (int side = 0; side < (both ? 2 : 1); ++side) {
      const double accurate = side == 0 ? accuratePair.lower : accuratePair.upper;
      const double fast = side == 0 ? fastPair.lower : fastPair.upper;
      const double tolerance = f.logs ? 1e-13 * std::fabs(accurate) + 1e-300 : 1e-13 * accurate;
      if (!(std::fabs(accurate - fast) <= tolerance) &&
          !(std::fabs(accurate) < 1e-280 && std::fabs(fast) < 1e-280) &&
          !(c.n <= Pellmora::kMaxDirectN && std::fabs(accurate - fast) <= 1e-13)) {
        std::fprintf(stderr, "%s: accurate and fast differ at %s: %.17g against %.17g\n", f.name,
                     c.Name().c_str(), accurate, fast);
        std::fclose(out);
        return 1;
      }
    }
    const bool wide =
        std::isnan(copy.precise(f.quantity, c.p, c.n, c.x, f.logs)) ||
        (both && std::isnan(copy.precise(Pellmora::Quantity::kUpper, c.p, c.n, c.x, false)));
    const double guess = Time(f.accurate, c, 4) + Time(f.fast, c, 4);
    const int iterations = std::clamp(static_cast<int>(40000.0 / std::max(guess, 1.0)), 4, 4000);
    const Timing t = Interleaved(f.accurate, f.fast, c, 7, iterations);
    std::fprintf(out, "%s\t%s\t%lld\t%lld\t%.2f\t%.2f\t%d\n", c.xName.c_str(), c.pName.c_str(),
                 static_cast<long long>(c.n), static_cast<long long>(c.x), t.engine, t.r,
                 wide ? 1 : 0);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// The knobs of engine/large_n_limits.hpp, each re-derived where its two sides cost the same:
// both methods timed on inputs across the threshold, named knob/KNOB/.../METHOD.
void Knob(const std::string& name, Pellmora::LargeN::Method method, double p, std::int64_t n,
          std::int64_t k) {
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(Pellmora::LargeN::UpperBy(method, p, n, k).value);
    }
  });
}

void RegisterKnobs() {
  using Pellmora::LargeN::Method;
  const auto both = [](const std::string& name, double p, std::int64_t n, std::int64_t k, Method a,
                       const char* aName, Method b, const char* bName) {
    Knob(name + "/" + aName, a, p, n, k);
    Knob(name + "/" + bName, b, p, n, k);
  };
  // kTermFall and kLargeCount: the terms one by one against the fraction, by the ratio of
  // the first two terms, for counts below and above kLargeCount.
  for (const std::int64_t k : {30, 100, 300, 1000, 5000}) {
    const std::int64_t n = 100 * k;
    for (const double fall : {0.01, 0.03, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5}) {
      // (n - k) p / ((k + 1) q) = fall
      const double ratio = fall * static_cast<double>(k + 1) / static_cast<double>(n - k);
      const double p = ratio / (1.0 + ratio);
      char name[96];
      std::snprintf(name, sizeof name, "knob/term_fall/k:%lld/fall:%.2f", static_cast<long long>(k),
                    fall);
      both(name, p, n, k, Method::kTermSum, "terms", Method::kFraction, "fraction");
    }
  }
  // kSeriesMinimum and kSeriesVariances: the series against the fraction by the distance from
  // the mean in standard deviations, for the smaller parameter at each power of 2 (p = 1/2, so
  // both are about n / 2), and for a small mean against a large n.
  for (int e = 5; e <= 20; ++e) {
    for (const bool small : {false, true}) {
      const std::int64_t half = std::int64_t{1} << e;
      const std::int64_t n = small ? std::int64_t{1} << 40 : 2 * half;
      const double p = small ? static_cast<double>(half) / static_cast<double>(n) : 0.5;
      const double sd = std::sqrt(static_cast<double>(n) * p * (1.0 - p));
      for (double t = 0.5; t <= 10.0; t += 0.5) {
        const auto k =
            static_cast<std::int64_t>(std::ceil((static_cast<double>(n) + 1.0) * p + t * sd));
        if (k >= n - 40) {
          continue;
        }
        char name[96];
        std::snprintf(name, sizeof name, "knob/series_reach/%s:2^%d/sd:%.1f",
                      small ? "mean" : "half", e, t);
        both(name, p, n, k, Method::kSeries, "series", Method::kFraction, "fraction");
      }
    }
  }
  // kTermSumMaximum: the few terms up to n against the fraction, by their number b.
  for (const std::int64_t b : {2, 4, 6, 8, 12, 16, 24, 32}) {
    for (const double p : {0.99, 0.999999}) {
      const std::int64_t n = 100000;
      const auto k = n - b + 1;
      char name[96];
      std::snprintf(name, sizeof name, "knob/term_sum_maximum/p:%g/b:%lld", p,
                    static_cast<long long>(b));
      both(name, p, n, k, Method::kTermSum, "terms", Method::kFraction, "fraction");
    }
  }
  // kSmallCount and kSmallCountMean: the falling product against Loader's form.
  for (const double mean : {0.01, 1.0, 4.0, 16.0, 64.0}) {
    for (std::int64_t k = 3; k <= 31; k += 2) {
      const std::int64_t n = 1000000;
      const double p = mean / static_cast<double>(n);
      char name[96];
      std::snprintf(name, sizeof name, "knob/small_count/mean:%g/k:%lld", mean,
                    static_cast<long long>(k));
      for (const bool falling : {true, false}) {
        benchmark::RegisterBenchmark(
            (std::string(name) + (falling ? "/falling" : "/loader")).c_str(),
            [=](benchmark::State& state) {
              for (auto _ : state) {
                benchmark::DoNotOptimize(Pellmora::LargeN::TermBy(falling, p, n, k));
              }
            });
      }
    }
  }
  // kEstimateVariances and kUnderflowVariances: whole tails from 25 to 45 standard deviations
  // out, across the underflow edge (about 38.6), where the estimate and the bound are tried.
  for (const double t : {25.0, 30.0, 35.0, 38.0, 39.0, 40.0, 45.0}) {
    const std::int64_t n = 100000000;
    const double p = 0.3;
    const double mean = static_cast<double>(n) * p;
    const auto k = static_cast<std::int64_t>(mean + t * std::sqrt(mean * (1.0 - p)));
    char name[96];
    std::snprintf(name, sizeof name, "knob/underflow_estimate/sd:%.0f", t);
    benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
      for (auto _ : state) {
        benchmark::DoNotOptimize(Pellmora::UpperTail(p, n, k));
      }
    });
  }
}

// The knobs of the fast path's own switches: kLogCoarseVariances, where a log tail first tries
// the bound that lets its term be formed in double, by the distance from the mean in standard
// deviations on both sides of it (10 at its 100 variances).
void RegisterFastPathKnobs() {
  for (const double t : {6.0, 10.0, 12.0, 14.0, 16.0, 20.0, 30.0}) {
    const std::int64_t n = 100000000;
    const double p = 0.3;
    const double mean = static_cast<double>(n) * p;
    const auto k = static_cast<std::int64_t>(mean + t * std::sqrt(mean * (1.0 - p)));
    char name[96];
    std::snprintf(name, sizeof name, "knob/log_coarse/sd:%.0f", t);
    benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
      for (auto _ : state) {
        benchmark::DoNotOptimize(Pellmora::LogUpperTail(p, n, k));
      }
    });
  }
}

// The copy of the large-n methods named NAME on this processor, or none.
const Pellmora::LargeN::Variant* CopyNamed(const char* name) {
  static const std::vector<Pellmora::LargeN::Variant> variants = Pellmora::LargeN::Variants();
  for (const Pellmora::LargeN::Variant& v : variants) {
    if (v.name == std::string(name)) {
      return &v;
    }
  }
  std::fprintf(stderr, "no copy %s on this processor\n", name);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--each") == 0) {
    const std::vector<bench::Case> cases = SetOf(argv[3]);
    if (argc == 6) {
      gFastCopy = CopyNamed(argv[5]);
      if (gFastCopy == nullptr) {
        return 2;
      }
    }
    for (const Function& f : kFunctions) {
      if (f.name == std::string(argv[2]) && !cases.empty()) {
        if (gFastCopy == nullptr) {
          return TimeEach(f, cases, argv[4]);
        }
        if (const std::optional<Function> copy = OnCopy(f)) {
          return TimeEach(*copy, cases, argv[4]);
        }
      }
    }
    std::fprintf(stderr, "--each FUNCTION SET FILE [COPY]: unknown function, set or copy\n");
    return 2;
  }
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--accurate") == 0) {
    const std::vector<bench::Case> cases = SetOf(argv[3]);
    if (argc == 6) {
      gCopy = CopyNamed(argv[5]);
      if (gCopy == nullptr) {
        return 2;
      }
    }
    for (const AccurateFunction& f : kAccurateFunctions) {
      if (f.name == std::string(argv[2]) && !cases.empty()) {
        return TimeAccurate(f, argv[3], cases, argv[4]);
      }
    }
    std::fprintf(stderr, "--accurate FUNCTION SET FILE [COPY]: unknown function or set\n");
    return 2;
  }
  if (argc == 3 && std::strcmp(argv[1], "--random-set") == 0) {
    return TimeEach(kFunctions[0], SetOf("random"), argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--grid-set") == 0) {
    return TimeEach(kFunctions[0], SetOf("grid"), argv[2]);
  }
  if (argc == 2 && std::strcmp(argv[1], "--random-cases") == 0) {
    for (const bench::Case& c : bench::RandomCases(kRandomCases, kRandomSeed)) {
      std::printf("%a %lld %lld %s\n", c.p, static_cast<long long>(c.n),
                  static_cast<long long>(c.x), c.xName.c_str());
    }
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--small-mean-cases") == 0) {
    for (const bench::Case& c : bench::SmallMeanCases(kSmallMeanCases, kSmallMeanSeed)) {
      std::printf("%a %lld %lld %s\n", c.p, static_cast<long long>(c.n),
                  static_cast<long long>(c.x), c.xName.c_str());
    }
    return 0;
  }
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::int64_t maxSumsN = smoke ? 1030 : 20000;
  RegisterKnobs();
  RegisterFastPathKnobs();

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
