// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// LowerTailSum and UpperTailSum against the plain loops of ProbPattern * Combi
// (direct_sums_reference.hpp), bit for bit, on every vector path this machine can run:
// every n up to kMaxDirectN at a set of x, every x of a set of n, and the requests of the
// sweep and of the exact-tail table. LowerTailSum and UpperTailSum themselves are checked
// on the requests; the engine's tests check that LowerTail and UpperTail are them.

#include "engine/binomial.hpp"
#include "engine/direct_sums.hpp"
#include "engine/direct_sums_reference.hpp"
#include "engine/internal.hpp"
#include "tests/reference/reference_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Pellmora {
namespace {

using DirectSums::Path;

// The p that take each branch of ProbPattern and of the block skipping: the bounds and NaN,
// p whose terms underflow beyond the first few k at either end (subnormal, tiny, within
// 1e-12 of 1), p next to 1/2 and 1, and ordinary values.
std::vector<double> Ps() {
  return {0.0,
          1.0,
          0.5,
          0.3,
          1.0 / 3.0,
          0.7,
          0.1,
          0.999,
          0.123456789,
          1e-6,
          1.0 - 1e-6,
          1e-12,
          1.0 - 1e-12,
          1e-300,
          0x1p-1022,
          1e-310,
          std::numeric_limits<double>::denorm_min(),
          std::nextafter(1.0, 0.0),
          std::nextafter(0.5, 0.0),
          std::nextafter(0.5, 1.0),
          std::numeric_limits<double>::quiet_NaN()};
}

std::string Hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

// Counts the results that differ from the oracle in any bit (NaN included), reporting the
// first few in full.
class BitCheck {
 public:
  void Compare(const char* what, const Path& path, double p, std::int32_t n, std::int32_t x,
               double got, double want) {
    ++compared_;
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want)) {
      return;
    }
    if (++differing_ <= 10) {
      ADD_FAILURE() << what << " (" << path.name << ") p = " << Hex(p) << ", n = " << n
                    << ", x = " << x << ": " << Hex(got) << ", plain loop " << Hex(want);
    }
  }

  ~BitCheck() {
    testing::Test::RecordProperty("compared", std::to_string(compared_));
    EXPECT_EQ(differing_, 0) << "of " << compared_ << " results";
    EXPECT_GT(compared_, 0);
  }

 private:
  long compared_ = 0;
  long differing_ = 0;
};

TEST(DirectSumBits, OracleRecordsThePlainLoops) {
  // EveryX is the plain loops with their running sums kept; it must be them exactly.
  BitCheck check;
  const Path plain = {"oracle", PlainSums::Lower, PlainSums::Upper};
  for (const std::int32_t n : {1, 2, 37, 1029}) {
    const PlainSums::EveryX every(n);
    std::vector<double> lower, upper;
    for (const double p : {0.0, 1.0, 0.3, std::numeric_limits<double>::quiet_NaN()}) {
      every.Run(p, lower, upper);
      for (const std::int32_t x : {0, 1, n / 2, n - 1, n}) {
        check.Compare("lower", plain, p, n, x, lower[x], PlainSums::Lower(p, n, x));
        check.Compare("upper", plain, p, n, x, upper[x], PlainSums::Upper(p, n, x));
      }
    }
  }
}

// Every n on the path the engine takes, every third on the others. Each x takes every term
// into one tail or the other; x = 0 and x = n give each tail whole, with Combi(n, 0) and
// Combi(n, n) in its blocks, and n / 3 and the mean cut blocks short.
TEST(DirectSumBits, EveryN) {
  const std::vector<Path> paths = DirectSums::Paths();
  const double ps[] = {0.0,
                       1.0,
                       0.5,
                       0.3,
                       1.0 / 3.0,
                       0.999,
                       1e-12,
                       1.0 - 1e-12,
                       1e-300,
                       std::numeric_limits<double>::denorm_min(),
                       std::nextafter(0.5, 1.0),
                       std::numeric_limits<double>::quiet_NaN()};
  BitCheck check;
  std::vector<double> lower, upper;
  for (std::int32_t n = 1; n <= kMaxDirectN; ++n) {
    const PlainSums::EveryX plain(n);
    for (const double p : ps) {
      plain.Run(p, lower, upper);
      const double mean = std::isnan(p) ? 0.0 : std::round(p * n);
      std::vector<std::int32_t> xs = {0, n / 3, static_cast<std::int32_t>(mean), n};
      std::sort(xs.begin(), xs.end());
      xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
      for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0 && n % 3 != 0) {
          continue;
        }
        for (const std::int32_t x : xs) {
          check.Compare("lower", paths[i], p, n, x, paths[i].lower(p, n, x), lower[x]);
          check.Compare("upper", paths[i], p, n, x, paths[i].upper(p, n, x), upper[x]);
        }
      }
    }
  }
}

// Every x of n below, at and above multiples of the block widths (16, 32 and 64 lanes), and
// of the largest n; those last on the engine's path only, at p that give every block work,
// and NaN.
TEST(DirectSumBits, EveryXOfSomeN) {
  const std::vector<Path> paths = DirectSums::Paths();
  BitCheck check;
  std::vector<double> lower, upper;
  for (const std::int32_t n : {1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 513, 1000, 1029}) {
    const bool large = n > 513;
    const PlainSums::EveryX plain(n);
    const std::vector<double> ps =
        large ? std::vector<double>{0.5, 0.3, 0.999, std::numeric_limits<double>::quiet_NaN()}
              : Ps();
    for (const double p : ps) {
      plain.Run(p, lower, upper);
      for (std::size_t i = 0; i < (large ? 1 : paths.size()); ++i) {
        for (std::int32_t x = 0; x <= n; ++x) {
          check.Compare("lower", paths[i], p, n, x, paths[i].lower(p, n, x), lower[x]);
          check.Compare("upper", paths[i], p, n, x, paths[i].upper(p, n, x), upper[x]);
        }
      }
    }
  }
}

std::vector<Path> PathsAndTheSums() {
  std::vector<Path> paths = DirectSums::Paths();
  paths.push_back({"LowerTailSum", LowerTailSum, UpperTailSum});
  return paths;
}

// The sweep's requests with n <= kMaxDirectN, p as users type them, each against the plain
// loops themselves.
TEST(DirectSumBits, SweepRequests) {
  const std::vector<Path> paths = PathsAndTheSums();
  BitCheck check;
  std::size_t count = 0;
  for (const Reference::SweepCase& c : Reference::ReadSweep("sweep_cases.txt")) {
    if (c.n > kMaxDirectN) {
      continue;
    }
    ++count;
    const auto n = static_cast<std::int32_t>(c.n);
    const auto x = static_cast<std::int32_t>(c.x);
    const double lower = PlainSums::Lower(c.p, n, x);
    const double upper = PlainSums::Upper(c.p, n, x);
    for (const Path& path : paths) {
      check.Compare("lower", path, c.p, n, x, path.lower(c.p, n, x), lower);
      check.Compare("upper", path, c.p, n, x, path.upper(c.p, n, x), upper);
    }
  }
  EXPECT_GT(count, 3000u);
}

// The exact-tail table's requests, many to one n and p, against the plain loops' running sums.
TEST(DirectSumBits, ExactTailRequests) {
  std::vector<Reference::TailCase> cases = Reference::ReadTailTable("exact_tails.txt");
  std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) {
    return std::pair(a.n, std::bit_cast<std::uint64_t>(a.p)) <
           std::pair(b.n, std::bit_cast<std::uint64_t>(b.p));
  });
  const std::vector<Path> paths = PathsAndTheSums();
  BitCheck check;
  std::optional<PlainSums::EveryX> plain;
  std::vector<double> lower, upper;
  const Reference::TailCase* last = nullptr;
  for (const Reference::TailCase& c : cases) {
    ASSERT_LE(c.n, kMaxDirectN);
    if (last == nullptr || last->n != c.n) {
      plain.emplace(c.n);
    }
    if (last == nullptr || last->n != c.n ||
        std::bit_cast<std::uint64_t>(last->p) != std::bit_cast<std::uint64_t>(c.p)) {
      plain->Run(c.p, lower, upper);
    }
    last = &c;
    const auto n = static_cast<std::int32_t>(c.n);
    const auto x = static_cast<std::int32_t>(c.x);
    for (const Path& path : paths) {
      check.Compare("lower", path, c.p, n, x, path.lower(c.p, n, x), lower[c.x]);
      check.Compare("upper", path, c.p, n, x, path.upper(c.p, n, x), upper[c.x]);
    }
  }
}

}  // namespace
}  // namespace Pellmora
