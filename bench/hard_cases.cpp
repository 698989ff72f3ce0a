// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The search for hard cases of the correctly rounded path: inputs whose quantity lies very near
// the midpoint between two doubles, found from the pairs' own value (to about 2^-100) over many
// random and typed requests. Prints the nearest ones, per quantity, with their distance from the
// midpoint in units in the last place; tests/reference/gen_hard_cases.py confirms them at high
// precision and writes hard_cases.txt.
//   hard_cases [REQUESTS [SEED]]

#include "engine/variant.hpp"

#include "engine/large_n.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

namespace Impl = Pellmora::LargeN::PELLMORA_LARGE_N_VARIANT;

struct Candidate {
  double distance;  // from the midpoint, in ulps
  double p;
  std::int64_t n;
  std::int64_t x;
};

// How far value 2^exponent lies from the nearest midpoint between doubles, in units of the
// spacing there; NaN where the value is no finite double's neighbour. Both are scaled to units of
// that spacing, exactly (the value then lies near an integer below 2^53).
double MidpointDistance(const Impl::Approximation& a) {
  const double nearest = std::fabs(Impl::Nearest(a.value, a.exponent));
  if (!std::isfinite(nearest) || nearest == 0.0) {
    return std::nan("");
  }
  const std::int64_t unit = nearest < 0x1p-1022 ? -1074 : Impl::BinaryExponent(nearest) - 52;
  const double hi = Impl::Scaled(std::fabs(a.value.hi), a.exponent - unit);
  const double lo = Impl::Scaled(a.value.hi < 0.0 ? -a.value.lo : a.value.lo, a.exponent - unit);
  const double units = Impl::Scaled(nearest, -unit);
  return 0.5 - std::fabs((hi - units) + lo);
}

}  // namespace

int main(int argc, char** argv) {
  const long requests = argc > 1 ? std::atol(argv[1]) : 200000;
  std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20270103);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr int kQuantities = 6;
  constexpr int kKept = 12;
  const char* names[kQuantities] = {"lower", "upper", "loglower", "logupper", "point", "logpoint"};
  std::vector<Candidate> best[kQuantities];
  const double typedP[] = {0.1,  0.2,  0.3,  0.4,  0.5,  0.6,   0.7,  0.8,  0.9,   0.01,
                           0.05, 0.25, 0.75, 0.95, 0.99, 0.001, 0.15, 0.35, 0.125, 0.999};
  for (long i = 0; i < requests; ++i) {
    double p = 0.0;
    std::int64_t n = 0;
    if (i % 2 == 0) {
      p = unit(random) < 0.7 ? unit(random) : std::pow(10.0, -12.0 * unit(random));
      n = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::exp(unit(random) * 36.7)));
    } else {
      p = typedP[random() % (sizeof typedP / sizeof typedP[0])];
      const double mantissa[] = {1.0, 2.0, 5.0};
      n = static_cast<std::int64_t>(mantissa[random() % 3] * std::pow(10.0, random() % 15)) +
          static_cast<std::int64_t>(random() % 3) - 1;
      n = std::max<std::int64_t>(n, 1);
    }
    if (!(p > 0.0 && p < 1.0)) {
      continue;
    }
    const auto nn = static_cast<double>(n);
    const double spread = std::sqrt(nn * p * (1.0 - p)) + 1.0;
    const double at = nn * p + (unit(random) < 0.5 ? 6.0 : 60.0) * spread * (unit(random) - 0.5);
    const auto x = static_cast<std::int64_t>(std::clamp(std::round(at), 0.0, nn));
    for (int q = 0; q < kQuantities; ++q) {
      const bool logs = q == 2 || q == 3 || q == 5;
      const Impl::Approximation a = q >= 4 ? Impl::ApproximatePoint(p, n, x, logs)
                                           : Impl::ApproximateTail(q == 1 || q == 3, p, n, x, logs);
      if (a.known) {
        continue;
      }
      const double distance = MidpointDistance(a);
      // At n = 1 the tails are p and 1 - p, whose ties are known (1 - p with p's last bit at
      // 2^-54): the search is for the others.
      if (!(distance >= 0.0) || n == 1) {
        continue;
      }
      std::vector<Candidate>& kept = best[q];
      const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Candidate& c) {
        return c.p == p && c.n == n && c.x == x;
      });
      if (!seen && (kept.size() < kKept || distance < kept.back().distance)) {
        kept.push_back({distance, p, n, x});
        std::sort(kept.begin(), kept.end(), [](const Candidate& left, const Candidate& right) {
          return left.distance < right.distance;
        });
        if (kept.size() > kKept) {
          kept.pop_back();
        }
      }
    }
  }
  std::printf("# quantity\tp(hex)\tn\tx\tdistance from the midpoint (ulps)\n");
  for (int q = 0; q < kQuantities; ++q) {
    for (const Candidate& c : best[q]) {
      std::printf("%s\t%a\t%" PRId64 "\t%" PRId64 "\t%.3g\n", names[q], c.p, c.n, c.x, c.distance);
    }
  }
  return 0;
}
