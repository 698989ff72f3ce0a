// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The whole Calc request on three arbitrary field texts, and the console's requests on them.
// Input: a format byte, then the p, n and x texts separated by 0xFF bytes (never part of
// UTF-8); the x text takes the rest. The outcome is predicted with the fuzzers' own readers.
#include "calculator/calc_request.hpp"
#include "calculator/number_text.hpp"
#include "fuzz/fuzz_support.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Pellmora::InputField;
using Pellmora::NumberFormat;

// The log starts non-empty so that an appended block can be told from one that overwrote what was
// there. CheckBlock and the comparison with Calculate both strip this text first.
constexpr const char* kLogBefore = "typed by the user\n";

class FakeWindow final : public Pellmora::WindowOperations {
 public:
  std::string fields[3];
  std::string log = kLogBefore;
  std::vector<std::string> calls;  // every operation in order
  std::vector<std::string> statuses;
  std::vector<std::string> messages;

  void SetStatusText(const std::string& text) override {
    calls.push_back("status");
    statuses.push_back(text);
  }
  void RepaintNow() override { calls.push_back("repaint"); }
  void ProcessPendingEvents() override { calls.push_back("events"); }
  std::string ReadFieldText(InputField field) override {
    // The enumerator's value indexes both the stored texts and the letters "pnx", so this needs
    // InputField to count p, n, x from 0. A read of the second field is recorded as "read n".
    const auto index = static_cast<std::size_t>(field);
    calls.push_back("read " + std::string("pnx").substr(index, 1));
    return fields[index];
  }
  void ShowMessage(const std::string& text) override {
    calls.push_back("message");
    messages.push_back(text);
  }
  // Reading the log is left out of the recorded calls, so it cannot upset the comparisons of call
  // order.
  std::string ReadLogText() override { return log; }
  // Replacing and appending are recorded under the same name, so a request may add its block
  // either way and still match the expected closing calls.
  void ReplaceLogText(const std::string& text) override {
    calls.push_back("write log");
    log = text;
  }
  void AppendToLog(const std::string& text) override {
    calls.push_back("write log");
    log += text;
  }
  void FocusLogAndScrollToCaret() override { calls.push_back("focus log"); }
  void FocusExit() override { calls.push_back("focus exit"); }
};

std::string Trim(std::string text) {
  const char* space = " \t\n\v\f\r";
  // The length 6 is the count of characters in the set. For text that is all white space the
  // search gives npos and everything is erased; the next search then gives npos too, whose + 1
  // wraps to 0, a valid position in the empty string.
  text.erase(0, text.find_first_not_of(space, 0, 6));
  text.erase(text.find_last_not_of(space, std::string::npos, 6) + 1);
  return text;
}

// An unreadable field as its message echoes it: trimmed, each invisible or
// direction-changing character written as an escape.
std::string Echo(const std::string& field) {
  std::string text = Trim(field);
  // All these codes lie below 0x10000, so two or three UTF-8 bytes and four hex digits are enough.
  // A larger code would need a four-byte branch and a longer escape.
  const char32_t invisible[] = {0x061C, 0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B,
                                0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};
  for (const char32_t code : invisible) {
    std::string utf8;
    if (code < 0x800) {
      // U+061C becomes 0xD8 0x9C: the upper five bits go into the lead byte, the lower six into
      // the continuation byte.
      utf8 = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (code >> 12)),
              static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
              static_cast<char>(0x80 | (code & 0x3F))};
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    for (std::size_t at = 0; (at = text.find(utf8, at)) != std::string::npos;) {
      text.replace(at, utf8.size(), escape);
      // The search resumes after the inserted escape, so adjacent occurrences are all replaced and
      // the loop ends when none is left.
      at += std::strlen(escape);
    }
  }
  return text;
}

std::string Integer(std::int64_t value, const NumberFormat& format) {
  // The sign comes from the format, the digits are plain and ungrouped. Negating in 64 bits keeps
  // the lowest 32-bit count in range: -2147483648 gives the sign and 2147483648.
  return value < 0 ? format.negativeSign + std::to_string(-value) : std::to_string(value);
}

// The three numbers are set only when all fields are accepted; with a message they stay 0 and must
// not be used.
struct Prediction {
  std::string message;  // empty: a report block
  std::vector<std::string> reads;
  double p = 0;
  std::int32_t n = 0;
  std::int32_t x = 0;
};

// Follows the order p, n, x and returns at the first rejected field, so the reads list also says
// how far the request may go: a bad n leaves "read p" and "read n", and x must stay unread.
Prediction Predict(const FakeWindow& window, const NumberFormat& format) {
  using namespace Pellmora;
  Prediction prediction;
  prediction.reads = {"read p"};
  const auto p = Fuzz::ExpectedProbability(window.fields[0], format);
  if (!p) {
    prediction.message = kInvalidP + Echo(window.fields[0]);
    return prediction;
  }
  if (!(*p >= 0.0 && *p <= 1.0)) {  // NaN included
    prediction.message = kInvalidP + WriteGeneral(*p, format);
    return prediction;
  }
  prediction.reads.push_back("read n");
  const auto n = Fuzz::ExpectedCount(window.fields[1], format);
  if (!n || *n < 1) {
    // A count that reads but is out of range is shown as its value, an unreadable one as typed. So
    // "-05" is reported as the format's minus sign and "5", while "5.5" is echoed.
    prediction.message = kInvalidN + (n ? Integer(*n, format) : Echo(window.fields[1]));
    return prediction;
  }
  prediction.reads.push_back("read x");
  const auto x = Fuzz::ExpectedCount(window.fields[2], format);
  // The range of x depends on n, already known to be at least 1 here. With n = 10, both 0 and 10
  // pass and 11 is rejected.
  if (!x || *x < 0 || *x > *n) {
    prediction.message = kInvalidX + (x ? Integer(*x, format) : Echo(window.fields[2]));
    return prediction;
  }
  prediction.p = *p;
  prediction.n = *n;
  prediction.x = *x;
  return prediction;
}

// A tail written by the fixed writer for a probability: 0 or 1, the separator and
// seven digits, at most 1. Returns it in units of 1e-7, or -1 when malformed.
long long TailUnits(std::string_view text, const NumberFormat& format) {
  const std::string& separator = format.decimalSeparator;
  // The length is tested first, which makes the access to text[0] valid. The separator may be
  // several bytes long, so its size is used rather than 1.
  if (text.size() != 1 + separator.size() + 7 || (text[0] != '0' && text[0] != '1') ||
      text.substr(1, separator.size()) != separator) {
    return -1;
  }
  // Whole units keep the later sum exact: "0.1234567" gives 1234567 and "1.0000000" gives
  // 10000000, while "1.0000001" exceeds the limit below and gives -1.
  long long units = text[0] - '0';
  for (const char c : text.substr(1 + separator.size())) {
    if (c < '0' || c > '9') {
      return -1;
    }
    units = units * 10 + (c - '0');
  }
  return units <= 10'000'000 ? units : -1;
}

// Checks the block after the old log and returns what is wrong with it, if anything.
std::optional<std::string> CheckBlock(const FakeWindow& window, const Prediction& predicted,
                                      const NumberFormat& format) {
  std::string_view log = window.log;
  if (!log.starts_with(kLogBefore)) {
    return "the old log text was changed";
  }
  log.remove_prefix(std::string_view(kLogBefore).size());
  const std::string xText = std::to_string(predicted.x);
  // For n = 10 and x = 3 the text before the lower tail ends in "n = 10", a line feed and "Prob(Sn
  // <= 3) = ". The counts are written without group separators.
  const std::string head = "\np = " + Pellmora::WriteGeneral(predicted.p, format) +
                           "\nn = " + std::to_string(predicted.n) + "\nProb(Sn <= " + xText +
                           ") = ";
  const std::string middle = "\nProb(Sn >= " + xText + ") = ";
  if (!log.starts_with(head)) {
    return "the block does not start with the p, n and lower-tail lines";
  }
  log.remove_prefix(head.size());
  const std::size_t lowerEnd = log.find(middle);
  // The middle text ends in a space, so a final line feed must lie after it. That keeps the length
  // computed for the upper tail, which leaves out this line feed, from going below zero.
  if (lowerEnd == std::string_view::npos || !log.ends_with("\n")) {
    return "the block has no upper-tail line or no final line feed";
  }
  const long long lower = TailUnits(log.substr(0, lowerEnd), format);
  const long long upper = TailUnits(
      log.substr(lowerEnd + middle.size(), log.size() - lowerEnd - middle.size() - 1), format);
  if (lower < 0 || upper < 0) {
    return "a tail is not a fixed-form probability";
  }
  // The two tails overlap in Prob(Sn = x), so together they are at least 1 less
  // the two roundings to seven decimals.
  if (lower + upper < 10'000'000 - 1) {
    // A sum of 9,999,999 units still passes, since each tail may have been rounded down by up to
    // half a unit; 9,999,998 does not.
    return "the two tails add up to less than 1";
  }
  return std::nullopt;
}

}  // namespace

// Predicts the outcome, runs the request on the fake window, then compares the window with the two
// windowless requests before checking call order and content. Fail aborts, so a return means that
// no checked property was broken.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Pellmora;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size == 0) {
    return 0;
  }
  const NumberFormat& format = Fuzz::PickFormat(data[0]);
  FakeWindow window;
  std::string_view rest = input.substr(1);
  for (int field = 0; field < 3; ++field) {
    // A missing separator gives the current field the whole rest and leaves later ones empty:
    // "0.5", 0xFF, "10" sets p and n and an empty x. The last field is not searched, so it may
    // contain 0xFF itself.
    const std::size_t end = field < 2 ? rest.find('\xFF') : std::string_view::npos;
    window.fields[field] = std::string(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  const Prediction predicted = Predict(window, format);

  try {
    RunCalcRequest(window, format);
  } catch (const std::exception& error) {
    Fuzz::Fail(std::string("the Calc request threw: ") + error.what(), input);
  } catch (...) {
    Fuzz::Fail("the Calc request threw", input);
  }

  // The request without a window gives the same text: the message or the block added.
  const CalcOutcome outcome =
      Calculate(window.fields[0], window.fields[1], window.fields[2], format);
  // The minimum keeps substr from throwing when the request has shortened the log; the added text
  // is then empty.
  const std::string added = window.log.substr(std::min(window.log.size(), std::strlen(kLogBefore)));
  // The first comparison protects the second: once it holds equal, a refused outcome means there
  // is a message, so front() is valid.
  if (outcome.accepted != window.messages.empty() ||
      outcome.text != (outcome.accepted ? added : window.messages.front())) {
    Fuzz::Fail("Calculate gave \"" + Fuzz::Escape(outcome.text) + "\", not what the window showed",
               input);
  }

  // The console's request on the same fields gives the window's block wherever the window gave
  // one, and its quantile and interval take the same texts without a fault.
  const std::string_view fields[] = {window.fields[0], window.fields[1], window.fields[2]};
  std::string console;
  const bool consoleAccepted =
      CalculateConsole(fields, Pellmora::Question::kTails, 0.0, format, {}, console);
  if (outcome.accepted && (!consoleAccepted || console != outcome.text)) {
    Fuzz::Fail("the console gave \"" + Fuzz::Escape(console) + "\", not the window's block", input);
  }
  // The answers to these two questions are not compared; the calls just have to complete. The
  // interval gets the n and x texts without p.
  std::string other;
  CalculateConsole(fields, Pellmora::Question::kQuantile, 0.0, format, {}, other);
  CalculateConsole(std::span(fields).subspan(1), Pellmora::Question::kInterval, 0.95, format, {},
                   other);

  const std::vector<std::string> opening = {"status", "repaint", "events"};
  // The size is tested first because std::equal reads as many calls as the opening list holds.
  if (window.calls.size() < opening.size() ||
      !std::equal(opening.begin(), opening.end(), window.calls.begin())) {
    Fuzz::Fail("the busy text is not set and shown before anything else", input);
  }
  if (window.statuses.empty() || window.statuses[0] != kStatusBusy) {
    Fuzz::Fail("the first status text is not the busy text", input);
  }
  std::vector<std::string> reads;
  for (const auto& call : window.calls) {
    if (call.starts_with("read ")) {
      reads.push_back(call);
    }
  }
  // Equality of the whole list also catches a field read twice or one read after the rejected
  // field.
  if (reads != predicted.reads) {
    Fuzz::Fail("the fields are not read in order up to the first rejected one", input);
  }

  if (!predicted.message.empty()) {
    // A refusal fixes the complete sequence. For a bad p it is status, repaint, events, read p,
    // message, so a second status text or a focus change fails the comparison.
    const std::vector<std::string> expectedCalls = [&] {
      std::vector<std::string> calls = opening;
      calls.insert(calls.end(), predicted.reads.begin(), predicted.reads.end());
      calls.push_back("message");
      return calls;
    }();
    if (window.messages.size() != 1 || window.messages[0] != predicted.message) {
      Fuzz::Fail("expected the single message \"" + Fuzz::Escape(predicted.message) + "\", got " +
                     std::to_string(window.messages.size()) + " messages, first \"" +
                     Fuzz::Escape(window.messages.empty() ? "" : window.messages[0]) + "\"",
                 input);
    }
    // Both parts are needed: the calls reveal a write that left the log text unchanged.
    if (window.log != kLogBefore || window.calls != expectedCalls) {
      Fuzz::Fail("a rejected request did more than show its message", input);
    }
    return 0;
  }

  if (!window.messages.empty()) {
    Fuzz::Fail(
        "an accepted request showed the message \"" + Fuzz::Escape(window.messages[0]) + "\"",
        input);
  }
  if (const auto fault = CheckBlock(window, predicted, format)) {
    Fuzz::Fail(*fault + "; log: \"" + Fuzz::Escape(window.log) + "\"", input);
  }
  const std::vector<std::string> closing = {"write log", "focus log", "status", "focus exit"};
  // Two status texts in all means busy and finished with nothing between. The size test makes
  // end() - 4 valid, and that 4 must match the length of the closing list. Calls between the
  // opening and these four are not fixed here.
  if (window.statuses.size() != 2 || window.statuses[1] != kStatusFinished ||
      window.calls.size() < closing.size() ||
      !std::equal(closing.begin(), closing.end(), window.calls.end() - 4)) {
    Fuzz::Fail("the finished text is not set once, after the block and before the Exit focus",
               input);
  }
  return 0;
}
