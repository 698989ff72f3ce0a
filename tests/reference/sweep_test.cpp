// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The accuracy sweep (sweep_cases.txt, made by gen_sweep.py): random requests over the
// whole input range against 50-digit reference tails, first through the engine in this
// process, then as report lines through the pellmora-calc binary.

#include "engine/binomial.hpp"
#include "tests/reference/reference_data.hpp"
#include "tests/support/calc_run.hpp"
#include "tests/support/tolerance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

using Reference::Describe;
using Reference::SweepCase;

using TestSupport::kDirectSumAbsolute;

const std::vector<SweepCase>& Cases() {
  static const std::vector<SweepCase> cases = Reference::ReadSweep("sweep_cases.txt");
  return cases;
}

// n ranges by decade, with the direct sums' last stretch 1000..1029 on its own.
struct Range {
  const char* name;
  std::int64_t last;
};
constexpr std::array<Range, 13> kRanges{{{"1..9", 9},
                                         {"10..99", 99},
                                         {"100..999", 999},
                                         {"1000..1029", kMaxDirectN},
                                         {"1030..9999", 9'999},
                                         {"1e4..1e5-1", 99'999},
                                         {"1e5..1e6-1", 999'999},
                                         {"1e6..1e7-1", 9'999'999},
                                         {"1e7..1e8-1", 99'999'999},
                                         {"1e8..1e9-1", 999'999'999},
                                         {"1e9..2^31-1", INT32_MAX},
                                         {"2^31..1e12-1", 999'999'999'999},
                                         {"1e12..2^53-1", kMaxCount}}};

struct Worst {
  std::size_t cases = 0;
  long double error = 0.0L;
  std::string where;
};

TEST(ReferenceSweep, EngineInProcess) {
  ASSERT_GE(Cases().size(), 10'000u);
  std::array<Worst, kRanges.size()> worst{};
  for (const SweepCase& c : Cases()) {
    const auto range =
        static_cast<std::size_t>(std::find_if(kRanges.begin(), kRanges.end(),
                                              [&](const Range& r) { return c.n <= r.last; }) -
                                 kRanges.begin());
    ++worst[range].cases;
    // Every n up to kMaxDirectN is held to the bound of the largest; above it to
    // kTailAccuracy relative, the documents' figure.
    const long double tolerance = c.n <= kMaxDirectN ? kDirectSumAbsolute : kTailAccuracy;
    const auto check = [&](const char* tail, double (*engine)(double, std::int64_t, std::int64_t),
                           long double reference) {
      const double value = engine(c.p, c.n, c.x);
      const long double error = TestSupport::TailError(c.n, value, reference);
      char text[160];
      std::snprintf(text, sizeof text, "%s %.17g, reference %.20Lg", tail, value, reference);
      EXPECT_LE(error, tolerance) << Describe(c) << ": " << text;
      // A direct sum may pass 1 by its rounding; the absolute bound covers that.
      if (c.n > kMaxDirectN) {
        EXPECT_TRUE(value >= 0.0 && value <= 1.0) << Describe(c) << ": " << text;
      }
      if (!(error <= worst[range].error)) {
        worst[range].error = error;
        worst[range].where = Describe(c) + ": " + text;
      }
    };
    check("lower", LowerTail, c.lower);
    check("upper", UpperTail, c.upper);
    check(
        "lower of the pair",
        [](double p, std::int64_t n, std::int64_t x) { return Tails(p, n, x).lower; }, c.lower);
    check(
        "upper of the pair",
        [](double p, std::int64_t n, std::int64_t x) { return Tails(p, n, x).upper; }, c.upper);
  }
  std::printf("worst errors per n range (absolute up to %d, relative above):\n", kMaxDirectN);
  for (std::size_t i = 0; i < kRanges.size(); ++i) {
    std::printf("  %-12s %5zu cases  %9.3Lg  %s\n", kRanges[i].name, worst[i].cases, worst[i].error,
                worst[i].where.c_str());
  }
}

// The correctly rounded tails against the 25-digit references: strtod rounds the reference's
// text to the double nearest it, which is the double nearest the exact tail unless that lies
// within about 1e-25 of a midpoint between two doubles. Such are the exact ties among the
// requests (1 - p at n = 1 where p has a bit at 2^-54, dyadic p at small n), which round to the
// even double: where the two differ, the reference (read to 2^-64 of itself) must lie on the
// midpoint and the value be the even one.
TEST(ReferenceSweep, AccurateIsTheNearestDouble) {
  int ties = 0;
  for (const SweepCase& c : Cases()) {
    const auto check = [&](const char* tail, double value, const std::string& text,
                           long double reference) {
      const double nearest = std::strtod(text.c_str(), nullptr);
      if (value == nearest) {
        return;
      }
      const long double midpoint = (static_cast<long double>(value) + nearest) / 2.0L;
      const bool even = (std::bit_cast<std::uint64_t>(value) & 1) == 0;
      if (std::fabs(reference - midpoint) <= 2e-19L * reference && even) {
        ++ties;
        return;
      }
      ADD_FAILURE() << Describe(c) << ": " << tail << " " << std::hexfloat << value
                    << ", the nearest double " << nearest << " (reference " << text << ")";
    };
    const TailPair pair = TailsAccurate(c.p, c.n, c.x);
    check("lower", LowerTailAccurate(c.p, c.n, c.x), c.lowerText, c.lower);
    check("upper", UpperTailAccurate(c.p, c.n, c.x), c.upperText, c.upper);
    check("lower of the pair", pair.lower, c.lowerText, c.lower);
    check("upper of the pair", pair.upper, c.upperText, c.upper);
  }
  std::printf("exact ties rounded to even: %d of the four calls' values\n", ties);
}

// The engine benchmark's random set off the grid (random_tails.txt, gen_random_tails.py):
// small means far out, tails near the underflow edge, the methods' switches. Each tail within
// 1.5e-15 relative of the 50-digit reference (about seven ulps; the worst was 1.28e-15), and
// below the least normal double within two units of the least subnormal, 2^-1074.
TEST(ReferenceSweep, RandomSetOffTheGrid) {
  const std::vector<Reference::TailCase> cases = Reference::ReadTailTable("random_tails.txt");
  ASSERT_GE(cases.size(), 2000u);
  constexpr long double kRelative = 1.5e-15L;
  constexpr long double kSmallestNormal = 0x1p-1022L;
  constexpr long double kSubnormalUnits = 2.0L * 0x1p-1074L;
  long double worst = 0.0L;
  std::string where;
  for (const Reference::TailCase& c : cases) {
    const auto check = [&](const char* tail, double value, long double reference) {
      const long double error = TestSupport::AbsoluteError(value, reference);
      if (reference < kSmallestNormal) {
        EXPECT_LE(error, kSubnormalUnits) << Describe(c) << ": " << tail << " " << value;
        return;
      }
      if (error / reference > worst) {
        worst = error / reference;
        where = Describe(c) + ": " + tail;
      }
      EXPECT_LE(error, kRelative * reference) << Describe(c) << ": " << tail << " " << value;
    };
    check("lower", LowerTail(c.p, c.n, c.x), c.lower);
    check("upper", UpperTail(c.p, c.n, c.x), c.upper);
    const TailPair tails = Tails(c.p, c.n, c.x);
    check("lower of the pair", tails.lower, c.lower);
    check("upper of the pair", tails.upper, c.upper);
  }
  std::printf("random set: %zu cases, worst relative error %.3Lg (%s)\n", cases.size(), worst,
              where.c_str());
}

// The binary, where it is built (not on Windows, nor in a build without Qt).
#if !defined(_WIN32) && defined(PELLMORA_CALC_BINARY)
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Each request's block is an empty line and the p, n, lower and upper lines. Lines whose
// reference lies too close to a rounding tie are not compared. The Windows build compares its
// binary's lines byte for byte with the Linux binary's instead (compare_with_linux.sh).
TEST(ReferenceSweep, ConsoleReportLines) {
  std::string input;
  for (const SweepCase& c : Cases()) {
    input += c.pText + ' ' + std::to_string(c.n) + ' ' + std::to_string(c.x) + '\n';
  }
  // The full-stop locale, which the reference lines are written in.
  const TestSupport::CalcRun run =
      TestSupport::RunCalc(PELLMORA_CALC_BINARY, {}, input, {"LC_ALL=C", "LANG=C"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_EQ(lines.size(), 5 * Cases().size());

  std::size_t compared = 0;
  std::size_t skipped = 0;
  std::size_t mismatches = 0;
  constexpr std::size_t kShown = 20;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const SweepCase& c = Cases()[i];
    const std::array<std::pair<const std::string*, bool>, 5> expected{{{nullptr, false},
                                                                       {&c.pLine, c.pTie},
                                                                       {&c.nLine, false},
                                                                       {&c.lowerLine, c.lowerTie},
                                                                       {&c.upperLine, c.upperTie}}};
    for (std::size_t j = 0; j < expected.size(); ++j) {
      const std::string& actual = lines[5 * i + j];
      const auto [line, tie] = expected[j];
      if (tie) {
        ++skipped;
        continue;
      }
      ++compared;
      const std::string want = line == nullptr ? std::string() : *line;
      if (actual != want && ++mismatches <= kShown) {
        ADD_FAILURE() << Describe(c) << ": printed \"" << actual << "\", expected \"" << want
                      << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0u) << "of " << compared << " lines compared";
  std::printf("%zu report lines compared, %zu near a rounding tie skipped, %zu mismatches\n",
              compared, skipped, mismatches);
}

#endif

}  // namespace
}  // namespace Pellmora
