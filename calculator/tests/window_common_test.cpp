// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/window_common.hpp"
#include "calculator/calc_request.hpp"
#include "calculator/number_text.hpp"
#include "design/form1_design.hpp"
#include "tests/support/number_formats.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

// One unit of width per character (a UTF-8 sequence counts once).
int Characters(std::string_view text) {
  int count = 0;
  for (const char c : text) {
    // A continuation byte has 10 as its top two bits and adds nothing, so the three bytes of "計"
    // count 1.
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

TEST(FitMessage, KeepsWhatFits) {
  EXPECT_EQ(FitMessage("Invalid value for p...p = 2", Characters, 40, 3),
            "Invalid value for p...p = 2");
  // Three lines at a limit of three: none gives way to an ellipsis line.
  EXPECT_EQ(FitMessage("a\nb\nc", Characters, 1, 3), "a\nb\nc");
}

TEST(FitMessage, ElidesEachLineToTheWidth) {
  const std::string digits(32767, '7');
  // "p = " takes 4 of the 10 and the ellipsis 1, which leaves room for five digits.
  EXPECT_EQ(FitMessage("p = " + digits, Characters, 10, 5), "p = 77777\u2026");
  // Never inside a character's sequence: the Japanese text is cut between characters.
  EXPECT_EQ(FitMessage("計算中です。", Characters, 3, 5), "計算\u2026");
  // Each line is measured by itself: "abc" and "d" stay whole although the line between them is
  // cut.
  EXPECT_EQ(FitMessage("abc\n" + digits + "\nd", Characters, 4, 5), "abc\n777\u2026\nd");
}

TEST(FitMessage, LeavesOutLinesBeyondTheLimitWithAFinalEllipsisLine) {
  std::string lines = "p = 0";
  for (int i = 1; i < 400; ++i) {
    lines += "\n" + std::to_string(i);
  }
  EXPECT_EQ(FitMessage(lines, Characters, 10, 4), "p = 0\n1\n2\n\u2026");
  // A limit of 0 counts as 1, and that one line is the ellipsis.
  EXPECT_EQ(FitMessage(lines, Characters, 10, 0), "\u2026");
}

// The design's defaults in each locale's form: the first Calc takes them and gives the
// default block, written in that form.
TEST(FieldDefault, TheDefaultsReadInEveryLocale) {
  const auto text = [](std::string_view name, const NumberFormat& format) {
    return FieldDefault(Design::Find(name).text, format);
  };
  EXPECT_EQ(text("textBox1", TestSupport::English()), "0.5");
  EXPECT_EQ(text("textBox1", TestSupport::German()), "0,5");
  for (const NumberFormat& format : {TestSupport::English(), TestSupport::German(),
                                     TestSupport::MultiByte(), TestSupport::Arabic()}) {
    SCOPED_TRACE(format.decimalSeparator);
    EXPECT_EQ(text("textBoxN", format), "10");
    EXPECT_EQ(text("textBoxX", format), "5");
    const CalcOutcome outcome = Calculate(text("textBox1", format), text("textBoxN", format),
                                          text("textBoxX", format), format);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.text, "\np = " + WriteGeneral(0.5, format) +
                                "\nn = 10\nProb(Sn <= 5) = " + WriteFixed(0.623046875, format) +
                                "\nProb(Sn >= 5) = " + WriteFixed(0.623046875, format) + "\n");
  }
}

TEST(LogTextCache, ReadsOnceUntilInvalidated) {
  LogTextCache cache;
  int reads = 0;
  const auto read = [&reads] {
    ++reads;
    return std::string("log");
  };
  EXPECT_EQ(cache.Get(read), "log");
  cache.Appended("\np = 0.5");
  EXPECT_EQ(cache.Get(read), "log\np = 0.5");
  EXPECT_EQ(reads, 1);
  cache.Invalidate();
  // With no text kept, this is dropped; the next Get takes the log from `read` alone.
  cache.Appended("lost");
  EXPECT_EQ(cache.Get(read), "log");
  EXPECT_EQ(reads, 2);
}

TEST(LogTextCache, AddsAtTheEndOnlyWhatExtendsTheText) {
  EXPECT_EQ(LogTextCache::AddedAtEnd("a\n", "a\np = 1"), "p = 1");
  // Equal texts give an empty addition, which is distinct from the nullopt below.
  EXPECT_EQ(LogTextCache::AddedAtEnd("", ""), "");
  EXPECT_EQ(LogTextCache::AddedAtEnd("ab", "ax"), std::nullopt);
}

// Runs each action as a window would, recording it with the depth of actions it ran in; while
// an action runs, the clicks planned for it arrive, as clicks do while a Calc processes pending
// events.
class ClickRecorder {
 public:
  struct Run {
    WindowAction action;
    int depth;
    bool busy;
    bool operator==(const Run&) const = default;
  };

  // Clicks that arrive while the n-th action (from 0) runs.
  void During(std::size_t n, std::vector<WindowAction> clicks) {
    if (during_.size() <= n) {
      during_.resize(n + 1);
    }
    during_[n] = std::move(clicks);
  }
  void FailAt(std::size_t n) { failAt_ = n; }

  ClickQueue queue{[this](WindowAction action) { Perform(action); }};
  std::vector<Run> runs;

 private:
  void Perform(WindowAction action) {
    const std::size_t n = runs.size();
    runs.push_back({action, ++depth_, queue.Busy()});
    if (n < during_.size()) {
      for (const WindowAction click : during_[n]) {
        queue.Click(click);
      }
    }
    --depth_;
    if (n == failAt_) {
      throw std::runtime_error("failed");
    }
  }

  std::vector<std::vector<WindowAction>> during_;
  std::size_t failAt_ = SIZE_MAX;
  int depth_ = 0;
};

constexpr WindowAction kCalc = WindowAction::Calc;
constexpr WindowAction kCopy = WindowAction::Copy;
constexpr WindowAction kExit = WindowAction::Exit;

TEST(ClickQueue, RunsClicksDuringAnActionAfterItInTheirOrderNeverNested) {
  ClickRecorder recorder;
  recorder.During(0, {kCopy, kCalc});
  recorder.During(1, {kCalc});
  recorder.queue.Click(kCalc);
  EXPECT_FALSE(recorder.queue.Busy());
  // The Calc queued by Copy comes after the one queued before it.
  EXPECT_EQ(recorder.runs,
            (std::vector<ClickRecorder::Run>{
                {kCalc, 1, true}, {kCopy, 1, true}, {kCalc, 1, true}, {kCalc, 1, true}}));
  recorder.queue.Click(kCopy);
  EXPECT_EQ(recorder.runs.back(), (ClickRecorder::Run{kCopy, 1, true}));
}

TEST(ClickQueue, ExitDropsTheClicksAfterItAlsoThoseWhileItCloses) {
  ClickRecorder recorder;
  recorder.During(0, {kCalc, kExit, kCalc, kCopy});
  recorder.During(2, {kCalc});
  recorder.queue.Click(kCalc);
  EXPECT_EQ(recorder.runs, (std::vector<ClickRecorder::Run>{
                               {kCalc, 1, true}, {kCalc, 1, true}, {kExit, 1, true}}));
  EXPECT_FALSE(recorder.queue.Busy());
}

TEST(ClickQueue, AFailureDropsTheQueuedClicksAndTheNextClickRunsAtOnce) {
  ClickRecorder recorder;
  recorder.During(0, {kCalc, kCopy});
  recorder.FailAt(1);
  EXPECT_THROW(recorder.queue.Click(kCalc), std::runtime_error);
  EXPECT_EQ(recorder.runs.size(), 2U);
  EXPECT_FALSE(recorder.queue.Busy());
  recorder.queue.Click(kCopy);
  EXPECT_EQ(recorder.runs.size(), 3U);
  EXPECT_EQ(recorder.runs.back(), (ClickRecorder::Run{kCopy, 1, true}));
}

TEST(ClickQueue, ABurstOfClicksRunsEachOnceAtTheSameDepth) {
  // Each queued Calc brings the next click, as in a burst that lasts for the whole run.
  constexpr std::size_t kBurst = 10000;
  ClickRecorder recorder;
  for (std::size_t n = 0; n < kBurst; ++n) {
    recorder.During(n, {kCalc});
  }
  recorder.queue.Click(kCalc);
  ASSERT_EQ(recorder.runs.size(), kBurst + 1);
  for (const ClickRecorder::Run& run : recorder.runs) {
    ASSERT_EQ(run, (ClickRecorder::Run{kCalc, 1, true}));
  }
}

}  // namespace
}  // namespace Pellmora
