#include "console/console_app.hpp"
#include "tests/support/calc_run.hpp"
#include "tests/support/number_formats.hpp"
#include "tests/support/report_blocks.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

using Result = TestSupport::CalcRun;
using TestSupport::kDefaultBlock;

Result RunInProcess(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunConsole(args, {in, out, err, false}, TestSupport::English());
  return {status, out.str(), err.str()};
}

TEST(Console, OneRequestFromArguments) {
  const Result done = RunInProcess({"0.5", "10", "5"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out, kDefaultBlock);
  EXPECT_EQ(done.err, "");

  const Result rejected = RunInProcess({"1.5", "10", "5"});
  EXPECT_EQ(rejected.status, 1);
  EXPECT_EQ(rejected.out, "");
  EXPECT_EQ(rejected.err, "Invalid value for p...p = 1.5\n");

  // A p with a leading minus sign is a value, not an option, after "--" or as is.
  EXPECT_EQ(RunInProcess({"--", "-0.5", "10", "5"}).err, "Invalid value for p...p = -0.5\n");
  EXPECT_EQ(RunInProcess({"-0.5", "10", "5"}).err, "Invalid value for p...p = -0.5\n");
}

TEST(Console, LinesFromStandardInput) {
  const Result result = RunInProcess({},
                                     "0.5 10 5\n"
                                     "0.5\t9  8\r\n"
                                     "\n"
                                     "1.5 10 5\n"
                                     "0.5 10\n"
                                     "0.5 0 5\n"
                                     "0.3 20 7 extra\n"
                                     "0.3 20 7");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            std::string(kDefaultBlock) +
                "\np = 0.5\nn = 9\nProb(Sn <= 8) = 0.9980469\nProb(Sn >= 8) = 0.0195313\n"
                "\np = 0.3\nn = 20\nProb(Sn <= 7) = 0.7722718\n"
                "Prob(Sn >= 7) = 0.3919902\n");
  EXPECT_EQ(result.err,
            "line 4: Invalid value for p...p = 1.5\n"
            "line 5: expected three fields (p n x), found 2\n"
            "line 6: Invalid value for n...n = 0\n"
            "line 7: expected three fields (p n x), found 4\n");

  const Result clean = RunInProcess({}, "0.5 10 5\n0.5 10 5\n");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, std::string(kDefaultBlock) + kDefaultBlock);
  EXPECT_EQ(RunInProcess({}, "").status, 0);
}

TEST(Console, UsageAndWrongArguments) {
  const Result help = RunInProcess({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, ConsoleUsage());
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(RunInProcess({"-h"}).out, ConsoleUsage());
  EXPECT_EQ(RunInProcess({"--version"}).out.rfind("pellmora-calc ", 0), 0u);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"0.5"}, {"0.5", "10"}, {"0.5", "10", "5", "1"}, {"--bogus"}}) {
    const Result wrong = RunInProcess(args);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find(ConsoleUsage()), std::string::npos);
  }
}

// The real binary: streams, exit codes and the locale taken from the environment.
Result RunBinary(const std::vector<std::string>& environment,
                 const std::vector<std::string>& arguments, const std::string& input = "") {
  return TestSupport::RunCalc(PELLMORA_CALC_BINARY, arguments, input, environment);
}

TEST(ConsoleBinary, ReportsAndExitCodes) {
  const Result done = RunBinary({"LC_ALL=C"}, {"0.5", "10", "5"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out, kDefaultBlock);
  EXPECT_EQ(done.err, "");

  const Result rejected = RunBinary({"LC_ALL=C"}, {"0.5", "10", "11"});
  EXPECT_EQ(rejected.status, 1);
  EXPECT_EQ(rejected.out, "");
  EXPECT_EQ(rejected.err, "Invalid value for x...x = 11\n");

  const Result lines = RunBinary({"LC_ALL=C"}, {}, "0.5 10 5\nx 1 1\n");
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(lines.out, kDefaultBlock);
  EXPECT_EQ(lines.err, "line 2: Invalid value for p...p = x\n");

  const Result wrong = RunBinary({"LC_ALL=C"}, {"1", "2"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
}

TEST(ConsoleBinary, FollowsTheLocaleOfTheEnvironment) {
  // Qt takes the number symbols from LC_ALL / LC_NUMERIC / LANG even when the C library
  // has no such locale generated, and reading ignores the C library's locale.
  const Result german = RunBinary({"LC_ALL=de_DE.UTF-8"}, {"0,3", "20", "7"});
  EXPECT_EQ(german.status, 0);
  EXPECT_EQ(german.out,
            "\np = 0,3\nn = 20\nProb(Sn <= 7) = 0,7722718\nProb(Sn >= 7) = 0,3919902\n");
  const Result swedish = RunBinary({"LC_ALL=sv_SE.UTF-8"}, {"\xE2\x88\x92\x30,5", "20", "7"});
  EXPECT_EQ(swedish.status, 1);
  EXPECT_EQ(swedish.err, "Invalid value for p...p = \xE2\x88\x92\x30,5\n");
  EXPECT_EQ(RunBinary({"LANG=C", "LC_ALL=", "LC_NUMERIC=de_DE.UTF-8"}, {"0,5", "10", "5"}).out,
            "\np = 0,5\nn = 10\nProb(Sn <= 5) = 0,6230469\nProb(Sn >= 5) = 0,6230469\n");
}

TEST(ConsoleBinary, NeedsNoDisplay) {
  const Result done = RunBinary({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=none", "LC_ALL=C"},
                                {"0.5", "1030", "515"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out,
            "\np = 0.5\nn = 1030\nProb(Sn <= 515) = 0.5124276\nProb(Sn >= 515) = 0.5124276\n");
}

}  // namespace
}  // namespace Pellmora
