// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/calc_request.hpp"
#include "tests/support/number_formats.hpp"
#include "tests/support/report_blocks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Pellmora {
namespace {

// Records every operation in order, holds the fields and the log.
class FakeWindow final : public WindowOperations {
 public:
  // The three defaults are the input that kDefaultBlock reports, so a test that changes no field
  // can expect that block.
  std::string p = "0.5";
  std::string n = "10";
  std::string x = "5";
  std::string log;
  // One entry per call, in order. Only the status entries carry their text; the others just name
  // the operation, and the log text is checked through log.
  std::vector<std::string> calls;
  std::vector<std::string> messages;
  // Stands for work waiting in the event queue. It runs at most once, during the next
  // ProcessPendingEvents.
  std::function<void()> onProcessEvents;

  void SetStatusText(const std::string& text) override { calls.push_back("status " + text); }
  void RepaintNow() override { calls.push_back("repaint"); }
  void ProcessPendingEvents() override {
    calls.push_back("events");
    // The callback is taken out of the member before it runs. A request started inside it calls
    // ProcessPendingEvents again and then finds nothing to run; with the callback still in place
    // it would recurse without end.
    if (auto queued = std::exchange(onProcessEvents, nullptr)) {
      queued();
    }
  }
  std::string ReadFieldText(InputField field) override {
    switch (field) {
      case InputField::P:
        calls.push_back("read p");
        return p;
      case InputField::N:
        calls.push_back("read n");
        return n;
      case InputField::X:
        calls.push_back("read x");
        return x;
    }
    // Reached only for a value that is none of the three enumerators.
    return {};
  }
  void ShowMessage(const std::string& text) override {
    calls.push_back("message");
    messages.push_back(text);
  }
  std::string ReadLogText() override {
    calls.push_back("read log");
    return log;
  }
  void ReplaceLogText(const std::string& text) override {
    calls.push_back("replace log");
    log = text;
  }
  void AppendToLog(const std::string& text) override {
    calls.push_back("append");
    log += text;
  }
  void FocusLogAndScrollToCaret() override { calls.push_back("focus log"); }
  void FocusExit() override { calls.push_back("focus exit"); }
};

using TestSupport::kDefaultBlock;

const NumberFormat kEnglish = TestSupport::English();

TEST(CalcRequest, DefaultsGiveTheBlockAndEveryWindowStepInOrder) {
  FakeWindow window;
  RunCalcRequest(window, kEnglish);
  EXPECT_EQ(window.log, kDefaultBlock);
  // The fields are read only after the events have been processed, so edits made by queued work
  // count. The log is then read and replaced three times before the single append that ends the
  // block, and the finished status follows once the log has the focus.
  const std::vector<std::string> expected = {
      std::string("status ") + kStatusBusy,
      "repaint",
      "events",
      "read p",
      "read n",
      "read x",
      "read log",
      "replace log",
      "read log",
      "replace log",
      "read log",
      "replace log",
      "append",
      "focus log",
      std::string("status ") + kStatusFinished,
      "focus exit",
  };
  // Comparing the whole sequence makes an extra, lost or swapped call fail, not just a wrong log.
  EXPECT_EQ(window.calls, expected);
  EXPECT_TRUE(window.messages.empty());
}

TEST(CalcRequest, SecondRequestAddsAfterOneEmptyLineAndKeepsUserText) {
  FakeWindow window;
  // No line break at the end: the block's own leading one ends this line. Between two blocks, the
  // break that closes the first and the one that opens the second leave one empty line.
  window.log = "my notes";
  RunCalcRequest(window, kEnglish);
  RunCalcRequest(window, kEnglish);
  EXPECT_EQ(window.log, std::string("my notes") + kDefaultBlock + kDefaultBlock);
}

// Three fields as typed and the exact text the request must add to an empty log.
struct LinesCase {
  const char* p;
  const char* n;
  const char* x;
  const char* block;
};

TEST(CalcRequest, ReportBlocks) {
  // x counts in both tails, so they add up to more than 1 whenever x itself is possible. For p =
  // 0.5, n = 9, x = 8 the lower tail is 511/512 = 0.998046875 and the upper 10/512 = 0.01953125,
  // which gives 0.9980469 and 0.0195313. In the last row the chance of no success is about
  // e^-21475, so it is written as zero.
  const LinesCase cases[] = {
      {"0.5", "9", "8", "\np = 0.5\nn = 9\nProb(Sn <= 8) = 0.9980469\nProb(Sn >= 8) = 0.0195313\n"},
      {"0.5", "10", "0",
       "\np = 0.5\nn = 10\nProb(Sn <= 0) = 0.0009766\nProb(Sn >= 0) = 1.0000000\n"},
      {"0.5", "10", "10",
       "\np = 0.5\nn = 10\nProb(Sn <= 10) = 1.0000000\nProb(Sn >= 10) = 0.0009766\n"},
      {"0", "10", "3", "\np = 0\nn = 10\nProb(Sn <= 3) = 1.0000000\nProb(Sn >= 3) = 0.0000000\n"},
      {"1", "10", "3", "\np = 1\nn = 10\nProb(Sn <= 3) = 0.0000000\nProb(Sn >= 3) = 1.0000000\n"},
      {"0.3", "20", "7",
       "\np = 0.3\nn = 20\nProb(Sn <= 7) = 0.7722718\nProb(Sn >= 7) = 0.3919902\n"},
      {"-0", "10", "3", "\np = 0\nn = 10\nProb(Sn <= 3) = 1.0000000\nProb(Sn >= 3) = 0.0000000\n"},
      {"5e-1", "+010", " 5 ", kDefaultBlock},
      {"0.5", "1", "0", "\np = 0.5\nn = 1\nProb(Sn <= 0) = 0.5000000\nProb(Sn >= 0) = 1.0000000\n"},
      // Above 1029 the tails stay finite: 0.51242756496828... from both tails by symmetry.
      {"0.5", "1030", "515",
       "\np = 0.5\nn = 1030\nProb(Sn <= 515) = 0.5124276\nProb(Sn >= 515) = 0.5124276\n"},
      {"0.00001", "2147483647", "0",
       "\np = 1E-05\nn = 2147483647\nProb(Sn <= 0) = 0.0000000\nProb(Sn >= 0) = 1.0000000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " " << c.n << " " << c.x);
    // A new window for each case starts with an empty log, so the log can be compared with the
    // block alone.
    FakeWindow window;
    window.p = c.p;
    window.n = c.n;
    window.x = c.x;
    RunCalcRequest(window, kEnglish);
    EXPECT_EQ(window.log, c.block);
    EXPECT_TRUE(window.messages.empty());
    const CalcOutcome outcome = Calculate(c.p, c.n, c.x, kEnglish);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.text, c.block);
  }
}

// An empty message marks a text that is accepted after all. Otherwise lastRead names the read
// after which the request must stop, in the spelling FakeWindow records.
struct RejectCase {
  const char* p;
  const char* n;
  const char* x;
  const char* message;
  const char* lastRead;
};

TEST(CalcRequest, RejectionsShowOneMessageAndChangeNothing) {
  // A value that was read is shown as its number, so "+011" gives 11. The long 1.00000000000000001
  // is accepted because neighbouring doubles above 1 lie about 2.2e-16 apart, and the nearest one
  // to it is 1 itself.
  const RejectCase cases[] = {
      {"1.5", "10", "5", "Invalid value for p...p = 1.5", "read p"},
      {"-0.25", "10", "5", "Invalid value for p...p = -0.25", "read p"},
      {"2", "0", "x", "Invalid value for p...p = 2", "read p"},  // n is not even read
      {"\u221E", "10", "5", "Invalid value for p...p = \u221E", "read p"},
      {"-\u221E", "10", "5", "Invalid value for p...p = -\u221E", "read p"},
      {"1.00000000000000001", "10", "5", "", ""},  // reads as 1: accepted
      {"0.5", "0", "5", "Invalid value for n...n = 0", "read n"},
      {"0.5", "-3", "5", "Invalid value for n...n = -3", "read n"},
      {"0.5", "10", "11", "Invalid value for x...x = 11", "read x"},
      {"0.5", "10", "-1", "Invalid value for x...x = -1", "read x"},
      {"0.5", "10", "+011", "Invalid value for x...x = 11", "read x"},
      // NaN is no probability.
      {"NaN", "10", "5", "Invalid value for p...p = NaN", "read p"},
      {" NaN ", "10", "5", "Invalid value for p...p = NaN", "read p"},
      // Unreadable text: the message and the text as typed, without surrounding white space.
      {"", "10", "5", "Invalid value for p...p = ", "read p"},
      {" abc\t", "10", "5", "Invalid value for p...p = abc", "read p"},
      {"1e400", "10", "5", "Invalid value for p...p = 1e400", "read p"},
      {"0.5", " 5.0 ", "5", "Invalid value for n...n = 5.0", "read n"},
      {"0.5", "1,000", "5", "Invalid value for n...n = 1,000", "read n"},
      {"0.5", "2147483648", "5", "Invalid value for n...n = 2147483648", "read n"},
      {"0.5", "10", "", "Invalid value for x...x = ", "read x"},
      {"0.5", "10", "five", "Invalid value for x...x = five", "read x"},
      {"0.5", "10", "-2147483649", "Invalid value for x...x = -2147483649", "read x"},
  };
  for (const auto& c : cases) {
    // The brackets make empty texts and outer white space visible in the failure output.
    SCOPED_TRACE(testing::Message() << '[' << c.p << "] [" << c.n << "] [" << c.x << ']');
    FakeWindow window;
    window.p = c.p;
    window.n = c.n;
    window.x = c.x;
    window.log = "kept";
    RunCalcRequest(window, kEnglish);
    const CalcOutcome outcome = Calculate(c.p, c.n, c.x, kEnglish);
    // The accepted row has no lastRead and does change the log, so the checks below don't apply to
    // it.
    if (*c.message == '\0') {
      EXPECT_TRUE(window.messages.empty());
      EXPECT_TRUE(outcome.accepted);
      continue;
    }
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.text, c.message);
    EXPECT_EQ(window.log, "kept");
    // An ASSERT, unlike an EXPECT, leaves the test at once, so a failure here also skips the
    // remaining rows.
    ASSERT_EQ(window.messages, std::vector<std::string>{c.message});
    // Busy text up, the field read, the message, and nothing more: no status change,
    // no focus change, no later field read.
    const std::vector<std::string> tail = {c.lastRead, "message"};
    // Two calls must exist before the iterator below steps back two places from the end.
    ASSERT_GE(window.calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(window.calls.end() - 2, window.calls.end()), tail);
    EXPECT_EQ(window.calls.front(), std::string("status ") + kStatusBusy);
    // The field was read exactly once: the message uses the text already fetched and doesn't ask
    // the window again.
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), c.lastRead), 1);
  }
}

TEST(CalcRequest, QueuedClickRunsNestedAndAppendsItsBlockFirst) {
  // A second Calc already queued runs inside the first request's event processing,
  // before the first reads its fields.
  FakeWindow window;
  // The nested request sees 9 and 8. Its own event processing finds no callback left, so it runs
  // to its end before the outer request goes on.
  window.onProcessEvents = [&window] {
    window.p = "0.5";
    window.n = "9";
    window.x = "8";
    RunCalcRequest(window, kEnglish);
    // Puts n and x back before the outer request reads them, which is why the outer one still
    // reports the default block. p had the same value in both.
    window.n = "10";
    window.x = "5";
  };
  RunCalcRequest(window, kEnglish);
  EXPECT_EQ(
      window.log,
      std::string("\np = 0.5\nn = 9\nProb(Sn <= 8) = 0.9980469\nProb(Sn >= 8) = 0.0195313\n") +
          kDefaultBlock);
}

// With tail digits the two tail lines change form and nothing else does. At n = 1029 the
// direct sums lose the upper tail 4.723575100546728978e-22 (exact rational arithmetic)
// entirely; the accurate path keeps it. The window's request keeps the default form.
TEST(CalcRequest, WritesTheTailsWithSignificantDigits) {
  // The first member of ReportForm is the number of significant digits for the tails. 638/1024 =
  // 0.623046875 becomes 0.623 with three; the p and n lines stay as they are, and "5e-1" is still
  // written as 0.5.
  const CalcOutcome digits = Calculate("5e-1", "10", "5", kEnglish, ReportForm{3});
  EXPECT_TRUE(digits.accepted);
  EXPECT_EQ(digits.text, "\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.623\nProb(Sn >= 5) = 0.623\n");
  // Seven decimals can't show an upper tail near 4.7e-22, so the default form writes zero; the
  // next check shows that the value itself was kept.
  EXPECT_EQ(Calculate("0.3", "1029", "455", kEnglish).text,
            "\np = 0.3\nn = 1029\nProb(Sn <= 455) = 1.0000000\nProb(Sn >= 455) = 0.0000000\n");
  EXPECT_EQ(Calculate("0.3", "1029", "455", kEnglish, ReportForm{6}).text,
            "\np = 0.3\nn = 1029\nProb(Sn <= 455) = 1\nProb(Sn >= 455) = 4.72358E-22\n");
  // The form shapes accepted reports only: a rejection reads the same with it.
  EXPECT_EQ(Calculate("2", "1029", "455", kEnglish, ReportForm{6}).text,
            "Invalid value for p...p = 2");
  FakeWindow window;
  window.n = "1029";
  window.p = "0.3";
  window.x = "455";
  RunCalcRequest(window, kEnglish);
  // The log was empty, so it must equal the text Calculate gives without a ReportForm.
  EXPECT_EQ(window.log, Calculate("0.3", "1029", "455", kEnglish).text);
}

// Logarithms replace the two tail lines and the point line follows them, each in the form
// the tails take. Expected values from 50-digit mpmath: at n = 198276, p = 0.02 the lower
// tails are e^-3881.93171713130531 (x = 20) and e^-3807.14666191712317 (x = 35), the point
// probability at 35 e^-3807.15534842222356; at p = 1/2, n = 2000, x = 0, 2000 log(1/2) =
// -1386.29436111989062. Prob(Sn = 5) at n = 10 is 252/1024, a tie at the seventh decimal.
TEST(CalcRequest, WritesLogarithmsAndThePointProbability) {
  // Taken from the format, so that the rows with a probability of zero follow whatever symbol the
  // locale uses.
  const std::string minusInfinity = kEnglish.negativeInfinitySymbol;
  // The form's members are the digits, the switch to logarithms and the extra point line. With 0
  // digits, probabilities keep seven decimals and logarithms take 15 significant digits:
  // -1386.29436111989. For p = 1 and n = 10 the sum is 10 for certain, so both the lower tail and
  // the point at 3 are impossible and their logarithm is minus infinity, while the upper tail is 1
  // and its logarithm 0.
  const struct {
    const char* p;
    const char* n;
    const char* x;
    ReportForm form;
    std::string tailsAndPoint;
  } cases[] = {
      {"0.5",
       "10",
       "5",
       {0, false, true},
       "Prob(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\nProb(Sn = 5) = 0.2460938\n"},
      {"0.5",
       "10",
       "5",
       {3, false, true},
       "Prob(Sn <= 5) = 0.623\nProb(Sn >= 5) = 0.623\nProb(Sn = 5) = 0.246\n"},
      {"0.5",
       "2000",
       "0",
       {0, true, false},
       "log Prob(Sn <= 0) = -1386.29436111989\nlog Prob(Sn >= 0) = 0\n"},
      {"0.02",
       "198276",
       "20",
       {0, true, false},
       "log Prob(Sn <= 20) = -3881.93171713131\nlog Prob(Sn >= 20) = 0\n"},
      {"0.02",
       "198276",
       "35",
       {6, true, true},
       "log Prob(Sn <= 35) = -3807.15\nlog Prob(Sn >= 35) = 0\nlog Prob(Sn = 35) = -3807.16\n"},
      {"1",
       "10",
       "3",
       {0, true, true},
       "log Prob(Sn <= 3) = " + minusInfinity +
           "\nlog Prob(Sn >= 3) = 0\nlog Prob(Sn = 3) = " + minusInfinity + "\n"},
      {"0",
       "10",
       "0",
       {0, false, true},
       "Prob(Sn <= 0) = 1.0000000\nProb(Sn >= 0) = 1.0000000\nProb(Sn = 0) = 1.0000000\n"},
  };
  for (const auto& c : cases) {
    const CalcOutcome outcome = Calculate(c.p, c.n, c.x, kEnglish, c.form);
    EXPECT_TRUE(outcome.accepted);
    // The p and n texts are pasted into the expected header as they stand, so a row has to give
    // them in the form the report writes: "0.5" and not "5e-1".
    EXPECT_EQ(outcome.text, std::string("\np = ") + c.p + "\nn = " + c.n + "\n" + c.tailsAndPoint)
        << c.p << " " << c.n << " " << c.x;
  }
  // Without either option the report is the one the window writes.
  EXPECT_EQ(Calculate("0.5", "10", "5", kEnglish, ReportForm{0, false, false}).text, kDefaultBlock);
}

TEST(CalcRequest, WritesInTheWindowsLocale) {
  const NumberFormat format = TestSupport::MultiByte();
  FakeWindow window;
  window.p = "0\u2E31\u2E313";
  window.n = "20";
  window.x = "7";
  RunCalcRequest(window, format);
  EXPECT_EQ(window.log,
            "\np = 0\u2E31\u2E313\nn = 20\nProb(Sn <= 7) = 0\u2E31\u2E317722718\n"
            "Prob(Sn >= 7) = 0\u2E31\u2E313919902\n");
  // Typed with a trailing zero, so that only the value as written gives the message.
  FakeWindow rejected;
  // Minus 0.50 in this locale's signs. It can be read but is no probability, so the message gives
  // the value in the locale's own form, with the final zero gone.
  rejected.p = "\u2212minus0\u2E31\u2E3150";
  RunCalcRequest(rejected, format);
  EXPECT_EQ(rejected.messages,
            std::vector<std::string>{"Invalid value for p...p = \u2212minus0\u2E31\u2E315"});
  EXPECT_EQ(Calculate(rejected.p, "20", "7", format).text,
            "Invalid value for p...p = \u2212minus0\u2E31\u2E315");
}

}  // namespace
}  // namespace Pellmora
