// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The log tails and the point probability against 50-digit references (log_tails.txt, made
// by gen_log_tails.py): tails far below the least double, tails near 1, the ends of the
// support and p near 0, 1/2 and 1.

#include "engine/binomial.hpp"
#include "tests/reference/reference_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

// The bound every function is held to: 2e-15 relative, about 9 epsilon. The logarithms are
// built in pairs of doubles and lose only the last roundings and the fraction's few units;
// a point probability adds the exponential's unit in the last place.
constexpr long double kRelative = 2e-15L;
// Below the least normal double a value keeps only an absolute accuracy: errors there are
// measured relative to it.
constexpr long double kLeastNormal = std::numeric_limits<double>::min();

const std::vector<Reference::LogCase>& Cases() {
  static const std::vector<Reference::LogCase> cases = Reference::ReadLogTable("log_tails.txt");
  return cases;
}

std::string Describe(const Reference::LogCase& c) {
  char text[96];
  std::snprintf(text, sizeof text, "p = %a, n = %lld, x = %lld", c.p, static_cast<long long>(c.n),
                static_cast<long long>(c.x));
  return text;
}

// Relative error, with -infinity only matching -infinity.
long double Error(double value, long double reference) {
  if (std::isinf(reference) || std::isinf(value)) {
    return value == reference ? 0.0L : std::numeric_limits<long double>::infinity();
  }
  const long double scale = std::max(std::fabs(reference), kLeastNormal);
  return std::fabs(static_cast<long double>(value) - reference) / scale;
}

struct Function {
  const char* name;
  double (*engine)(double, std::int64_t, std::int64_t) noexcept;
  long double Reference::LogCase::*reference;
};

constexpr std::array<Function, 4> kFunctions{{
    {"LogLowerTail", LogLowerTail, &Reference::LogCase::logLower},
    {"LogUpperTail", LogUpperTail, &Reference::LogCase::logUpper},
    {"LogPointProbability", LogPointProbability, &Reference::LogCase::logPoint},
    {"PointProbability", PointProbability, &Reference::LogCase::point},
}};

TEST(LogTailsReference, EveryFunctionWithinItsBound) {
  ASSERT_GE(Cases().size(), 2000u);
  for (const Function& f : kFunctions) {
    long double worst = 0.0L;
    std::string where;
    for (const Reference::LogCase& c : Cases()) {
      const double value = f.engine(c.p, static_cast<long long>(c.n), static_cast<long long>(c.x));
      const long double reference = c.*f.reference;
      const long double error = Error(value, reference);
      EXPECT_LE(error, kRelative) << f.name << " at " << Describe(c) << ": " << value
                                  << ", reference " << static_cast<double>(reference);
      if (error > worst) {
        worst = error;
        where = Describe(c);
      }
    }
    std::printf("%-20s worst relative error %.3Lg (%.2Lf epsilon) at %s\n", f.name, worst,
                worst / std::numeric_limits<double>::epsilon(), where.c_str());
  }
}

// The tails' logarithms are finite wherever the tail is not 0, however small, and the far
// ends of the table reach below e^-10^9.
TEST(LogTailsReference, FiniteFarBelowTheLeastDouble) {
  long double smallest = 0.0L;
  for (const Reference::LogCase& c : Cases()) {
    for (const long double reference : {c.logLower, c.logUpper}) {
      if (!std::isinf(reference) && reference < smallest) {
        smallest = reference;
      }
    }
  }
  EXPECT_LT(smallest, -1e9L);
  EXPECT_TRUE(std::isfinite(LogLowerTail(0.5, INT32_MAX, 0)));
  EXPECT_TRUE(std::isfinite(LogUpperTail(1e-300, INT32_MAX, INT32_MAX)));
}

}  // namespace
}  // namespace Pellmora
