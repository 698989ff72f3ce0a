// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The accurate functions give the double nearest the exact value, bit for bit, on the typed set
// (typed_tails.txt), the benchmark's random set (random_tails45.txt) and the hard cases
// (hard_cases.txt), each value to 45 digits from independent sums and integrals (their
// generators' headers), and on the exact rational tails of exact_tails.txt (gen_exact_tails.py),
// each rounded once to the nearest double.

#include "engine/binomial.hpp"
#include "tests/reference/reference_data.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

using Reference::NearestCase;

constexpr const char* kNames[NearestCase::kQuantities] = {"lower",     "upper", "log lower",
                                                          "log upper", "point", "log point"};
constexpr double (*kFunctions[NearestCase::kQuantities])(double, std::int64_t, std::int64_t) = {
    LowerTailAccurate,    UpperTailAccurate,        LogLowerTailAccurate,
    LogUpperTailAccurate, PointProbabilityAccurate, LogPointProbabilityAccurate};

// Equal bits; a zero's sign aside, as the references write the logarithm of 1 and of a value
// within half the least subnormal of 1 alike.
bool SameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (a == 0.0 && b == 0.0);
}

std::string Hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

void ExpectNearest(const std::string& fileName, std::size_t atLeast) {
  const std::vector<NearestCase> cases = Reference::ReadNearestTable(fileName);
  ASSERT_GE(cases.size(), atLeast) << fileName;
  for (const NearestCase& c : cases) {
    for (int i = 0; i < NearestCase::kQuantities; ++i) {
      const double value = kFunctions[i](c.p, c.n, c.x);
      EXPECT_TRUE(SameDouble(value, c.nearest[i]))
          << fileName << ": " << Describe(c) << ": " << kNames[i] << " " << Hex(value)
          << ", nearest to " << c.text[i] << " is " << Hex(c.nearest[i]);
    }
    // The pair, from one tail and the term, gives the same two doubles.
    const TailPair pair = TailsAccurate(c.p, c.n, c.x);
    EXPECT_TRUE(SameDouble(pair.lower, c.nearest[0]) && SameDouble(pair.upper, c.nearest[1]))
        << fileName << ": " << Describe(c) << ": pair " << Hex(pair.lower) << " "
        << Hex(pair.upper);
  }
}

TEST(CorrectRounding, TypedInputs) { ExpectNearest("typed_tails.txt", 3000); }

TEST(CorrectRounding, RandomInputs) { ExpectNearest("random_tails45.txt", 2500); }

// The nearest to a midpoint of 20 million requests (hard_case_inputs.txt), exact ties among them
// (p = 1/8 or 3/4 at small n): the cases the wide evaluation decides.
TEST(CorrectRounding, HardCases) { ExpectNearest("hard_cases.txt", 60); }

// The default (fast) functions on the same sets: each within kTailAccuracy of its size wherever
// it exceeds 1e-290 (the logarithms relative to themselves), and the pair of tails the
// same bits as the two single ones. Up to kMaxDirectN the default tails are the window's direct
// sums, held to the seven decimals elsewhere (engine_reference_test.cpp), so they are left out.
void ExpectFastWithinBound(const std::string& fileName) {
  constexpr double (*kFast[NearestCase::kQuantities])(double, std::int64_t, std::int64_t) = {
      LowerTail, UpperTail, LogLowerTail, LogUpperTail, PointProbability, LogPointProbability};
  const std::vector<NearestCase> cases = Reference::ReadNearestTable(fileName);
  long double worst = 0.0L;
  std::string worstAt;
  for (const NearestCase& c : cases) {
    for (int i = 0; i < NearestCase::kQuantities; ++i) {
      const bool tail = i < 2;
      if (tail && c.n <= kMaxDirectN) {
        continue;
      }
      const long double reference = std::strtold(c.text[i].c_str(), nullptr);
      // Below 1e-290 (a tail there, or the logarithm of a tail that close to 1) the doubles
      // thin out towards the subnormals, and only the absolute error counts.
      if (!(std::fabs(reference) > 1e-290L)) {
        continue;
      }
      const double value = kFast[i](c.p, c.n, c.x);
      const long double error = std::fabs((value - reference) / reference);
      EXPECT_LE(error, kTailAccuracy) << fileName << ": " << Describe(c) << ": " << kNames[i] << " "
                                      << value << " against " << c.text[i];
      if (error > worst) {
        worst = error;
        worstAt = Describe(c) + " " + kNames[i];
      }
    }
    if (c.n > kMaxDirectN) {
      const TailPair pair = Tails(c.p, c.n, c.x);
      EXPECT_TRUE(SameDouble(pair.lower, LowerTail(c.p, c.n, c.x)) &&
                  SameDouble(pair.upper, UpperTail(c.p, c.n, c.x)))
          << fileName << ": " << Describe(c);
    }
  }
  std::printf("%s: worst %.3Lg at %s\n", fileName.c_str(), worst, worstAt.c_str());
}

TEST(FastPath, TypedInputs) { ExpectFastWithinBound("typed_tails.txt"); }

TEST(FastPath, RandomInputs) { ExpectFastWithinBound("random_tails45.txt"); }

TEST(CorrectRounding, ExactRationalTails) {
  const std::vector<Reference::TailCase> cases = Reference::ReadTailTable("exact_tails.txt");
  ASSERT_GT(cases.size(), 10'000u);
  for (const Reference::TailCase& c : cases) {
    const auto lower = static_cast<double>(c.lower);
    const auto upper = static_cast<double>(c.upper);
    EXPECT_TRUE(SameDouble(LowerTailAccurate(c.p, c.n, c.x), lower))
        << Describe(c) << ": lower " << Hex(LowerTailAccurate(c.p, c.n, c.x)) << " against "
        << Hex(lower);
    EXPECT_TRUE(SameDouble(UpperTailAccurate(c.p, c.n, c.x), upper))
        << Describe(c) << ": upper " << Hex(UpperTailAccurate(c.p, c.n, c.x)) << " against "
        << Hex(upper);
  }
}

}  // namespace
}  // namespace Pellmora
