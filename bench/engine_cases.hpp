#pragma once

// The engine's benchmark inputs and the ways of computing both tails that are compared on
// them: this engine, the bare Boost incomplete beta pair (the floor above kMaxDirectN), the
// direct sums alone, whose cost grows with n^2, and the plain loops of ProbPattern * Combi
// that the direct sums match bit for bit.

#include "engine/binomial.hpp"
#include "engine/direct_sums_reference.hpp"
#include "engine/internal.hpp"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace bench {

struct Case {
  double p;
  std::string pName;
  std::int32_t n;
  std::int32_t x;
  std::string xName;

  // "n:1030/p:0.5/x:mean", the part of a result's name after the method.
  std::string Name() const { return "n:" + std::to_string(n) + "/p:" + pName + "/x:" + xName; }
};

struct Pair {
  double lower;
  double upper;
};

inline Pair Engine(double p, std::int32_t n, std::int32_t x) {
  return {Pellmora::LowerTail(p, n, x), Pellmora::UpperTail(p, n, x)};
}

inline Pair Sums(double p, std::int32_t n, std::int32_t x) {
  return {Pellmora::LowerTailSum(p, n, x), Pellmora::UpperTailSum(p, n, x)};
}

inline Pair Plain(double p, std::int32_t n, std::int32_t x) {
  return {Pellmora::PlainSums::Lower(p, n, x), Pellmora::PlainSums::Upper(p, n, x)};
}

// Only the exponentials that both tails need, one per k as in ProbPattern (the cases
// with 0 < p < 1): the part of the direct sums' cost that the platform's exp sets. Where
// p^k (1 - p)^(n - k) is subnormal, each takes the processor's slow path.
inline Pair Exps(double p, std::int32_t n, std::int32_t x) {
  const double logP = std::log(p);
  const double logQ = std::log(1.0 - p);
  Pair r = {0.0, 0.0};
  for (std::int32_t k = 0; k <= n; ++k) {
    const double e = k == 0   ? std::exp(logQ * n)
                     : k == n ? std::exp(logP * n)
                              : std::exp(logP * k + logQ * (n - k));
    (k <= x ? r.lower : r.upper) += e;
  }
  return r;
}

inline Pair Boost(double p, std::int32_t n, std::int32_t x) {
  const double k = x;
  const double rest = n - x;
  return {boost::math::ibetac(k + 1.0, rest, p), boost::math::ibeta(k, rest + 1.0, p)};
}

// x at the mean, and ten standard deviations out towards the far bound (clamped to 0 ... n),
// the second left out where it is the first.
inline std::vector<Case> Cases() {
  const std::int32_t ns[] = {1, 10, 100, 1029, 1030, 10000, 20000, 1000000, 1000000000, 2147483647};
  const std::tuple<double, const char*> ps[] = {
      {0.5, "0.5"}, {1e-6, "1e-6"}, {1.0 - 1e-6, "1-1e-6"}};
  std::vector<Case> cases;
  for (const auto& [p, pName] : ps) {
    for (const std::int32_t n : ns) {
      const double mean = n * p;
      const double sd = std::sqrt(n * p * (1.0 - p));
      const double far = p <= 0.5 ? std::ceil(mean + 10.0 * sd) : std::floor(mean - 10.0 * sd);
      const auto clamp = [n](double v) {
        return static_cast<std::int32_t>(std::clamp(v, 0.0, static_cast<double>(n)));
      };
      const std::int32_t xMean = clamp(std::round(mean));
      const std::int32_t xFar = clamp(far);
      cases.push_back({p, pName, n, xMean, "mean"});
      if (xFar != xMean) {
        cases.push_back({p, pName, n, xFar, "tail"});
      }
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
    for (const std::int32_t n : {500, 750, 1000, Pellmora::kMaxDirectN}) {
      for (const auto& [quarter, xName] : quarters) {
        cases.push_back({p, pName, n, quarter * n / 4, xName});
      }
    }
  }
  return cases;
}

}  // namespace bench
