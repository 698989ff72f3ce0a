// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The console front end in this process, on byte sources and sinks that can be made to
// fail at a chosen point.

#include "console/console_app.hpp"
#include "console/final_ctrl_z.hpp"
#include "console/line_reader.hpp"
#include "console/options.hpp"
#include "console/wide_source.hpp"
#ifdef _WIN32
#include "console/windows_io.hpp"
#endif
#include "tests/support/number_formats.hpp"
#include "tests/support/report_blocks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

// Hands out its text `chunk` bytes at a time, then fails with `error` if that is set.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string text, std::size_t chunk = 1 << 16, int error = 0)
      : text_(std::move(text)), chunk_(chunk), error_(error) {}

  std::ptrdiff_t Read(char* buffer, std::size_t size, int& error) override {
    ++reads;
    if (answers != nullptr) {
      readAfter.push_back(answers->size());
    }
    if (at_ == text_.size() && error_ != 0) {
      error = error_;
      return -1;
    }
    const std::size_t count = std::min({size, chunk_, text_.size() - at_});
    std::copy_n(text_.data() + at_, count, buffer);
    at_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

  // With `answers` set, the source behaves as a pipe whose writer sends a line and waits
  // for its report on `answers`: every read would wait.
  bool WouldWait() override { return answers != nullptr; }

  std::size_t consumed() const { return at_; }
  int reads = 0;
  const std::string* answers = nullptr;
  // The size of `answers` at each read.
  std::vector<std::size_t> readAfter;

 private:
  std::string text_;
  std::size_t chunk_;
  int error_;
  std::size_t at_ = 0;
};

// Keeps what is written; with `capacity` set, a write that would pass it fails with
// `error` and keeps nothing of itself. `closeError` is what Close reports.
class TextSink final : public ByteSink {
 public:
  explicit TextSink(std::size_t capacity = std::string::npos, int error = 0, int closeError = 0)
      : capacity_(capacity), error_(error), closeError_(closeError) {}

  int Write(std::string_view bytes) override {
    ++writes;
    if (text.size() + bytes.size() > capacity_) {
      return error_;
    }
    text += bytes;
    return 0;
  }
  int Close() override {
    ++closes;
    return closeError_;
  }

  std::string text;
  int writes = 0;
  int closes = 0;

 private:
  std::size_t capacity_;
  int error_;
  int closeError_;
};

struct Result {
  int status;
  std::string out;
  std::string err;
};

// The requests of standard input, read from `in`.
Result RunOn(ByteSource& in, bool interactive = false) {
  TextSink out;
  TextSink err;
  const int status = RunConsole(std::vector<std::string>{}, {in, out, err, interactive, {}},
                                TestSupport::English());
  return {status, out.text, err.text};
}

Result RunInProcess(std::vector<std::string> args, const std::string& input = "") {
  TextSource in(input);
  TextSink out;
  TextSink err;
  const int status = RunConsole(args, {in, out, err, false, {}}, TestSupport::English());
  return {status, out.text, err.text};
}

using TestSupport::kDefaultBlock;

TEST(Console, OneRequestFromArguments) {
  const Result done = RunInProcess({"0.5", "10", "5"});
  EXPECT_EQ(done.status, kExitDone);
  EXPECT_EQ(done.out, kDefaultBlock);
  EXPECT_EQ(done.err, "");

  const Result rejected = RunInProcess({"1.5", "10", "5"});
  EXPECT_EQ(rejected.status, kExitRejected);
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
  EXPECT_EQ(result.status, kExitRejected);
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

  // With --quantile the third field is q, and with --interval a line holds n and x.
  EXPECT_EQ(RunInProcess({"--quantile"}, "0.5 10 0.5 1\n").err,
            "line 1: expected three fields (p n q), found 4\n");
  EXPECT_EQ(RunInProcess({"--interval", "0.95"}, "0.5 10 5\n").err,
            "line 1: expected two fields (n x), found 3\n");

  const Result clean = RunInProcess({}, "0.5 10 5\n0.5 10 5\n");
  EXPECT_EQ(clean.status, kExitDone);
  EXPECT_EQ(clean.out, std::string(kDefaultBlock) + kDefaultBlock);
  EXPECT_EQ(RunInProcess({}, "").status, kExitDone);
}

TEST(Console, UsageAndVersion) {
  std::vector<std::vector<std::string>> helps = {
      {"--help"}, {"-h"}, {"--he"}, {"--help", "0.5", "10"}, {"-hx"}, {"--help", "--bogus"}};
#ifdef _WIN32
  helps.insert(helps.end(), {{"/?"}, {"-?"}, {"--digits=3", "/?"}, {"-?", "0.5", "10", "5"}});
#endif
  for (const auto& args : helps) {
    const Result help = RunInProcess(args);
    EXPECT_EQ(help.status, kExitDone) << args[0];
    EXPECT_EQ(help.out, ConsoleUsage()) << args[0];
    EXPECT_EQ(help.err, "") << args[0];
  }
  // Each build names where its numbers' symbols come from.
#ifdef _WIN32
  EXPECT_NE(std::string(ConsoleUsage()).find("Region settings"), std::string::npos);
  EXPECT_EQ(std::string(ConsoleUsage()).find("LC_"), std::string::npos);
#else
  EXPECT_NE(std::string(ConsoleUsage()).find("(LC_ALL, LC_NUMERIC, LANG)"), std::string::npos);
  EXPECT_EQ(RunInProcess({"/?"}).err,
            "pellmora-calc: expected three operands P N X, or none to "
            "read standard input; found 1\n"
            "Try 'pellmora-calc --help' for more information.\n");
#endif
  const Result version = RunInProcess({"--version", "--help"});
  EXPECT_EQ(version.status, kExitDone);
  EXPECT_EQ(version.out, "pellmora-calc " PELLMORA_VERSION "\n");
}

// Every usage error is one line and the hint, with status 2 and nothing on stdout.
TEST(Console, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* complaint;
  } cases[] = {
      {{"0.5"}, "expected three operands P N X, or none to read standard input; found 1"},
      {{"0.5", "10", "5", "1"},
       "expected three operands P N X, or none to read standard input; found 4"},
      // After an operand "--" is an operand too.
      {{"0.5", "10", "5", "--"},
       "expected three operands P N X, or none to read standard input; found 4"},
      {{"0.5", "10", "5", "--digits", "3"},
       "expected three operands P N X, or none to read standard input; found 5"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus", "10", "5"}, "unknown option '--bogus'"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      {{"-x", "0.5", "10", "5"}, "unknown option '-x'"},
      {{"-NaN", "10", "5"}, "unknown option '-NaN'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--digits"}, "option '--digits' requires an argument"},
      {{"--digits", "0", "0.5", "10", "5"}, "invalid number of digits '0' (from 1 to 17)"},
      {{"--digits=18", "0.5", "10", "5"}, "invalid number of digits '18' (from 1 to 17)"},
      {{"--digits=", "0.5", "10", "5"}, "invalid number of digits '' (from 1 to 17)"},
      {{"--digits", "+5", "0.5", "10", "5"}, "invalid number of digits '+5' (from 1 to 17)"},
      {{"--interval"}, "option '--interval' requires an argument"},
      {{"--interval", "0.9", "0.5", "10", "5"},
       "expected two operands N X, or none to read standard input; found 3"},
      {{"--in=0.9", "10"}, "expected two operands N X, or none to read standard input; found 1"},
      {{"--quantile", "0.5", "10"},
       "expected three operands P N Q, or none to read standard input; found 2"},
      {{"--interval", "0.9", "--quantile", "10", "5"},
       "option '--interval' cannot be combined with '--quantile'"},
      {{"--q", "--interval=2"}, "option '--interval' cannot be combined with '--quantile'"},
      {{"--interval", "0.9", "--point"}, "option '--interval' cannot be combined with '--point'"},
      {{"--quantile=yes", "0.5", "10", "0.5"}, "option '--quantile' doesn't allow an argument"},
  };
  for (const auto& c : cases) {
    const Result wrong = RunInProcess(c.args);
    EXPECT_EQ(wrong.status, kExitUsage) << c.complaint;
    EXPECT_EQ(wrong.out, "") << c.complaint;
    EXPECT_EQ(wrong.err, std::string("pellmora-calc: ") + c.complaint +
                             "\nTry 'pellmora-calc --help' for more information.\n");
  }
}

TEST(ConsoleOptions, DigitsAndOperands) {
  const std::vector<std::string> args = {"--dig=7", "--digits", "12", "--", "-0.5", "10", "5"};
  const ConsoleOptions options = ParseOptions(args);
  EXPECT_EQ(options.action, ConsoleOptions::Action::Run);
  EXPECT_EQ(options.digits, 12);  // the last one given counts
  EXPECT_EQ(options.operands, (std::vector<std::string>{"-0.5", "10", "5"}));
  // "-" alone, "-.5" and a sign that is not an ASCII hyphen start the operands.
  for (const char* p : {"-", "-.5", "\u22120.5", "+0.5"}) {
    const std::vector<std::string> request = {p, "--help", "5"};
    EXPECT_EQ(ParseOptions(request).operands, request) << p;
  }
}

TEST(ConsoleOptions, QuantileAndInterval) {
  const ConsoleOptions quantile =
      ParseOptions(std::vector<std::string>{"--quan", "--digits=4", "0.5", "10", "0.5"});
  EXPECT_EQ(quantile.action, ConsoleOptions::Action::Run);
  EXPECT_TRUE(quantile.quantile);
  EXPECT_EQ(quantile.level, std::nullopt);
  EXPECT_EQ(quantile.operands, (std::vector<std::string>{"0.5", "10", "0.5"}));
  // The level is kept as typed, the last one given counting; a value that starts with "-" is
  // the option's all the same.
  const ConsoleOptions interval = ParseOptions(
      std::vector<std::string>{"--interval=0.9", "--int", "-0,95", "--log", "10", "5"});
  EXPECT_EQ(interval.action, ConsoleOptions::Action::Run);
  EXPECT_FALSE(interval.quantile);
  EXPECT_TRUE(interval.logarithms);
  EXPECT_EQ(interval.level, "-0,95");
  EXPECT_EQ(interval.operands, (std::vector<std::string>{"10", "5"}));
  EXPECT_EQ(ParseOptions(std::vector<std::string>{"--interval", "0.9"}).operands.size(), 0u);
}

TEST(ConsoleOptions, LogAndPointAreFlags) {
  const std::vector<std::string> args = {"--lo", "--point", "--digits=4", "0.5", "10", "5"};
  const ConsoleOptions options = ParseOptions(args);
  EXPECT_EQ(options.action, ConsoleOptions::Action::Run);
  EXPECT_TRUE(options.logarithms);
  EXPECT_TRUE(options.point);
  EXPECT_EQ(options.digits, 4);
  EXPECT_EQ(options.operands, (std::vector<std::string>{"0.5", "10", "5"}));
  const ConsoleOptions plain = ParseOptions(std::vector<std::string>{"0.5", "10", "5"});
  EXPECT_FALSE(plain.logarithms);
  EXPECT_FALSE(plain.point);

  const Result result = RunInProcess({"--log", "--po"}, "0.5 2000 0\n");
  EXPECT_EQ(result.status, kExitDone);
  EXPECT_EQ(result.out,
            "\np = 0.5\nn = 2000\nlog Prob(Sn <= 0) = -1386.29436111989\n"
            "log Prob(Sn >= 0) = 0\nlog Prob(Sn = 0) = -1386.29436111989\n");
  EXPECT_EQ(RunInProcess({"--log=yes", "0.5", "10", "5"}).err,
            "pellmora-calc: option '--log' doesn't allow an argument\n"
            "Try 'pellmora-calc --help' for more information.\n");
}

// Ranges, quantiles and intervals, in each number form, from the arguments and from lines,
// up to the largest n. The values are exact (Prob(3 <= S10 <= 7) = 912/1024, the quantiles'
// tails are k/1024 and sums of C(100, k)/2^100) or 40-digit mpmath values (the intervals'
// bounds by findroot on betainc, and 1 - 0.025^(1/n) where x = 0), each written as it prints;
// at the largest n, Prob(Sn <= (n - 1)/2) = 1/2 by symmetry.
TEST(Console, RangesQuantilesAndIntervals) {
  const std::string p5n10 = "\np = 0.5\nn = 10\n";
  const std::string largest = "\np = 0.5\nn = 9007199254740991\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"0.5", "10", "3..7"}, p5n10 + "Prob(3 <= Sn <= 7) = 0.8906250\n"},
      {{"--digits", "17", "0.5", "10", "3..7"}, p5n10 + "Prob(3 <= Sn <= 7) = 0.890625\n"},
      {{"--log", "0.5", "10", "3..7"}, p5n10 + "log Prob(3 <= Sn <= 7) = -0.115831815525122\n"},
      {{"0.5", "10", "+5..005"}, p5n10 + "Prob(5 <= Sn <= 5) = 0.2460938\n"},
      {{"0.5", "10", "0..10"}, p5n10 + "Prob(0 <= Sn <= 10) = 1.0000000\n"},
      {{"0", "10", "1..10"}, "\np = 0\nn = 10\nProb(1 <= Sn <= 10) = 0.0000000\n"},
      {{"--digits=17", "0.5", "9007199254740991", "0..4503599627370495"},
       largest + "Prob(0 <= Sn <= 4503599627370495) = 0.5\n"},

      {{"--quantile", "0.5", "100", "0.95"},
       "\np = 0.5\nn = 100\nq = 0.95\nProb(Sn <= 58) = 0.9556870\n"},
      {{"--quantile", "--digits", "6", "0.5", "100", "0.95"},
       "\np = 0.5\nn = 100\nq = 0.95\nProb(Sn <= 58) = 0.955687\n"},
      {{"--quantile", "--log", "--digits", "6", "0.5", "100", "0.95"},
       "\np = 0.5\nn = 100\nq = 0.95\nlog Prob(Sn <= 58) = -0.0453249\n"},
      {{"--quantile", "--point", "0.5", "10", "0.5"},
       p5n10 + "q = 0.5\nProb(Sn <= 5) = 0.6230469\nProb(Sn = 5) = 0.2460938\n"},
      {{"--quantile", "0.5", "10", "0"}, p5n10 + "q = 0\nProb(Sn <= 0) = 0.0009766\n"},
      {{"--quantile", "0.5", "10", "4.9e-324"},
       p5n10 + "q = 4.94065645841247E-324\nProb(Sn <= 0) = 0.0009766\n"},
      {{"--quantile", "0.5", "10", "1"}, p5n10 + "q = 1\nProb(Sn <= 10) = 1.0000000\n"},
      // q at a tail's exact value, 638/1024, and the double just above it.
      {{"--quantile", "0.5", "10", "0.623046875"},
       p5n10 + "q = 0.623046875\nProb(Sn <= 5) = 0.6230469\n"},
      {{"--quantile", "0.5", "10", "0.6230468750000001"},
       p5n10 + "q = 0.623046875\nProb(Sn <= 6) = 0.8281250\n"},
      {{"--quantile", "0.5", "9007199254740991", "0.5"},
       largest + "q = 0.5\nProb(Sn <= 4503599627370495) = 0.5000000\n"},

      {{"--interval", "0.95", "100", "7"}, "\nn = 100\nx = 7\np >= 0.0286053\np <= 0.1389197\n"},
      {{"--interval=0.95", "--digits", "6", "100", "7"},
       "\nn = 100\nx = 7\np >= 0.0286053\np <= 0.13892\n"},
      {{"--interval", "0.95", "--log", "--digits", "6", "100", "7"},
       "\nn = 100\nx = 7\nlog p >= -3.55416\nlog p <= -1.97386\n"},
      {{"--interval", "0.95", "10", "0"}, "\nn = 10\nx = 0\np >= 0.0000000\np <= 0.3084971\n"},
      {{"--interval", "0.95", "--log", "10", "0"},
       "\nn = 10\nx = 0\nlog p >= -\u221E\nlog p <= -1.17604281066035\n"},
      {{"--interval", "0.95", "10", "10"}, "\nn = 10\nx = 10\np >= 0.6915029\np <= 1.0000000\n"},
      {{"--interval", "0.95", "--digits", "6", "9007199254740991", "0"},
       "\nn = 9007199254740991\nx = 0\np >= 0\np <= 4.09548E-16\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Result arguments = RunInProcess(c.args);
    EXPECT_EQ(arguments.status, kExitDone);
    EXPECT_EQ(arguments.err, "");
    EXPECT_EQ(arguments.out, c.out);
    // The same request as a line of a batch, twice, after the options.
    std::vector<std::string> options = c.args;
    const std::size_t fields =
        c.args[0] == "--interval" || c.args[0].starts_with("--interval=") ? 2 : 3;
    std::string line;
    for (std::size_t i = options.size() - fields; i < options.size(); ++i) {
      line += options[i];
      line += '\t';
    }
    line += '\n';
    options.resize(options.size() - fields);
    const Result lines = RunInProcess(options, line + line);
    EXPECT_EQ(lines.status, kExitDone);
    EXPECT_EQ(lines.err, "");
    EXPECT_EQ(lines.out, c.out + c.out);
  }
  // An argument may hold blanks around the ends, which a line's blanks would split.
  EXPECT_EQ(RunInProcess({"0.5", "10", " 3 .. 7 "}).out,
            p5n10 + "Prob(3 <= Sn <= 7) = 0.8906250\n");
}

// The help's recipe: the quantile X of q = 1 - alpha gives the upper critical value X + 1 of a
// test at level alpha, Prob(Sn >= X + 1) <= alpha < Prob(Sn >= X).
TEST(Console, UpperCriticalValueFromTheQuantile) {
  EXPECT_NE(std::string(ConsoleUsage()).find("--quantile P N 1-ALPHA"), std::string::npos);
  EXPECT_EQ(RunInProcess({"--quantile", "0.5", "100", "0.95"}).out,
            "\np = 0.5\nn = 100\nq = 0.95\nProb(Sn <= 58) = 0.9556870\n");
  EXPECT_EQ(RunInProcess({"0.5", "100", "59"}).out,
            "\np = 0.5\nn = 100\nProb(Sn <= 59) = 0.9715560\nProb(Sn >= 59) = 0.0443130\n");
  EXPECT_EQ(RunInProcess({"0.5", "100", "58"}).out,
            "\np = 0.5\nn = 100\nProb(Sn <= 58) = 0.9556870\nProb(Sn >= 58) = 0.0666053\n");
}

// The level reads in the locale's form, as p does.
TEST(Console, IntervalLevelInTheLocale) {
  TextSource in("100 7\n");
  TextSink out;
  TextSink err;
  const std::vector<std::string> args = {"--interval", "0,95"};
  EXPECT_EQ(RunConsole(args, {in, out, err, false, {}}, TestSupport::German()), kExitDone);
  EXPECT_EQ(out.text, "\nn = 100\nx = 7\np >= 0,0286053\np <= 0,1389197\n");
  EXPECT_EQ(err.text, "");
  TextSource none("");
  const std::vector<std::string> english = {"--interval", "0.95", "100", "7"};
  EXPECT_EQ(RunConsole(english, {none, out, err, false, {}}, TestSupport::German()), kExitRejected);
  EXPECT_EQ(err.text,
            "Invalid value for level...level = 0.95 (between 0 and 1, neither included)\n");
}

// Every rejected input of the new forms: status 1, its message naming the range allowed, from
// the arguments and, prefixed with its line, from a batch.
TEST(Console, RangesQuantilesAndIntervalsRejected) {
  const std::string largest = " (from 1 to 9007199254740991)";
  const std::string q = " (from 0 to 1)";
  const std::string level = " (between 0 and 1, neither included)";
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> fields;
    std::string message;
  } cases[] = {
      {{},
       {"0.5", "9007199254740992", "5"},
       "Invalid value for n...n = 9007199254740992" + largest},
      {{},
       {"0.5", "+09007199254740992", "5"},
       "Invalid value for n...n = 9007199254740992" + largest},
      {{},
       {"0.5", "99999999999999999999999", "5"},
       "Invalid value for n...n = 99999999999999999999999" + largest},
      {{"--quantile"},
       {"0.5", "9223372036854775807", "0.5"},
       "Invalid value for n...n = 9223372036854775807" + largest},
      {{"--interval", "0.9"},
       {"18446744073709551616", "0"},
       "Invalid value for n...n = 18446744073709551616" + largest},
      // What the window says stays for n below 1 and for one x outside 0 ... n.
      {{},
       {"0.5", "-99999999999999999999999", "5"},
       "Invalid value for n...n = -99999999999999999999999"},
      {{}, {"0.5", "0", "0..0"}, "Invalid value for n...n = 0"},
      {{},
       {"0.5", "9007199254740991", "9007199254740992"},
       "Invalid value for x...x = 9007199254740992"},
      {{}, {"0.5", "10", "99999999999999999999"}, "Invalid value for x...x = 99999999999999999999"},
      {{"--interval", "0.9"}, {"10", "11"}, "Invalid value for x...x = 11"},
      {{"--interval", "0.9"}, {"0", "0"}, "Invalid value for n...n = 0"},

      {{}, {"0.5", "10", "7..3"}, "Invalid value for x...x = 7..3 (A..B needs A <= B)"},
      {{},
       {"0.5", "10", "3..11"},
       "Invalid value for x...x = 3..11 (A..B needs both ends from 0 to 10)"},
      {{},
       {"0.5", "10", "-1..3"},
       "Invalid value for x...x = -1..3 (A..B needs both ends from 0 to 10)"},
      {{},
       {"0.5", "10", "11..3"},
       "Invalid value for x...x = 11..3 (A..B needs both ends from 0 to 10)"},
      {{},
       {"0.5", "10", "+3..0011"},
       "Invalid value for x...x = 3..11 (A..B needs both ends from 0 to 10)"},
      {{},
       {"0.5", "10", "99999999999999999999..3"},
       "Invalid value for x...x = 99999999999999999999..3 (A..B needs both ends from 0 to 10)"},
      // A range that is no pair of counts is echoed as typed, as any unreadable x.
      {{}, {"0.5", "10", "3..x"}, "Invalid value for x...x = 3..x"},
      {{}, {"0.5", "10", "..5"}, "Invalid value for x...x = ..5"},
      {{}, {"0.5", "10", "3.."}, "Invalid value for x...x = 3.."},
      {{}, {"0.5", "10", "1...5"}, "Invalid value for x...x = 1...5"},
      {{}, {"0.5", "10", "1..2..3"}, "Invalid value for x...x = 1..2..3"},
      {{"--point"},
       {"0.5", "10", "3..5"},
       "Invalid value for x...x = 3..5 (--point takes one x from 0 to 10)"},
      {{"--interval", "0.9"},
       {"10", "3..5"},
       "Invalid value for x...x = 3..5 (--interval takes one x from 0 to 10)"},

      {{"--quantile"}, {"0.5", "10", "1.5"}, "Invalid value for q...q = 1.5" + q},
      {{"--quantile"}, {"0.5", "10", "-0.1"}, "Invalid value for q...q = -0.1" + q},
      {{"--quantile"}, {"0.5", "10", "1.0000000000000002"}, "Invalid value for q...q = 1" + q},
      {{"--quantile"}, {"0.5", "10", "NaN"}, "Invalid value for q...q = NaN" + q},
      {{"--quantile"}, {"0.5", "10", "-\u221E"}, "Invalid value for q...q = -\u221E" + q},
      {{"--quantile"}, {"0.5", "10", "abc"}, "Invalid value for q...q = abc" + q},
      {{"--quantile"},
       {"0.5", "10", "3..5"},
       "Invalid value for q...q = 3..5 (--quantile takes a probability from 0 to 1, no range)"},
      // p and n come first.
      {{"--quantile"}, {"2", "10", "3..5"}, "Invalid value for p...p = 2"},
      {{"--quantile"}, {"0.5", "0", "2"}, "Invalid value for n...n = 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.options;
    // Between two good lines, which go on.
    const std::string good =
        c.options.empty() || c.options[0] != "--interval" ? "0.5 10 0\n" : "10 0\n";
    std::string lines = good;
    for (const std::string& field : c.fields) {
      args.push_back(field);
      lines += field;
      lines += ' ';
    }
    lines += '\n';
    lines += good;
    const Result arguments = RunInProcess(args);
    EXPECT_EQ(arguments.status, kExitRejected);
    EXPECT_EQ(arguments.out, "");
    EXPECT_EQ(arguments.err, c.message + "\n");
    const Result batch = RunInProcess(c.options, lines);
    EXPECT_EQ(batch.status, kExitRejected);
    EXPECT_EQ(batch.err, "line 2: " + c.message + "\n");
    EXPECT_EQ(batch.out, RunInProcess(c.options, good + good).out);
  }

  // A level that is no probability between 0 and 1 rejects the run before any request is read.
  const struct {
    const char* text;
    std::string message;
  } levels[] = {
      {"1", "Invalid value for level...level = 1" + level},
      {"0", "Invalid value for level...level = 0" + level},
      {"-0", "Invalid value for level...level = 0" + level},
      {"1.5", "Invalid value for level...level = 1.5" + level},
      {"-0.5", "Invalid value for level...level = -0.5" + level},
      {"NaN", "Invalid value for level...level = NaN" + level},
      {"95%", "Invalid value for level...level = 95%" + level},
      {"", "Invalid value for level...level = " + level},
  };
  for (const auto& l : levels) {
    SCOPED_TRACE(l.text);
    const Result arguments = RunInProcess({std::string("--interval=") + l.text, "10", "5"});
    EXPECT_EQ(arguments.status, kExitRejected);
    EXPECT_EQ(arguments.out, "");
    EXPECT_EQ(arguments.err, l.message + "\n");
    TextSource in("10 5\n10 5\n");
    TextSink out;
    TextSink err;
    const std::vector<std::string> batch = {"--interval", l.text};
    EXPECT_EQ(RunConsole(batch, {in, out, err, false, {}}, TestSupport::English()), kExitRejected);
    EXPECT_EQ(in.consumed(), 0u);
    EXPECT_EQ(out.text, "");
    EXPECT_EQ(err.text, l.message + "\n");
  }
}

// The first failed write ends the run: one line on stderr, status 3, nothing more read.
TEST(Console, WriteErrorEndsTheRun) {
  std::string input;
  for (int i = 0; i < 20'000; ++i) {
    input += "0.5 10 5\n";
  }
  TextSource in(input, 4096);
  TextSink out(100'000, EPIPE);
  TextSink err;
  EXPECT_EQ(
      RunConsole(std::vector<std::string>{}, {in, out, err, false, {}}, TestSupport::English()),
      kExitWriteFailed);
  EXPECT_EQ(err.text, "pellmora-calc: cannot write the results: Broken pipe\n");
  // What was written holds whole buffers of whole blocks, and the reading stopped there.
  EXPECT_EQ(out.writes, 2);
  EXPECT_EQ(out.text.size() % std::string(kDefaultBlock).size(), 0u);
  EXPECT_LT(in.consumed(), input.size() / 4);

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"0.5", "10", "5"}}) {
    TextSource none("");
    TextSink full(0, ENOSPC);
    TextSink errors;
    EXPECT_EQ(RunConsole(args, {none, full, errors, false, {}}, TestSupport::English()),
              kExitWriteFailed);
    EXPECT_EQ(errors.text, "pellmora-calc: cannot write the results: No space left on device\n");
  }
}

TEST(Console, CloseIsChecked) {
  const std::vector<std::string> done = {"0.5", "10", "5"};
  const std::vector<std::string> rejected = {"1.5", "10", "5"};
  TextSource in("");
  TextSink delayed(std::string::npos, 0, EIO);
  TextSink err;
  EXPECT_EQ(RunConsole(done, {in, delayed, err, false, {}}, TestSupport::English()),
            kExitWriteFailed);
  EXPECT_EQ(delayed.text, kDefaultBlock);
  EXPECT_EQ(err.text, "pellmora-calc: cannot write the results: Input/output error\n");

  // A stdout that was closed and never needed is no failure; standard error has no stream
  // left to complain on, only the status.
  TextSink closed(0, EBADF, EBADF);
  TextSink err2;
  EXPECT_EQ(RunConsole(rejected, {in, closed, err2, false, {}}, TestSupport::English()),
            kExitRejected);
  EXPECT_EQ(closed.writes, 0);
  TextSink out3;
  TextSink closedErr(0, EBADF, EBADF);
  EXPECT_EQ(RunConsole(rejected, {in, out3, closedErr, false, {}}, TestSupport::English()),
            kExitWriteFailed);
}

TEST(Console, ReadErrorEndsTheRun) {
  TextSource in("0.5 10 5\n0.5 10", 4096, EISDIR);
  TextSink out;
  TextSink err;
  EXPECT_EQ(
      RunConsole(std::vector<std::string>{}, {in, out, err, false, {}}, TestSupport::English()),
      kExitReadFailed);
  EXPECT_EQ(out.text, kDefaultBlock);
  EXPECT_EQ(err.text, "pellmora-calc: cannot read the requests: Is a directory\n");
}

// The limit counts the bytes before the line feed; chunk borders fall anywhere.
TEST(LineReader, HoldsNoLineBeyondTheLimit) {
  const std::string text = "abc\n" + std::string(10, 'x') + "\n" + std::string(11, 'y') + "\n\n" +
                           std::string(25, 'z') + "\nlast";
  for (const std::size_t chunk : {1, 3, 10, 11, 12, 100}) {
    TextSource source(text, chunk);
    LineReader reader(source, 10);
    std::string_view line;
    std::vector<std::string> got;
    for (LineReader::Result r; (r = reader.Next(line)) != LineReader::Result::End;) {
      got.push_back(r == LineReader::Result::TooLong ? "<too long>" : std::string(line));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"abc", std::string(10, 'x'), "<too long>", "",
                                             "<too long>", "last"}))
        << "chunk " << chunk;
  }
  TextSource endless(std::string(50, 'w'), 7);
  LineReader reader(endless, 10);
  std::string_view line;
  EXPECT_EQ(reader.Next(line), LineReader::Result::TooLong);
  EXPECT_EQ(reader.Next(line), LineReader::Result::End);
}

TEST(Console, OverLongLinesAndArguments) {
  const std::string longest(kMaxRequestBytes, 'x');
  const Result lines = RunInProcess({}, longest + "\n" + longest + "y\n0.5 10 5\n");
  EXPECT_EQ(lines.status, kExitRejected);
  EXPECT_EQ(lines.out, kDefaultBlock);
  EXPECT_EQ(lines.err,
            "line 1: expected three fields (p n x), found 1\n"
            "line 2: longer than 100000 bytes\n");

  const Result argument = RunInProcess({"0.5", longest + "1", "5"});
  EXPECT_EQ(argument.status, kExitRejected);
  EXPECT_EQ(argument.err, "argument 2: longer than 100000 bytes\n");
}

// A message that echoes a long field shows its first 1000 characters, counted in
// characters rather than bytes, and an ellipsis.
TEST(Console, LongMessagesAreCut) {
  const std::string field(5000, '9');
  const std::string prefix = "Invalid value for n...n = ";
  const std::string shown = prefix + field.substr(0, 1000 - prefix.size()) + "\u2026";
  EXPECT_EQ(RunInProcess({"0.5", field, "5"}).err, shown + "\n");
  EXPECT_EQ(RunInProcess({}, "0.5 " + field + " 5\n").err, "line 1: " + shown + "\n");

  const std::string alpha = "\u03B1\u03B2\u03B3";  // two bytes each
  EXPECT_EQ(CutMessage(alpha, 3), alpha);
  EXPECT_EQ(CutMessage(alpha, 2), "\u03B1\u03B2\u2026");
  EXPECT_EQ(CutMessage("\U0001F600\U0001F600", 1), "\U0001F600\u2026");
  EXPECT_EQ(CutMessage("", 0), "");
}

// The encoding applies to the arguments, the lines and every text written.
TEST(Console, ConvertsTheLocaleCharacterSet) {
  NumberFormat format = TestSupport::English();
  format.negativeSign = "\u2212";
  TextEncoding tagged;
  tagged.toUtf8 = [](std::string_view text) {
    std::string utf8(text);
    for (std::size_t at; (at = utf8.find('~')) != std::string::npos;) {
      utf8.replace(at, 1, "\u2212");
    }
    return utf8;
  };
  tagged.fromUtf8 = [](std::string_view text) { return "[" + std::string(text) + "]"; };
  TextSource in("0.5 10 ~1\n");
  TextSink out;
  TextSink err;
  EXPECT_EQ(
      RunConsole(std::vector<std::string>{"--digits=3"}, {in, out, err, false, tagged}, format),
      kExitRejected);
  EXPECT_EQ(err.text, "[line 1: Invalid value for x...x = \u22121\n]");
  TextSource none("");
  EXPECT_EQ(RunConsole(std::vector<std::string>{"~0.5", "10", "5"}, {none, out, err, false, tagged},
                       format),
            kExitRejected);
  EXPECT_EQ(err.text,
            "[line 1: Invalid value for x...x = \u22121\n][Invalid value for p...p = \u22120.5\n]");
}

TEST(Console, ByteOrderMarkOnTheFirstLineOnly) {
  const std::string bom = "\xEF\xBB\xBF";
  const Result first = RunInProcess({}, bom + "0.5 10 5\r\n");
  EXPECT_EQ(first.status, kExitDone);
  EXPECT_EQ(first.out, kDefaultBlock);
  EXPECT_EQ(first.err, "");
  // Anywhere else it is no white space, and the message shows it as an escape, so that the
  // echo does not look like a valid p.
  const Result later = RunInProcess({}, "0.5 10 5\n" + bom + "0.3 10 5\n0.5 " + bom + "10 5\n");
  EXPECT_EQ(later.status, kExitRejected);
  EXPECT_EQ(later.out, kDefaultBlock);
  EXPECT_EQ(later.err,
            "line 2: Invalid value for p...p = \\ufeff0.3\n"
            "line 3: Invalid value for n...n = \\ufeff10\n");
  // A BOM alone on the first line leaves an empty line; one on the command line stays.
  EXPECT_EQ(RunInProcess({}, bom + "\n0.5 10 5\n").out, kDefaultBlock);
  EXPECT_EQ(RunInProcess({bom + "0.5", "10", "5"}).err, "Invalid value for p...p = \\ufeff0.5\n");
}

// Control characters and bytes that are not UTF-8 are written as escapes, whatever part of
// a message echoes them; the message texts themselves keep the raw field.
TEST(Console, MessagesAreSafeForATerminal) {
  const struct {
    std::string field;
    std::string shown;
  } cases[] = {
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {std::string("0.5\0", 4) + "1", "0.5\\x001"},
      {"\x7f\x01", "\\x7f\\x01"},
      {"\xff\xfe"
       "0.5",
       "\\xff\\xfe0.5"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},                       // C1 CSI, encoded
      {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xe2\x82", "\\xe2\\x82"},           // cut short
      {"\u00e9\u2212\U0001F600", "\u00e9\u2212\U0001F600"},
      // Invisible and direction-changing characters, as every front end shows them.
      {"\u202e5\u200b", "\\u202e5\\u200b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunInProcess({}, "0.5 " + c.field + " 5\n").err,
              "line 1: Invalid value for n...n = " + c.shown + "\n")
        << c.shown;
    EXPECT_EQ(RunInProcess({"0.5", "10", c.field}).err,
              "Invalid value for x...x = " + c.shown + "\n")
        << c.shown;
  }
  EXPECT_EQ(RunInProcess({"--\x1b[2J"}).err,
            "pellmora-calc: unknown option '--\\x1b[2J'\n"
            "Try 'pellmora-calc --help' for more information.\n");
  // An argument may hold the tab and line feed that a line cannot.
  EXPECT_EQ(RunInProcess({"0.5\t\n1", "10", "5"}).err,
            "Invalid value for p...p = 0.5\\x09\\x0a1\n");
}

// Pending reports go out before every read that would wait, and only then.
TEST(Console, FlushesWhenTheInputWouldWait) {
  std::string input;
  for (int i = 0; i < 3; ++i) {
    input += "0.5 10 5\n";
  }
  TextSource in(input, 9);  // one line per read, as a co-process sends them
  TextSink out;
  TextSink err;
  in.answers = &out.text;
  EXPECT_EQ(
      RunConsole(std::vector<std::string>{}, {in, out, err, false, {}}, TestSupport::English()),
      kExitDone);
  const std::size_t block = std::string(kDefaultBlock).size();
  // Before the first read nothing is owed; before each later one, every report so far.
  EXPECT_EQ(in.readAfter, (std::vector<std::size_t>{0, block, 2 * block, 3 * block}));

  // A source that never waits gets the large buffer: one write for the whole batch.
  TextSource file(input, 9);
  TextSink batch;
  EXPECT_EQ(
      RunConsole(std::vector<std::string>{}, {file, batch, err, false, {}}, TestSupport::English()),
      kExitDone);
  EXPECT_EQ(batch.writes, 1);
  EXPECT_EQ(batch.text, out.text);
}

// UTF-16 as a console gives it: pieces of any size, surrogate pairs split between reads,
// and Ctrl+Z ending the input at the start of a line only.
TEST(WideTextSource, ConvertsAndEndsAtCtrlZ) {
  const struct {
    std::u16string typed;
    std::size_t piece;
    std::string bytes;
  } cases[] = {
      {u"\uFF10.\uFF15 10 \u00B9\r\n", 100, "\uFF10.\uFF15 10 \u00B9\r\n"},
      {u"\u0660\u00E9\U0001F600\r\n", 1, "\u0660\u00E9\U0001F600\r\n"},
      {u"0.5 10 5\r\n\x1A\r\n0.5 10 5\r\n", 100, "0.5 10 5\r\n"},
      {u"0.5 10 5\r\n\x1A\r\n0.5 10 5\r\n", 3, "0.5 10 5\r\n"},
      {u"\x1A", 100, ""},
      {u"0.5\x1A 10 5\n", 100, "0.5\x1A 10 5\n"},
      {u"\xD83D\n\xDE00", 100, "\uFFFD\n\uFFFD"},  // unpaired halves
      {u"a\xD83D", 100, "a\uFFFD"},
  };
  for (const auto& c : cases) {
    std::size_t at = 0;
    WideTextSource source([&](char16_t* units, std::size_t size, int&) -> std::ptrdiff_t {
      const std::size_t count = std::min({size, c.piece, c.typed.size() - at});
      std::copy_n(c.typed.data() + at, count, units);
      at += count;
      return static_cast<std::ptrdiff_t>(count);
    });
    std::string bytes;
    char buffer[5];
    int error = 0;
    for (std::ptrdiff_t got; (got = source.Read(buffer, sizeof buffer, error)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(error, 0);
    EXPECT_EQ(bytes, c.bytes) << c.bytes;
  }
  // Typed digits that are not ASCII reach the grammar as they are, and are rejected as
  // through a pipe.
  std::u16string typed = u"\uFF10.\uFF15 \uFF11\uFF10 \uFF15\r\n0.5 10 \u00B9\r\n\x1A";
  WideTextSource in([&typed](char16_t* units, std::size_t size, int&) -> std::ptrdiff_t {
    const std::size_t count = std::min(size, typed.size());
    std::copy_n(typed.data(), count, units);
    typed.erase(0, count);
    return static_cast<std::ptrdiff_t>(count);
  });
  const Result typedLines = RunOn(in, true);
  EXPECT_EQ(typedLines.status, kExitRejected);
  EXPECT_EQ(typedLines.out, "");
  EXPECT_EQ(typedLines.err,
            "line 1: Invalid value for p...p = \uFF10.\uFF15\n"
            "line 2: Invalid value for x...x = \u00B9\n");

  int error = 0;
  char byte;
  WideTextSource failing([](char16_t*, std::size_t, int& e) -> std::ptrdiff_t {
    e = EBADF;
    return -1;
  });
  EXPECT_EQ(failing.Read(&byte, 1, error), -1);
  EXPECT_EQ(error, EBADF);
}

// A Ctrl+Z that is the last byte of a file or pipe ends it, as Windows' text mode has it,
// whatever the size of the reads; anywhere else it is a byte of its line.
TEST(FinalCtrlZSource, LeavesOutOnlyTheLastByte) {
  const std::string block = kDefaultBlock;
  const struct {
    std::string input;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"0.5 10 5\r\n\x1A", kExitDone, block, ""},
      {"0.5 10 5\n\x1A", kExitDone, block, ""},
      {"0.5 10 5\x1A", kExitDone, block, ""},
      {"\x1A", kExitDone, "", ""},
      {"0.5 10 5\n\x1A\r\n", kExitRejected, block,
       "line 2: expected three fields (p n x), found 1\n"},
      {"0.5 10 5\n\x1A\x1A", kExitRejected, block,
       "line 2: expected three fields (p n x), found 1\n"},
      {"\x1A"
       "0.5 10 5\n0.5 10 5\n\x1A",
       kExitRejected, block, "line 1: Invalid value for p...p = \\x1a0.5\n"},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 16}) {
      TextSource file(c.input, chunk);
      FinalCtrlZSource in(file);
      const Result result = RunOn(in);
      EXPECT_EQ(result.status, c.status) << c.input << " in reads of " << chunk;
      EXPECT_EQ(result.out, c.out) << c.input << " in reads of " << chunk;
      EXPECT_EQ(result.err, c.err) << c.input << " in reads of " << chunk;
    }
  }
  // A read error after a held Ctrl+Z is an error still.
  TextSource failing("0.5 10 5\n\x1A", 1 << 16, EIO);
  FinalCtrlZSource in(failing);
  const Result result = RunOn(in);
  EXPECT_EQ(result.status, kExitReadFailed);
  EXPECT_EQ(result.err, "pellmora-calc: cannot read the requests: Input/output error\n");
}

#ifdef _WIN32
// The Windows error codes of a failed read or write, in the words the Linux build prints.
TEST(WindowsErrors, InTheWordsOfTheLinuxBuild) {
  const struct {
    unsigned long code;
    const char* words;
  } cases[] = {
      {109, "Broken pipe"},              // ERROR_BROKEN_PIPE
      {232, "Broken pipe"},              // ERROR_NO_DATA: the pipe is being closed
      {233, "Broken pipe"},              // ERROR_PIPE_NOT_CONNECTED, as Wine says it
      {6, "Bad file descriptor"},        // ERROR_INVALID_HANDLE
      {1, "Bad file descriptor"},        // ERROR_INVALID_FUNCTION, Wine's closed stream
      {112, "No space left on device"},  // ERROR_DISK_FULL
      {39, "No space left on device"},   // ERROR_HANDLE_DISK_FULL
      {5, "Permission denied"},          // ERROR_ACCESS_DENIED
      {1117, "Input/output error"},      // ERROR_IO_DEVICE, and any code not named
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(std::strerror(ErrnoFromWindowsError(c.code)), c.words) << c.code;
  }
}
#endif

}  // namespace
}  // namespace Pellmora
