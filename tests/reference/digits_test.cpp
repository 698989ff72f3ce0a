// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// pellmora-calc --digits against independent references: the exact rational tails of
// exact_tails.txt (gen_exact_tails.py, each rounded once to the nearest double) and the
// 50-digit sums of high_precision_tails.txt (gen_engine_table.py). First the engine's
// accurate path in this process, then the digits the binary prints.

#include "engine/binomial.hpp"
#include "tests/reference/reference_data.hpp"
#include "tests/support/calc_run.hpp"
#include "tests/support/tolerance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Pellmora {
namespace {

using Reference::Describe;
using Reference::TailCase;

using TestSupport::kEpsilon;
constexpr long double kSmallestNormal = std::numeric_limits<double>::min();

// Relative error in units of epsilon; below the smallest normal double, where the spacing
// of doubles stops shrinking, the absolute error in units of that spacing.
long double Ulps(double value, long double reference) {
  const long double error = std::fabs(static_cast<long double>(value) - reference);
  return error / (std::max(std::fabs(reference), kSmallestNormal) * kEpsilon);
}

// The accurate path gives the double nearest each tail (correct_rounding_test.cpp holds it to the
// bits), so within half an ulp of the 50-digit references; they are read as long doubles, whose
// own error is below 2^-11 ulp of a double.
constexpr long double kNearestUlps = 0.5L + 0x1p-10L;

std::vector<TailCase> ExactTails() { return Reference::ReadTailTable("exact_tails.txt"); }

TEST(ReferenceDigits, AccuratePathMatchesTheReferences) {
  const std::vector<TailCase> exact = ExactTails();
  const std::vector<TailCase> large = Reference::ReadTailTable("high_precision_tails.txt");
  ASSERT_GT(exact.size(), 10'000u);
  for (const std::vector<TailCase>* cases : {&exact, &large}) {
    for (const TailCase& c : *cases) {
      const double lower = LowerTailAccurate(c.p, c.n, c.x);
      const double upper = UpperTailAccurate(c.p, c.n, c.x);
      EXPECT_LE(Ulps(lower, c.lower), kNearestUlps) << Describe(c) << ": lower " << lower;
      EXPECT_LE(Ulps(upper, c.upper), kNearestUlps) << Describe(c) << ": upper " << upper;
    }
  }
}

// The binary, where it is built (not in a build without Qt).
#ifdef PELLMORA_CALC_BINARY
TestSupport::CalcRun RunCalc(const std::vector<std::string>& environment,
                             const std::vector<std::string>& arguments,
                             const std::string& input = "") {
  return TestSupport::RunCalc(PELLMORA_CALC_BINARY, arguments, input, environment);
}

// The value after " = " on each tail line, in report order.
std::vector<std::string> TailTexts(const std::string& out) {
  std::vector<std::string> tails;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Prob(")) {
      tails.push_back(line.substr(line.find(" = ") + 3));
    }
  }
  return tails;
}

// With 17 digits every printed tail reads back as the very double the engine computed, and
// so lies as close to the exact tail as that one does.
TEST(ReferenceDigits, SeventeenDigitsReadBackExactly) {
  const std::vector<TailCase> cases = ExactTails();
  std::string input;
  for (const TailCase& c : cases) {
    // The reader takes decimal text only; 17 digits give the same double.
    char p[64];
    std::snprintf(p, sizeof p, "%.17g", c.p);
    input += std::string(p) + " " + std::to_string(c.n) + " " + std::to_string(c.x) + "\n";
  }
  const TestSupport::CalcRun run = RunCalc({"LC_ALL=C"}, {"--digits", "17"}, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> tails = TailTexts(run.out);
  ASSERT_EQ(tails.size(), 2 * cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TailCase& c = cases[i];
    const double lower = std::strtod(tails[2 * i].c_str(), nullptr);
    const double upper = std::strtod(tails[2 * i + 1].c_str(), nullptr);
    EXPECT_EQ(lower, LowerTailAccurate(c.p, c.n, c.x)) << Describe(c) << ": " << tails[2 * i];
    EXPECT_EQ(upper, UpperTailAccurate(c.p, c.n, c.x)) << Describe(c) << ": " << tails[2 * i + 1];
    EXPECT_LE(Ulps(lower, c.lower), kNearestUlps) << Describe(c);
    EXPECT_LE(Ulps(upper, c.upper), kNearestUlps) << Describe(c);
  }
}

// The printed text for fewer digits. The exact tails were computed in rational arithmetic
// (Python's fractions, as gen_exact_tails.py does) and rounded to the digits by hand; the
// n = 1030 case is the 50-digit sum of high_precision_tails.txt. None lies near a tie.
TEST(ReferenceDigits, FewerDigits) {
  const struct {
    const char* locale;
    std::vector<std::string> arguments;
    const char* lower;
    const char* upper;
  } cases[] = {
      // 1 - 2.5e-22 and 4.723575100546728978e-22; the default form shows 1.0000000, 0.0000000.
      {"C", {"--digits", "6", "0.3", "1029", "455"}, "1", "4.72358E-22"},
      // 0.623046875 exactly.
      {"C", {"--digits=3", "0.5", "10", "5"}, "0.623", "0.623"},
      {"C", {"--digits", "9", "0.5", "10", "5"}, "0.623046875", "0.623046875"},
      // 1.531645087718992567e-17 and 1 - 1.66e-18.
      {"C", {"--digits", "15", "0.5", "100", "10"}, "1.53164508771899E-17", "1"},
      // 0.77227179741816049 and 0.39199018779907599.
      {"C", {"--digits", "10", "0.3", "20", "7"}, "0.7722717974", "0.3919901878"},
      // 0.998046875 and 0.01953125.
      {"C", {"--digits", "1", "0.5", "9", "8"}, "1", "0.02"},
      // 0.99999993580071397 and 2.0599888509719585e-7.
      {"C", {"--digits", "4", "0.01", "1000", "30"}, "1", "2.06E-07"},
      // 0.99999999990991587 and 1.364232078033009e-10.
      {"C", {"--digits", "12", "0.5", "1000", "600"}, "0.99999999991", "1.36423207803E-10"},
      // 0.512427564968287235 on both sides.
      {"C", {"--digits", "10", "0.5", "1030", "515"}, "0.512427565", "0.512427565"},
      // The locale's separator and signs.
      {"de_DE.UTF-8", {"--digits", "4", "0,5", "100", "10"}, "1,532E-17", "1"},
      {"sv_SE.UTF-8", {"--digits", "4", "0,5", "100", "10"}, "1,532E\u221217", "1"},
  };
  for (const auto& c : cases) {
    const TestSupport::CalcRun run = RunCalc({std::string("LC_ALL=") + c.locale}, c.arguments);
    std::string request = c.locale;
    for (const std::string& arg : c.arguments) {
      request += " " + arg;
    }
    EXPECT_EQ(run.status, 0) << request;
    EXPECT_EQ(run.err, "") << request;
    EXPECT_EQ(TailTexts(run.out), (std::vector<std::string>{c.lower, c.upper})) << request;
  }
  // The rest of the block is the report's own: p and n as the default form writes them.
  EXPECT_EQ(RunCalc({"LC_ALL=C"}, {"--digits", "6", "0.3", "1029", "455"}).out,
            "\np = 0.3\nn = 1029\nProb(Sn <= 455) = 1\nProb(Sn >= 455) = 4.72358E-22\n");
}

#endif

// The figures of "within F relative" and "within F of the true value relative" in a text
// whose white space is single spaces, "about" skipped.
std::vector<std::string> RelativeClaims(const std::string& text) {
  std::vector<std::string> figures;
  for (std::size_t at = 0; (at = text.find("within ", at)) != std::string::npos;) {
    at += 7;
    if (text.compare(at, 6, "about ") == 0) {
      at += 6;
    }
    const std::size_t end = text.find(' ', at);
    if (end == std::string::npos) {
      break;
    }
    const std::string figure = text.substr(at, end - at);
    if (figure.find("e-") != std::string::npos &&
        (text.compare(end, 10, " relative ") == 0 ||
         text.compare(end, 28, " of the true value relative ") == 0)) {
      figures.push_back(figure);
    }
  }
  return figures;
}

// The README, the man page and --help state the accuracy of the beta path above n = 1029
// as the bound the tests here hold it to, and as no other figure.
TEST(ReferenceDigits, DocumentsStateTheTestedBound) {
  char bound[16];
  std::snprintf(bound, sizeof bound, "%.2Lg", static_cast<long double>(kTailAccuracy));
  std::vector<std::pair<std::string, std::string>> documents;
  for (const char* document : {"README.md", "packaging/man/pellmora-calc.1.in"}) {
    std::ifstream in(std::string(PELLMORA_SOURCE_DIR) + "/" + document);
    ASSERT_TRUE(in) << document;
    documents.emplace_back(document, std::string(std::istreambuf_iterator<char>(in), {}));
  }
#ifdef PELLMORA_CALC_BINARY
  documents.emplace_back("--help", RunCalc({"LC_ALL=C"}, {"--help"}).out);
#endif
  for (const auto& [document, raw] : documents) {
    // The man page escapes its hyphens; a sentence may break anywhere.
    std::string text;
    for (const char c : raw) {
      if (c == '\\') {
        continue;
      }
      const bool space = c == ' ' || c == '\n' || c == '\t';
      if (!space || (!text.empty() && text.back() != ' ')) {
        text.push_back(space ? ' ' : c);
      }
    }
    const std::vector<std::string> figures = RelativeClaims(text);
    EXPECT_FALSE(figures.empty()) << document;
    for (const std::string& figure : figures) {
      EXPECT_EQ(figure, bound) << document;
    }
  }
}

}  // namespace
}  // namespace Pellmora
