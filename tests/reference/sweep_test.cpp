// The accuracy sweep (sweep_cases.txt, made by gen_sweep.py): random requests over the
// whole input range against 50-digit reference tails, first through the engine in this
// process, then as report lines through the pellmora-calc binary.

#include "engine/binomial.hpp"
#include "tests/reference/reference_data.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace Pellmora {
namespace {

using Reference::Describe;
using Reference::SweepCase;

// About 1e-13 absolute is what the direct sums hold up to n = 1029 (their exponents
// round to a few epsilon times n log 2); above it the tails must hold to 1e-12 relative
// wherever they exceed 1e-290, and need only be that small below.
constexpr long double kDirectAbsolute = 1e-13L;
constexpr long double kBetaRelative = 1e-12L;
constexpr long double kRelativeFloor = 1e-290L;

const std::vector<SweepCase>& Cases() {
  static const std::vector<SweepCase> cases = Reference::ReadSweep("sweep_cases.txt");
  return cases;
}

// n ranges by decade, with the direct sums' last stretch 1000..1029 on its own.
struct Range {
  const char* name;
  std::int32_t last;
};
constexpr std::array<Range, 11> kRanges{{{"1..9", 9},
                                         {"10..99", 99},
                                         {"100..999", 999},
                                         {"1000..1029", kMaxDirectN},
                                         {"1030..9999", 9'999},
                                         {"1e4..1e5-1", 99'999},
                                         {"1e5..1e6-1", 999'999},
                                         {"1e6..1e7-1", 9'999'999},
                                         {"1e7..1e8-1", 99'999'999},
                                         {"1e8..1e9-1", 999'999'999},
                                         {"1e9..2^31-1", INT32_MAX}}};

struct Worst {
  std::size_t cases = 0;
  long double error = 0.0L;
  std::string where;
};

// Absolute error for the direct sums; for the beta path the relative error, or, where the
// reference is below the floor, the absolute error scaled so that the floor maps to the
// relative tolerance.
long double Error(std::int32_t n, double value, long double reference) {
  const long double absolute = std::fabs(static_cast<long double>(value) - reference);
  if (n <= kMaxDirectN) {
    return absolute;
  }
  return reference > kRelativeFloor ? absolute / reference
                                    : absolute / kRelativeFloor * kBetaRelative;
}

TEST(ReferenceSweep, EngineInProcess) {
  ASSERT_GE(Cases().size(), 10'000u);
  std::array<Worst, kRanges.size()> worst{};
  for (const SweepCase& c : Cases()) {
    const auto range =
        static_cast<std::size_t>(std::find_if(kRanges.begin(), kRanges.end(),
                                              [&](const Range& r) { return c.n <= r.last; }) -
                                 kRanges.begin());
    ++worst[range].cases;
    const long double tolerance = c.n <= kMaxDirectN ? kDirectAbsolute : kBetaRelative;
    const auto check = [&](const char* tail, double (*engine)(double, std::int32_t, std::int32_t),
                           long double reference) {
      double value = 0.0;
      try {
        value = engine(c.p, c.n, c.x);
      } catch (const std::exception& e) {
        ADD_FAILURE() << Describe(c) << ": " << tail << " threw " << e.what();
        return;
      }
      const long double error = Error(c.n, value, reference);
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
  }
  std::printf("worst errors per n range (absolute up to %d, relative above):\n", kMaxDirectN);
  for (std::size_t i = 0; i < kRanges.size(); ++i) {
    std::printf("  %-12s %5zu cases  %9.3Lg  %s\n", kRanges[i].name, worst[i].cases, worst[i].error,
                worst[i].where.c_str());
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CalcRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the binary with the full-stop locale, stdin from a file and stdout/stderr to files.
CalcRun RunCalc(const std::string& input) {
  const std::string base = testing::TempDir() + "pellmora_sweep_" + std::to_string(getpid());
  const std::string inPath = base + ".in";
  const std::string outPath = base + ".out";
  const std::string errPath = base + ".err";
  std::ofstream(inPath, std::ios::binary) << input;

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (!entry.starts_with("LC_") && !entry.starts_with("LANG=") &&
        !entry.starts_with("LANGUAGE=")) {
      environment.push_back(entry);
    }
  }
  environment.emplace_back("LC_ALL=C");
  environment.emplace_back("LANG=C");
  std::vector<char*> envp;
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = PELLMORA_CALC_BINARY;
  std::array<char*, 2> argv{program.data(), nullptr};
  pid_t pid = 0;
  CalcRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  std::remove(inPath.c_str());
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return run;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Each request's block is an empty line and the p, n, lower and upper lines. Lines whose
// reference lies too close to a rounding tie are not compared.
TEST(ReferenceSweep, ConsoleReportLines) {
  std::string input;
  for (const SweepCase& c : Cases()) {
    input += c.pText + ' ' + std::to_string(c.n) + ' ' + std::to_string(c.x) + '\n';
  }
  const CalcRun run = RunCalc(input);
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

}  // namespace
}  // namespace Pellmora
