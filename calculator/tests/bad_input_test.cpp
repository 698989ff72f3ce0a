// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Every kind of text a user can type into each field, through the whole request.
#include "calculator/calc_request.hpp"
#include "tests/support/number_formats.hpp"
#include "tests/support/report_blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace Pellmora {
namespace {

// Only what a catalogue needs: the fields, the log and the messages.
class FieldsWindow final : public WindowOperations {
 public:
  // Indexed by the numeric value of InputField. ExpectOutcome puts p at 0, n at 1 and x at 2, so
  // the enumerators have to keep the values 0, 1 and 2 in that order.
  std::string fields[3];
  // Not empty, so that a rejected request can be seen to leave the log alone and an accepted one
  // to add after the text already there. It has to equal kBefore, which the expectations are built
  // from.
  std::string log = "before\n";
  std::vector<std::string> messages;

  void SetStatusText(const std::string&) override {}
  void RepaintNow() override {}
  void ProcessPendingEvents() override {}
  std::string ReadFieldText(InputField field) override { return fields[static_cast<int>(field)]; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::string ReadLogText() override { return log; }
  void ReplaceLogText(const std::string& text) override { log = text; }
  void AppendToLog(const std::string& text) override { log += text; }
  void FocusLogAndScrollToCaret() override {}
  void FocusExit() override {}
};

// The texts are std::string and not char pointers because one entry holds a NUL in its middle,
// where a C string would end.
struct Entry {
  std::string label;
  std::string text;
  std::string shown;  // what follows the message literal; empty when the text is valid
};

// These texts fail in all three fields, so both field tests start from this list and add their
// own. Since none can be read as a number, the message quotes the typed text without its outer
// white space: "  x y  " is shown as "x y", keeping the inner space, and white space alone is
// shown as nothing.
std::vector<Entry> CommonBadTexts() {
  // 1048576 fives, far beyond both a double and a 32-bit integer. The message still has to carry
  // every digit.
  const std::string megabyte(1 << 20, '5');
  // Some literals are split on purpose. Written in one piece, "\xA0" followed by 1 would be a
  // single longer hex escape, and "\0" followed by 2 an octal one. The length 3 keeps the NUL and
  // the digit after it in the string.
  return {
      {"empty", "", ""},
      {"white space only", " \t\r\n\v\f", ""},
      {"letters", "abc", "abc"},
      {"letters around white space", "  x y  ", "x y"},
      {"infinity", "\u221E", "\u221E"},
      {"negative infinity", "-\u221E", "-\u221E"},
      {"second sign", "+-1", "+-1"},
      {"doubled sign", "--1", "--1"},
      {"sign after white space after sign", "- 1", "- 1"},
      {"trailing garbage", "1x", "1x"},
      {"trailing sign", "1-", "1-"},
      {"group separator first", ",1", ",1"},
      {"decimal separator twice", "0..5", "0..5"},
      {"hexadecimal", "0x1", "0x1"},
      {"megabyte of digits", megabyte, megabyte},
      {"invalid UTF-8", "\xFF\xFE", "\xFF\xFE"},
      {"truncated UTF-8", "1\xE2\x88", "1\xE2\x88"},
      {"embedded NUL",
       std::string("1\0"
                   "2",
                   3),
       std::string("1\0"
                   "2",
                   3)},
      {"full-width digits", "\xEF\xBC\x91\xEF\xBC\x90", "\xEF\xBC\x91\xEF\xBC\x90"},
      {"Arabic-Indic digit", "\xD9\xA1", "\xD9\xA1"},
      {"non-breaking space around",
       "\xC2\xA0"
       "1",
       "\xC2\xA0"
       "1"},
  };
}

constexpr const char* kBefore = "before\n";

// An empty message means that the request must be accepted and block is what it adds; otherwise
// block is ignored. Each case goes through the window and through Calculate directly, and both
// must agree on the text.
void ExpectOutcome(const std::string& p, const std::string& n, const std::string& x,
                   const std::string& message, const std::string& block) {
  FieldsWindow window;
  window.fields[0] = p;
  window.fields[1] = n;
  window.fields[2] = x;
  RunCalcRequest(window, TestSupport::English());
  const CalcOutcome outcome = Calculate(p, n, x, TestSupport::English());
  if (message.empty()) {
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.log, kBefore + block);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.text, block);
  } else {
    // Comparing the whole vector also proves that there is one message and no second one for a
    // later field.
    EXPECT_EQ(window.messages, std::vector<std::string>{message});
    EXPECT_EQ(window.log, kBefore);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.text, message);
  }
}

TEST(BadInput, ProbabilityField) {
  std::vector<Entry> entries = CommonBadTexts();
  const std::string longFraction = "0." + std::string(10000, '2');
  entries.insert(entries.end(), {
                                    {"NaN", "NaN", "NaN"},
                                    {"NaN with white space", "\tNaN\n", "NaN"},
                                    {"lower-case nan", "nan", "nan"},
                                    {"beyond the double range", "1e400", "1e400"},
                                    {"ten thousand digits beyond the range",
                                     std::string(10000, '9'), std::string(10000, '9')},
                                    {"group separator after the point", "0.5,5", "0.5,5"},
                                    {"exponent without digits", "5e-", "5e-"},
                                    {"above one", "1.0000001", "1.0000001"},
                                    {"negative", "-1e-300", "-1E-300"},
                                    {"Unicode minus", "\u22121e-300", "-1E-300"},
                                    {"large", "1,000", "1000"},
                                    // Group separators where they group no digits.
                                    {"thousandth with a comma", "0,001", "0,001"},
                                    {"group after a zero", "0,0.5", "0,0.5"},
                                    {"group of one", "0,5", "0,5"},
                                    {"groups of two", "12,34", "12,34"},
                                    {"group before the point", "5,.5", "5,.5"},
                                });
  for (const auto& e : entries) {
    SCOPED_TRACE(e.label);
    ExpectOutcome(e.text, "10", "5", "Invalid value for p...p = " + e.shown, "");
  }
  // Valid texts at the edges of the grammar, each reading as 0.5.
  const std::string valid[] = {
      "  .5  ",
      "5E-0001",
      "5,000E\u22124",
      "0.5" + std::string(10000, '0'),
      std::string(1 << 20, '0') + ".5",
  };
  for (const auto& text : valid) {
    SCOPED_TRACE(text.substr(0, 20));
    ExpectOutcome(text, "10", "5", "", TestSupport::kDefaultBlock);
  }
  for (const char* zero : {"1e-400", "-0", "-0e-0", "\u22120"}) {
    SCOPED_TRACE(zero);
    ExpectOutcome(zero, "10", "5", "",
                  "\np = 0\nn = 10\nProb(Sn <= 5) = 1.0000000\nProb(Sn >= 5) = 0.0000000\n");
  }
  ExpectOutcome(longFraction, "1", "1", "",
                "\np = 0.222222222222222\nn = 1\nProb(Sn <= 1) = 1.0000000\n"
                "Prob(Sn >= 1) = 0.2222222\n");
}

TEST(BadInput, CountFields) {
  std::vector<Entry> entries = CommonBadTexts();
  entries.insert(entries.end(),
                 {
                     {"NaN", "NaN", "NaN"},
                     {"decimal point", "5.0", "5.0"},
                     {"decimal point alone", "5.", "5."},
                     {"group separator", "1,000", "1,000"},
                     {"exponent", "1e3", "1e3"},
                     {"one above 32 bits", "2147483648", "2147483648"},
                     {"one below 32 bits", "-2147483649", "-2147483649"},
                     {"ten thousand digits", std::string(10000, '7'), std::string(10000, '7')},
                 });
  for (const auto& e : entries) {
    SCOPED_TRACE(e.label);
    ExpectOutcome("0.5", e.text, "5", "Invalid value for n...n = " + e.shown, "");
    ExpectOutcome("0.5", "10", e.text, "Invalid value for x...x = " + e.shown, "");
  }
  // Readable but out of range: the value as read, in the integer form.
  ExpectOutcome("0.5", "-2147483648", "5", "Invalid value for n...n = -2147483648", "");
  ExpectOutcome("0.5", "0", "5", "Invalid value for n...n = 0", "");
  ExpectOutcome("0.5", "10", "-2147483648", "Invalid value for x...x = -2147483648", "");
  ExpectOutcome("0.5", "2147483646", "2147483647", "Invalid value for x...x = 2147483647", "");
  ExpectOutcome("0.5", " +0010 ", "00011", "Invalid value for x...x = 11", "");
  ExpectOutcome("0.5", "\u22121", "5", "Invalid value for n...n = -1", "");
  ExpectOutcome("0.5", "10", "\u22121", "Invalid value for x...x = -1", "");
  // At the 32-bit limit itself.
  ExpectOutcome("0", "2147483647", "2147483647", "",
                "\np = 0\nn = 2147483647\nProb(Sn <= 2147483647) = 1.0000000\n"
                "Prob(Sn >= 2147483647) = 0.0000000\n");
  ExpectOutcome("1", std::string(1 << 20, '0') + "1", "+1", "",
                "\np = 1\nn = 1\nProb(Sn <= 1) = 1.0000000\nProb(Sn >= 1) = 1.0000000\n");
}

// An echo shows the characters that are invisible or turn the text's direction as escapes,
// so that it cannot look like a valid or another value; the same character written by the
// locale's sign is no echo and stays.
TEST(BadInput, EchoesShowInvisibleCharactersAsEscapes) {
  const struct {
    std::string typed;
    std::string shown;
  } cases[] = {
      {"\u202E5.0", "\\u202e5.0"},  // shown right to left, it would look like 0.5
      {"\uFEFF0.3", "\\ufeff0.3"},
      {"0.\u200B5", "0.\\u200b5"},
      {"\u200C\u200D\u200E\u200F", "\\u200c\\u200d\\u200e\\u200f"},
      {"\u202A\u202B\u202C\u202D", "\\u202a\\u202b\\u202c\\u202d"},
      {"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
      {"\u061C-1", "\\u061c-1"},
      // Their neighbours stay, and so do bytes that are no UTF-8, an overlong U+061C and
      // the start of a mark cut short.
      {"\u200A\u2010\u2029\u206A\u2065\u061B\uFEFE", "\u200A\u2010\u2029\u206A\u2065\u061B\uFEFE"},
      {"\xE0\x98\x9C\xFF\xE2\x80", "\xE0\x98\x9C\xFF\xE2\x80"},
      {"\xE2\xE2\x80\x8B", "\xE2\\u200b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ExpectOutcome(c.typed, "10", "5", "Invalid value for p...p = " + c.shown, "");
    ExpectOutcome("0.5", " " + c.typed + " ", "5", "Invalid value for n...n = " + c.shown, "");
    ExpectOutcome("0.5", "10", c.typed, "Invalid value for x...x = " + c.shown, "");
  }
  // A mark cut short at the very end of the field's bytes: nothing past them is read (the
  // field is no string with a terminator behind it here, as in the console's lines).
  const std::vector<char> cut = {'1', '\xE2', '\x80'};
  EXPECT_EQ(
      Calculate("0.5", "10", std::string_view(cut.data(), cut.size()), TestSupport::English()).text,
      "Invalid value for x...x = 1\xE2\x80");
  NumberFormat arabic = TestSupport::Arabic();
  EXPECT_EQ(Calculate("\u061C-2", "10", "5", arabic).text, "Invalid value for p...p = \u061C-2");
  EXPECT_EQ(Calculate("0\u066B5", "\u061C-2", "5", arabic).text,
            "Invalid value for n...n = \u061C-2");
}

TEST(BadInput, FirstBadFieldWins) {
  ExpectOutcome("x", "y", "z", "Invalid value for p...p = x", "");
  ExpectOutcome("0.5", "y", "z", "Invalid value for n...n = y", "");
  // Here all three texts can be read and are out of range, while the cases above use unreadable
  // ones. The order p, n, x holds for both kinds.
  ExpectOutcome("2", "0", "-1", "Invalid value for p...p = 2", "");
  ExpectOutcome("0.5", "0", "-1", "Invalid value for n...n = 0", "");
}

}  // namespace
}  // namespace Pellmora
