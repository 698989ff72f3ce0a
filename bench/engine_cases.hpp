// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The engine's benchmark inputs and the ways of computing both tails that are compared on
// them: this engine, the bare Boost incomplete beta pair (the floor above kMaxDirectN), R's
// pbinom pair (the fastest peer; bench/r_pair.cpp), the direct sums alone, whose cost grows
// with n^2, and the plain loops of ProbPattern * Combi that the direct sums match bit for
// bit.

#include "bench/r_pair.hpp"
#include "engine/binomial.hpp"
#include "engine/direct_sums.hpp"
#include "engine/internal.hpp"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace bench {

struct Case {
  double p;
  std::string pName;
  std::int64_t n;
  std::int64_t x;
  std::string xName;

  // "n:1030/p:0.5/x:mean", the part of a result's name after the method.
  std::string Name() const { return "n:" + std::to_string(n) + "/p:" + pName + "/x:" + xName; }
};

struct Pair {
  double lower;
  double upper;
};

inline Pair Engine(double p, std::int64_t n, std::int64_t x) {
  const Pellmora::TailPair tails = Pellmora::Tails(p, n, x);
  return {tails.lower, tails.upper};
}

// The direct sums take counts of 32 bits: n up to 20000 here.
inline Pair Sums(double p, std::int64_t n, std::int64_t x) {
  const auto n32 = static_cast<std::int32_t>(n);
  const auto x32 = static_cast<std::int32_t>(x);
  return {Pellmora::LowerTailSum(p, n32, x32), Pellmora::UpperTailSum(p, n32, x32)};
}

inline Pair Plain(double p, std::int64_t n, std::int64_t x) {
  const auto n32 = static_cast<std::int32_t>(n);
  const auto x32 = static_cast<std::int32_t>(x);
  return {Pellmora::PlainSums::Lower(p, n32, x32), Pellmora::PlainSums::Upper(p, n32, x32)};
}

// Only the exponentials that both tails need, one per k as in ProbPattern (the cases
// with 0 < p < 1): the part of the direct sums' cost that the platform's exp sets. Where
// p^k (1 - p)^(n - k) is subnormal, each takes the processor's slow path.
inline Pair Exps(double p, std::int64_t n, std::int64_t x) {
  const double logP = std::log(p);
  const double logQ = std::log(1.0 - p);
  const auto nn = static_cast<double>(n);
  Pair r = {0.0, 0.0};
  for (std::int64_t k = 0; k <= n; ++k) {
    const auto kk = static_cast<double>(k);
    const double e = k == 0   ? std::exp(logQ * nn)
                     : k == n ? std::exp(logP * nn)
                              : std::exp(logP * kk + logQ * (nn - kk));
    (k <= x ? r.lower : r.upper) += e;
  }
  return r;
}

inline Pair Boost(double p, std::int64_t n, std::int64_t x) {
  const auto k = static_cast<double>(x);
  const auto rest = static_cast<double>(n - x);
  return {boost::math::ibetac(k + 1.0, rest, p), boost::math::ibeta(k, rest + 1.0, p)};
}

inline Pair R(double p, std::int64_t n, std::int64_t x) {
  const RPair r = RPbinomPair(p, n, x);
  return {r.lower, r.upper};
}

// Up to n = 20,000, where the direct sums are timed: x at the mean and ten standard
// deviations out towards the far bound. From n = 1030 on, the grid the large-n budget is
// judged on: n from 1030 to 2^31 - 1, six p, and x at the mean, one either side, three and
// ten standard deviations either side (clamped to 0 ... n), 0, 1 and n - 1. A point that
// falls on an x already taken is left out.
inline std::vector<Case> Cases() {
  std::vector<Case> cases;
  const auto add = [&cases](double p, const std::string& pName, std::int64_t n, double at,
                            const std::string& xName) {
    const auto x = static_cast<std::int64_t>(std::clamp(at, 0.0, static_cast<double>(n)));
    for (const Case& c : cases) {
      if (c.p == p && c.n == n && c.x == x) {
        return;
      }
    }
    cases.push_back({p, pName, n, x, xName});
  };
  const std::tuple<double, const char*> sumsPs[] = {
      {0.5, "0.5"}, {1e-6, "1e-6"}, {1.0 - 1e-6, "1-1e-6"}};
  for (const auto& [p, pName] : sumsPs) {
    for (const std::int64_t n : {1, 10, 100, 1029, 20000}) {
      const double mean = static_cast<double>(n) * p;
      const double sd = std::sqrt(mean * (1.0 - p));
      add(p, pName, n, std::round(mean), "mean");
      add(p, pName, n, p <= 0.5 ? std::ceil(mean + 10.0 * sd) : std::floor(mean - 10.0 * sd),
          "tail");
    }
  }
  const std::tuple<double, const char*> ps[] = {{0.5, "0.5"},       {0.3, "0.3"},
                                                {1.0 / 3.0, "1/3"}, {0.01, "0.01"},
                                                {1e-6, "1e-6"},     {1.0 - 1e-6, "1-1e-6"}};
  for (const auto& [p, pName] : ps) {
    for (const std::int64_t n :
         {1030, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 2147483647}) {
      const auto nn = static_cast<double>(n);
      const double mean = std::round(nn * p);
      const double sd = std::sqrt(nn * p * (1.0 - p));
      add(p, pName, n, mean, "mean");
      add(p, pName, n, mean - 1.0, "mean-1");
      add(p, pName, n, mean + 1.0, "mean+1");
      add(p, pName, n, std::round(nn * p - 3.0 * sd), "-3sd");
      add(p, pName, n, std::round(nn * p + 3.0 * sd), "+3sd");
      add(p, pName, n, std::round(nn * p - 10.0 * sd), "-10sd");
      add(p, pName, n, std::round(nn * p + 10.0 * sd), "+10sd");
      add(p, pName, n, 0.0, "0");
      add(p, pName, n, 1.0, "1");
      add(p, pName, n, nn - 1.0, "n-1");
    }
  }
  return cases;
}

// The direct sums against their plain loops, where the sums cost most: n from 500 to
// kMaxDirectN, x at the quarters. Both tails together cost about n^2 / 2 coefficient steps
// wherever x is.
inline std::vector<Case> DirectSumCases() {
  const std::tuple<double, const char*> ps[] = {{0.5, "0.5"}, {0.3, "0.3"}};
  const std::tuple<int, const char*> quarters[] = {{1, "0.25n"}, {2, "0.5n"}, {3, "0.75n"}};
  std::vector<Case> cases;
  for (const auto& [p, pName] : ps) {
    for (const std::int64_t n : {500, 750, 1000, Pellmora::kMaxDirectN}) {
      for (const auto& [quarter, xName] : quarters) {
        cases.push_back({p, pName, n, quarter * n / 4, xName});
      }
    }
  }
  return cases;
}

}  // namespace bench

namespace bench {

// Off the grid: a fixed-seed random set over n >= 1030, in five kinds of x, each with p
// drawn from four families (log-uniform small, uniform, one minus log-uniform small, and
// near 1/2): x anywhere within 40 standard deviations; x near 0 or near n; x at the methods'
// switches (eight standard deviations out, or about 40 successes or failures); small means
// of 20 to 2000 with x 4 to 9 standard deviations out; and tails near the underflow edge,
// where the tail's logarithm lies between about -700 and -820. n is log-uniform from 1030 to
// 2^31 - 1 throughout.
inline std::vector<Case> RandomCases(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto logUniform = [&](double low, double high) {
    return std::exp(std::log(low) + unit(random) * (std::log(high) - std::log(low)));
  };
  const auto family = [&]() {
    switch (random() % 4) {
      case 0:
        return logUniform(1e-12, 0.1);
      case 1:
        return unit(random);
      case 2:
        return 1.0 - logUniform(1e-12, 0.1);
      default:
        return 0.5 + (unit(random) - 0.5) * 2e-3;
    }
  };
  const char* kinds[] = {"spread", "edge", "switch", "small-mean", "underflow"};
  std::vector<Case> cases;
  while (cases.size() < count) {
    const auto n = static_cast<std::int64_t>(logUniform(1030.0, 2147483647.0));
    const std::size_t kind = cases.size() % 5;
    double p = family();
    double at = 0.0;
    const double sign = unit(random) < 0.5 ? -1.0 : 1.0;
    if (kind == 3) {
      p = logUniform(20.0, 2000.0) / static_cast<double>(n);
      if (unit(random) < 0.5) {
        p = 1.0 - p;
      }
    }
    if (!(p > 0.0 && p < 1.0)) {
      continue;
    }
    const double mean = static_cast<double>(n) * p;
    const double sd = std::sqrt(mean * (1.0 - p));
    switch (kind) {
      case 0:
        at = mean + (unit(random) * 80.0 - 40.0) * sd;
        break;
      case 1:
        at = unit(random) < 0.5 ? std::floor(unit(random) * 21.0)
                                : static_cast<double>(n) - std::floor(unit(random) * 21.0);
        break;
      case 2:
        at = unit(random) < 0.5   ? mean + sign * (8.0 + (unit(random) - 0.5)) * sd
             : unit(random) < 0.5 ? 30.0 + std::floor(unit(random) * 25.0)
                                  : static_cast<double>(n) - 30.0 - std::floor(unit(random) * 25.0);
        break;
      case 3:
        at = mean + sign * (4.0 + 5.0 * unit(random)) * sd;
        break;
      default:
        at = mean + sign * std::sqrt(2.0 * (700.0 + 120.0 * unit(random))) * sd;
        break;
    }
    const auto x =
        static_cast<std::int64_t>(std::clamp(std::round(at), 0.0, static_cast<double>(n)));
    char pName[32];
    std::snprintf(pName, sizeof pName, "%.17g", p);
    cases.push_back({p, pName, n, x, kinds[kind]});
  }
  return cases;
}

// Small means of 10 to 2000 at 3 to 10 standard deviations, either way, for n from 1030 to
// 20,000, where the fraction and the terms one by one meet and the binomial term's cost weighs
// most: a set of its own beside RandomCases, whose requests the references were made from.
inline std::vector<Case> SmallMeanCases(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Case> cases;
  while (cases.size() < count) {
    const auto n = static_cast<std::int64_t>(
        std::exp(std::log(1030.0) + unit(random) * std::log(20000.0 / 1030.0)));
    const double mean = std::exp(std::log(10.0) + unit(random) * std::log(2000.0 / 10.0));
    double p = mean / static_cast<double>(n);
    if (!(p > 0.0 && p < 0.5)) {
      continue;
    }
    if (unit(random) < 0.5) {
      p = 1.0 - p;
    }
    const double m = static_cast<double>(n) * p;
    const double sd = std::sqrt(m * (1.0 - p));
    const double sign = unit(random) < 0.5 ? -1.0 : 1.0;
    const double at = m + sign * (3.0 + 7.0 * unit(random)) * sd;
    const auto x =
        static_cast<std::int64_t>(std::clamp(std::round(at), 0.0, static_cast<double>(n)));
    char pName[32];
    std::snprintf(pName, sizeof pName, "%.17g", p);
    cases.push_back({p, pName, n, x, "small-mean-n"});
  }
  return cases;
}

// The inputs a person types: p with one to three decimals, round n (10^k, 10^k - 1, 10^k + 1,
// 2 10^k and 5 10^k from 1000 on, and 2^31 - 1 ... up to `largest`), and x at the floor, ceiling
// and rounding of n p and of (n + 1) p and one either side of each: where (n + 1) p lands on or
// beside a count. Above kMaxDirectN only, where the methods are.
inline std::vector<Case> TypedCases(std::int64_t largest) {
  const char* const ps[] = {"0.1",   "0.2",  "0.3",  "0.4",   "0.5",   "0.6",   "0.7",
                            "0.8",   "0.9",  "0.15", "0.35",  "0.01",  "0.05",  "0.25",
                            "0.75",  "0.95", "0.99", "0.001", "0.999", "0.005", "0.02",
                            "0.125", "0.45", "0.55", "0.65",  "0.85"};
  std::vector<std::int64_t> ns;
  for (std::int64_t power = 1000; power <= largest; power *= 10) {
    for (const std::int64_t n : {power - 1, power, power + 1, 2 * power, 5 * power}) {
      if (n > Pellmora::kMaxDirectN && n <= largest) {
        ns.push_back(n);
      }
    }
    if (power > largest / 10) {
      break;
    }
  }
  if (largest >= 2147483647) {
    ns.push_back(2147483647);
  }
  std::vector<Case> cases;
  for (const std::int64_t n : ns) {
    for (const char* pText : ps) {
      const double p = std::strtod(pText, nullptr);
      const auto nn = static_cast<double>(n);
      std::vector<std::int64_t> xs;
      for (const double centre : {nn * p, (nn + 1.0) * p}) {
        for (const double at : {std::floor(centre), std::ceil(centre), std::round(centre)}) {
          for (const double offset : {-1.0, 0.0, 1.0}) {
            const auto x = static_cast<std::int64_t>(std::clamp(at + offset, 0.0, nn));
            if (std::find(xs.begin(), xs.end(), x) == xs.end()) {
              xs.push_back(x);
            }
          }
        }
      }
      for (const std::int64_t x : xs) {
        cases.push_back({p, pText, n, x, "typed"});
      }
    }
  }
  return cases;
}

}  // namespace bench
