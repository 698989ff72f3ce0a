// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Ranges, quantiles and exact intervals for p against the references of statistics.txt (made
// by gen_statistics.py: exact rationals up to n = 1100, 50-digit quadrature of the incomplete
// beta function above, up to n = 2^53 - 1): the engine's functions in this process, then the
// report lines of the pellmora-calc binary.

#include "engine/binomial.hpp"
#include "tests/reference/reference_data.hpp"
#include "tests/support/calc_run.hpp"
#include "tests/support/tolerance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

// A range within 2e-15 relative of the exact value (about 9 epsilon), the bound set for
// ranges: a range is one sum of terms, or two tails that do not cancel, each within
// kTailAccuracy. The logarithm is held to the same bound relative to itself, as the log
// tails are.
constexpr long double kRangeRelative = 2e-15L;
// An interval's bounds within 1e-14 relative (about 45 epsilon), the bound set for them: each
// is the root in p of a tail, and carries that tail's error over its relative slope there.
constexpr long double kIntervalRelative = 1e-14L;
// Below the least normal double a value keeps only an absolute accuracy: errors there are
// measured relative to it.
constexpr long double kLeastNormal = std::numeric_limits<double>::min();
// Failures shown per test; the count of all of them follows.
constexpr int kShown = 12;

const Reference::StatisticsTable& Table() {
  static const Reference::StatisticsTable table = Reference::ReadStatistics("statistics.txt");
  return table;
}

// Relative error, measured against the least normal double below it, and -infinity only
// matching -infinity.
long double Error(double value, long double reference) {
  if (std::isinf(reference) || std::isinf(value) || std::isnan(value)) {
    return value == reference ? 0.0L : std::numeric_limits<long double>::infinity();
  }
  const long double scale = std::max(std::fabs(reference), kLeastNormal);
  return std::fabs(static_cast<long double>(value) - reference) / scale;
}

std::string Hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

std::string Describe(const Reference::RangeCase& c) {
  return "p = " + c.pText + " (" + Hex(c.p) + "), n = " + std::to_string(c.n) + ", " +
         std::to_string(c.a) + ".." + std::to_string(c.b);
}

std::string Describe(const Reference::QuantileCase& c) {
  return "p = " + c.pText + " (" + Hex(c.p) + "), n = " + std::to_string(c.n) + ", q = " + c.qText +
         " (" + Hex(c.q) + ")";
}

std::string Describe(const Reference::IntervalCase& c) {
  return "n = " + std::to_string(c.n) + ", x = " + std::to_string(c.x) + ", level " + c.levelText;
}

// The worst error of one function over a table, and its failures: the first kShown in full.
// Errors are relative unless `inBounds`, where each is already in units of its own bound.
class Tally {
 public:
  Tally(const char* name, long double bound, bool inBounds = false)
      : name_(name), bound_(bound), inBounds_(inBounds) {}
  Tally(const Tally&) = delete;
  Tally& operator=(const Tally&) = delete;

  void Add(long double error, const std::string& where, double value, long double reference) {
    ++cases_;
    if (!(error <= worst_)) {
      worst_ = error;
      worstWhere_ = where;
    }
    if (!(error <= bound_) && ++failures_ <= kShown) {
      char text[120];
      std::snprintf(text, sizeof text, "%.17g, reference %.21Lg, error %.3Lg", value, reference,
                    error);
      ADD_FAILURE() << name_ << " at " << where << ": " << text;
    }
  }

  ~Tally() {
    EXPECT_EQ(failures_, 0) << name_ << ": of " << cases_ << " cases beyond " << bound_;
    if (inBounds_) {
      std::printf("%-28s %4d cases, worst %.3Lg of the bound at %s\n", name_, cases_, worst_,
                  worstWhere_.c_str());
    } else {
      std::printf("%-28s %4d cases, worst %.3Lg (%.2Lf epsilon) at %s\n", name_, cases_, worst_,
                  worst_ / TestSupport::kEpsilon, worstWhere_.c_str());
    }
  }

 private:
  const char* name_;
  long double bound_;
  bool inBounds_;
  int cases_ = 0;
  int failures_ = 0;
  long double worst_ = 0.0L;
  std::string worstWhere_;
};

TEST(StatisticsReference, RangesWithinTheirBound) {
  ASSERT_GE(Table().ranges.size(), 400u);
  Tally accurate("RangeProbabilityAccurate", kRangeRelative);
  for (const Reference::RangeCase& c : Table().ranges) {
    const double value = RangeProbabilityAccurate(c.p, c.n, c.a, c.b);
    accurate.Add(Error(value, c.value), Describe(c), value, c.value);
  }
}

// Finite wherever the range is not 0, however far below the least double it lies, as the log
// tails are.
TEST(StatisticsReference, LogRangesWithinTheirBound) {
  Tally logarithm("LogRangeProbability", kRangeRelative);
  for (const Reference::RangeCase& c : Table().ranges) {
    const double log = LogRangeProbability(c.p, c.n, c.a, c.b);
    logarithm.Add(Error(log, c.logValue), Describe(c), log, c.logValue);
  }
}

// The seven decimals' range takes the tails' default paths: the direct sums up to kMaxDirectN,
// held to their absolute bound (TestSupport::DirectSumTolerance)...
TEST(StatisticsReference, DefaultRangesOfTheDirectSums) {
  Tally sums("RangeProbability, direct", 1.0L, true);
  for (const Reference::RangeCase& c : Table().ranges) {
    if (c.n <= kMaxDirectN) {
      const double value = RangeProbability(c.p, c.n, c.a, c.b);
      const long double error = TestSupport::AbsoluteError(value, c.value);
      sums.Add(error / TestSupport::DirectSumTolerance(c.n), Describe(c), value, c.value);
    }
  }
}

// ... and above it the incomplete beta path, held to the ranges' own relative bound.
TEST(StatisticsReference, DefaultRangesAboveTheDirectSums) {
  Tally beta("RangeProbability, beta", kRangeRelative);
  for (const Reference::RangeCase& c : Table().ranges) {
    if (c.n > kMaxDirectN) {
      const double value = RangeProbability(c.p, c.n, c.a, c.b);
      beta.Add(Error(value, c.value), Describe(c), value, c.value);
    }
  }
}

// range = lower(b) - lower(a - 1) wherever the two do not cancel, lower(a - 1) at most half of
// lower(b): then the difference is within the tails' bound, twice over, plus its rounding.
TEST(StatisticsReference, RangeIsTheDifferenceOfTailsWhereNothingCancels) {
  Tally difference("range against the tails", 1.0L, true);
  int compared = 0;
  for (const Reference::RangeCase& c : Table().ranges) {
    if (c.a == 0 || c.value < kLeastNormal) {
      continue;
    }
    const double upper = LowerTailAccurate(c.p, c.n, c.b);
    const double lower = LowerTailAccurate(c.p, c.n, c.a - 1);
    if (!(lower <= upper / 2)) {
      continue;
    }
    ++compared;
    const double range = RangeProbabilityAccurate(c.p, c.n, c.a, c.b);
    // Each tail within kTailAccuracy of its own value, so the difference within three times
    // that of the range (upper <= 2 range), and an epsilon for the subtraction.
    const long double bound =
        3.0L * kTailAccuracy * (upper - lower) + TestSupport::kEpsilon * (upper - lower);
    difference.Add(std::fabs(static_cast<long double>(range) - (upper - lower)) / bound,
                   Describe(c), range, static_cast<long double>(upper) - lower);
  }
  EXPECT_GE(compared, 100);
}

TEST(StatisticsReference, QuantilesExact) {
  ASSERT_GE(Table().quantiles.size(), 350u);
  int wrong = 0;
  for (const Reference::QuantileCase& c : Table().quantiles) {
    const std::int64_t x = Quantile(c.p, c.n, c.q);
    if (x != c.x && ++wrong <= kShown) {
      ADD_FAILURE() << "Quantile at " << Describe(c) << ": " << x << ", reference " << c.x;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << Table().quantiles.size() << " quantiles";
}

// The identities P(Sn <= X - 1) < q <= P(Sn <= X): the generator decided them exactly, and the
// references show them to their 25 digits, near 1 through their complements (1 - q is exact
// for q >= 1/2); the engine's tails beside the reference's X hold them within the tails' bound
// (2e-15 relative, as the ranges), so that its quantile and its tails cannot disagree by a
// count. For q = 1, X is n wherever p > 0: Prob(Sn = n) may lie below every long double there.
TEST(StatisticsReference, QuantileIdentities) {
  // A tail that equals q, as k / 2^n does for p = 1/2, reads a unit of its 25th digit off.
  constexpr long double kText = 1e-24L;
  Tally lower("LowerTailAccurate at X", kRangeRelative);
  Tally upper("UpperTailAccurate after X", kRangeRelative);
  for (const Reference::QuantileCase& c : Table().quantiles) {
    const long double q = c.q;
    const std::int64_t x = c.x;
    if (c.q < 0.5) {
      EXPECT_TRUE(c.below < q || (c.q == 0.0 && x == 0)) << Describe(c);
      EXPECT_LE(q, c.lower * (1.0L + kText)) << Describe(c);
    } else if (c.q < 1.0) {
      const long double complement = 1.0 - c.q;
      EXPECT_LT(complement, c.upperAt) << Describe(c);
      EXPECT_LE(c.upperAfter, complement * (1.0L + kText)) << Describe(c);
    } else {
      EXPECT_EQ(x, c.p > 0.0 ? c.n : 0) << Describe(c);
    }
    const double atX = LowerTailAccurate(c.p, c.n, x);
    lower.Add(Error(atX, c.lower), Describe(c), atX, c.lower);
    const double afterX = x < c.n ? UpperTailAccurate(c.p, c.n, x + 1) : 0.0;
    upper.Add(Error(afterX, c.upperAfter), Describe(c), afterX, c.upperAfter);
    if (c.q < 0.5) {
      EXPECT_GE(atX, q * (1.0L - kRangeRelative)) << Describe(c);
      if (x > 0) {
        EXPECT_LT(LowerTailAccurate(c.p, c.n, x - 1), q * (1.0L + kRangeRelative)) << Describe(c);
      }
    } else if (c.q < 1.0) {
      const long double complement = 1.0 - c.q;
      EXPECT_LE(afterX, complement * (1.0L + kRangeRelative)) << Describe(c);
      EXPECT_GT(UpperTailAccurate(c.p, c.n, x), complement * (1.0L - kRangeRelative))
          << Describe(c);
    }
  }
}

// The two bounds are quantiles of two beta distributions, computed apart.
TEST(StatisticsReference, IntervalLowerBounds) {
  ASSERT_GE(Table().intervals.size(), 250u);
  Tally lower("ExactInterval, lower", kIntervalRelative);
  for (const Reference::IntervalCase& c : Table().intervals) {
    const Interval bounds = ExactInterval(c.n, c.x, c.level);
    lower.Add(Error(bounds.lower, c.lower), Describe(c), bounds.lower, c.lower);
  }
}

TEST(StatisticsReference, IntervalUpperBounds) {
  Tally upper("ExactInterval, upper", kIntervalRelative);
  for (const Reference::IntervalCase& c : Table().intervals) {
    const Interval bounds = ExactInterval(c.n, c.x, c.level);
    upper.Add(Error(bounds.upper, c.upper), Describe(c), bounds.upper, c.upper);
  }
}

// The binary, where it is built (not on Windows, nor in a build without Qt).
#if !defined(_WIN32) && defined(PELLMORA_CALC_BINARY)

// The blocks of a run, each split into its lines, the empty first line left out.
std::vector<std::vector<std::string>> Blocks(const std::string& text) {
  std::vector<std::vector<std::string>> blocks;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      blocks.emplace_back();
    } else if (!blocks.empty()) {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

// The value after `opening` in a report line, 17 digits or -∞; NaN where the line is other.
double ValueAfter(const std::string& line, const std::string& opening) {
  if (!line.starts_with(opening)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const std::string value = line.substr(opening.size());
  if (value == "-\u221E") {
    return -std::numeric_limits<double>::infinity();
  }
  char* end = nullptr;
  const double read = std::strtod(value.c_str(), &end);
  return *end == '\0' ? read : std::numeric_limits<double>::quiet_NaN();
}

TestSupport::CalcRun RunCalc(const std::vector<std::string>& args, const std::string& input) {
  return TestSupport::RunCalc(PELLMORA_CALC_BINARY, args, input, {"LC_ALL=C", "LANG=C"});
}

// The lines of one run with 17 digits, each value read back as the double the engine gave in
// this process: the console calls the right function with the right counts in every form.
TEST(StatisticsReference, ConsoleReportsTheEngineValues) {
  std::string ranges;
  for (const Reference::RangeCase& c : Table().ranges) {
    ranges += c.pText + ' ' + std::to_string(c.n) + ' ' + std::to_string(c.a) + ".." +
              std::to_string(c.b) + '\n';
  }
  std::string quantiles;
  for (const Reference::QuantileCase& c : Table().quantiles) {
    quantiles += c.pText + ' ' + std::to_string(c.n) + ' ' + c.qText + '\n';
  }
  int differences = 0;
  const auto same = [&](double printed, double engine, const std::string& line) {
    if (!(printed == engine || (std::isnan(printed) && std::isnan(engine))) &&
        ++differences <= kShown) {
      ADD_FAILURE() << "\"" << line << "\", the engine's " << engine;
    }
  };
  for (const bool log : {false, true}) {
    std::vector<std::string> args = {"--digits", "17"};
    if (log) {
      args.emplace_back("--log");
    }
    const auto blocks = Blocks(RunCalc(args, ranges).out);
    ASSERT_EQ(blocks.size(), Table().ranges.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const Reference::RangeCase& c = Table().ranges[i];
      const std::string& line = blocks[i].back();
      same(ValueAfter(line, line.substr(0, line.find(" = ") + 3)),
           log ? LogRangeProbability(c.p, c.n, c.a, c.b)
               : RangeProbabilityAccurate(c.p, c.n, c.a, c.b),
           line);
    }
    args.emplace_back("--quantile");
    const auto quantileBlocks = Blocks(RunCalc(args, quantiles).out);
    ASSERT_EQ(quantileBlocks.size(), Table().quantiles.size());
    for (std::size_t i = 0; i < quantileBlocks.size(); ++i) {
      const Reference::QuantileCase& c = Table().quantiles[i];
      const std::int64_t x = Quantile(c.p, c.n, c.q);
      const std::string& line = quantileBlocks[i].back();
      const std::string opening =
          std::string(log ? "log " : "") + "Prob(Sn <= " + std::to_string(x) + ") = ";
      same(ValueAfter(line, opening),
           log ? LogLowerTailAccurate(c.p, c.n, x) : LowerTailAccurate(c.p, c.n, x), line);
    }
  }
  const auto blocks = Blocks(RunCalc({"--interval", "0.95", "--digits", "17"},
                                     [] {
                                       std::string lines;
                                       for (const Reference::IntervalCase& c : Table().intervals) {
                                         lines +=
                                             std::to_string(c.n) + ' ' + std::to_string(c.x) + '\n';
                                       }
                                       return lines;
                                     }())
                                 .out);
  ASSERT_EQ(blocks.size(), Table().intervals.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Reference::IntervalCase& c = Table().intervals[i];
    const Interval bounds = ExactInterval(c.n, c.x, 0.95);
    same(ValueAfter(blocks[i][2], "p >= "), bounds.lower, blocks[i][2]);
    same(ValueAfter(blocks[i][3], "p <= "), bounds.upper, blocks[i][3]);
  }
  EXPECT_EQ(differences, 0);
}

// Each range as a line "p n a..b" with 17 digits, and with their logarithms, against the
// references to the ranges' bound.
TEST(StatisticsReference, ConsoleRanges) {
  std::string input;
  for (const Reference::RangeCase& c : Table().ranges) {
    input += c.pText + ' ' + std::to_string(c.n) + ' ' + std::to_string(c.a) + ".." +
             std::to_string(c.b) + '\n';
  }
  for (const bool log : {false, true}) {
    std::vector<std::string> args = {"--digits", "17"};
    if (log) {
      args.emplace_back("--log");
    }
    const TestSupport::CalcRun run = RunCalc(args, input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto blocks = Blocks(run.out);
    ASSERT_EQ(blocks.size(), Table().ranges.size());
    Tally tally(log ? "console --log, ranges" : "console, ranges", kRangeRelative);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const Reference::RangeCase& c = Table().ranges[i];
      ASSERT_EQ(blocks[i].size(), 3u) << Describe(c);
      const std::string opening = std::string(log ? "log " : "") + "Prob(" + std::to_string(c.a) +
                                  " <= Sn <= " + std::to_string(c.b) + ") = ";
      const double value = ValueAfter(blocks[i][2], opening);
      const long double reference = log ? c.logValue : c.value;
      tally.Add(Error(value, reference), Describe(c) + ": \"" + blocks[i][2] + "\"", value,
                reference);
    }
  }
}

// Each quantile as a line "p n q": X exactly, and its tail to the ranges' bound.
TEST(StatisticsReference, ConsoleQuantiles) {
  std::string input;
  for (const Reference::QuantileCase& c : Table().quantiles) {
    input += c.pText + ' ' + std::to_string(c.n) + ' ' + c.qText + '\n';
  }
  const TestSupport::CalcRun run = RunCalc({"--quantile", "--digits", "17"}, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const auto blocks = Blocks(run.out);
  ASSERT_EQ(blocks.size(), Table().quantiles.size());
  Tally tally("console, quantiles' tails", kRangeRelative);
  int wrong = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Reference::QuantileCase& c = Table().quantiles[i];
    ASSERT_EQ(blocks[i].size(), 4u) << Describe(c);
    const std::string opening = "Prob(Sn <= " + std::to_string(c.x) + ") = ";
    if (!blocks[i][3].starts_with(opening)) {
      if (++wrong <= kShown) {
        ADD_FAILURE() << Describe(c) << ": \"" << blocks[i][3] << "\", reference X = " << c.x;
      }
      continue;
    }
    const double value = ValueAfter(blocks[i][3], opening);
    tally.Add(Error(value, c.lower), Describe(c), value, c.lower);
  }
  EXPECT_EQ(wrong, 0) << "of " << blocks.size() << " quantiles";
}

// Each interval as a line "n x" in a run of its level, both bounds to their bound.
TEST(StatisticsReference, ConsoleIntervals) {
  std::map<std::string, std::vector<const Reference::IntervalCase*>> byLevel;
  for (const Reference::IntervalCase& c : Table().intervals) {
    byLevel[c.levelText].push_back(&c);
  }
  Tally tally("console, intervals", kIntervalRelative);
  for (const auto& [level, cases] : byLevel) {
    std::string input;
    for (const Reference::IntervalCase* c : cases) {
      input += std::to_string(c->n) + ' ' + std::to_string(c->x) + '\n';
    }
    const TestSupport::CalcRun run = RunCalc({"--interval", level, "--digits", "17"}, input);
    EXPECT_EQ(run.status, 0) << level;
    EXPECT_EQ(run.err, "") << level;
    const auto blocks = Blocks(run.out);
    ASSERT_EQ(blocks.size(), cases.size()) << level;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const Reference::IntervalCase& c = *cases[i];
      ASSERT_EQ(blocks[i].size(), 4u) << Describe(c);
      const double lower = ValueAfter(blocks[i][2], "p >= ");
      const double upper = ValueAfter(blocks[i][3], "p <= ");
      tally.Add(Error(lower, c.lower), Describe(c) + ", lower", lower, c.lower);
      tally.Add(Error(upper, c.upper), Describe(c) + ", upper", upper, c.upper);
    }
  }
}

#endif

}  // namespace
}  // namespace Pellmora
