// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/number_text.hpp"
#include "tests/support/number_formats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

using TestSupport::German;
using TestSupport::MultiByte;

const NumberFormat kEnglish = TestSupport::English();

// The value is a double to be matched exactly. NaN can't stand here, since it is unequal to
// itself; the tests check it with std::isnan instead.
struct ReadCase {
  const char* text;
  std::optional<double> value;  // nullopt: failure
};

void ExpectReads(const NumberFormat& format, std::initializer_list<ReadCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = ReadProbability(c.text, format);
    // Has to be an ASSERT: without it, a text that reads although the row expects failure would
    // dereference an empty optional below. It leaves only this helper, so the calling test goes
    // on.
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
      EXPECT_EQ(*value, *c.value);  // bit for bit: from_chars rounds correctly
      // -0.0 == 0.0 is true, so the comparison above can't tell them apart. With this check, the
      // rows that expect 0.0 for "-0" demand a positive zero.
      EXPECT_EQ(std::signbit(*value), std::signbit(*c.value));
    }
  }
}

TEST(ReadProbability, FullStopLocale) {
  ExpectReads(kEnglish, {
                            {" 0.5 ", 0.5},
                            {"+0.5", 0.5},
                            {".5", 0.5},
                            {"5e-1", 0.5},
                            {"0.50", 0.5},
                            {"5.", 5.0},
                            {"1,000.5", 1000.5},
                            {"-0", 0.0},
                            {"-0.0e-5", 0.0},
                            {"\t\n\v\f\r0.25\r\n", 0.25},
                            {"5E+2", 500.0},
                            {"0.1", 0.1},
                            {"1e-400", 0.0},  // below the smallest subnormal: zero
                            {"-1e-400", 0.0},
                            {"4.9e-324", 4.9e-324},
                            {"1.7976931348623157e308", 1.7976931348623157e308},
                            {"0e999999999999999999999", 0.0},
                            {"abc", std::nullopt},
                            {"", std::nullopt},
                            {"   ", std::nullopt},
                            {"1e400", std::nullopt},
                            {"-1e400", std::nullopt},
                            {"1.8e308", std::nullopt},
                            {"1e99999999999999999999", std::nullopt},
                            {",5", std::nullopt},
                            {"0.5,", std::nullopt},
                            {"0.5.5", std::nullopt},
                            {"--5", std::nullopt},
                            {"+-5", std::nullopt},
                            {"5e", std::nullopt},
                            {"5e+", std::nullopt},
                            {".", std::nullopt},
                            {"e5", std::nullopt},
                            {"0.5x", std::nullopt},
                            {"0x1p-1", std::nullopt},
                            {"0. 5", std::nullopt},
                            {"- 5", std::nullopt},
                            {"\xEF\xBC\x95", std::nullopt},  // full-width digit five
                            {"inf", std::nullopt},
                            {"nan", std::nullopt},
                            {"Infinity", std::nullopt},
                        });
}

TEST(ReadProbability, Symbols) {
  const double inf = std::numeric_limits<double>::infinity();
  // Minus infinity is a symbol of its own and not a sign applied to infinity, which is why a plus
  // before the symbol isn't accepted.
  ExpectReads(kEnglish, {{"\u221E", inf}, {" -\u221E\t", -inf}, {"+\u221E", std::nullopt}});
  EXPECT_TRUE(std::isnan(*ReadProbability(" NaN ", kEnglish)));
  // The symbols are matched with their case, so "NAN" is not the "NaN" of this format.
  EXPECT_FALSE(ReadProbability("NAN", kEnglish));
}

TEST(ReadProbability, CommaLocale) {
  ExpectReads(German(), {{"0,5", 0.5},
                         {"1.000,5", 1000.5},
                         {"1,5e1", 15.0},
                         {"0.5", std::nullopt},
                         {"0.001", std::nullopt}});
}

// A group separator reads only between groups of the locale's sizes, after a first group
// that does not start with 0; anywhere else the text is no number.
TEST(ReadProbability, GroupSeparatorsOnlyWhereTheyGroup) {
  ExpectReads(kEnglish, {
                            {"1,000", 1000.0},
                            {"12,345", 12345.0},
                            {"123,456,789", 123456789.0},
                            {"1,000.", 1000.0},
                            {"1,000,000.25", 1000000.25},
                            {"-1,000", -1000.0},
                            {" 1,000 ", 1000.0},
                            {"1,000e-3", 1.0},
                            {"1000000", 1000000.0},
                            {"0001000", 1000.0},
                            {"0,5", std::nullopt},
                            {"0,001", std::nullopt},
                            {"0,000", std::nullopt},
                            {"00,100", std::nullopt},
                            {"0,0.5", std::nullopt},
                            {"0,5e-1", std::nullopt},
                            {"-0,5", std::nullopt},
                            {"1,0", std::nullopt},
                            {"1,00", std::nullopt},
                            {"1,0000", std::nullopt},
                            {"12,34", std::nullopt},
                            {"1234,567", std::nullopt},
                            {"1,000,00", std::nullopt},
                            {"1,000,0000", std::nullopt},
                            {"1,,000", std::nullopt},
                            {"1,000,", std::nullopt},
                            {"1,000,.5", std::nullopt},
                            {"5,.5", std::nullopt},
                            {"1,2e-1", std::nullopt},
                        });
  // Indian grouping: three digits before the point, two in each group before them.
  NumberFormat indian = kEnglish;
  indian.secondaryGroupSize = 2;
  ExpectReads(indian, {
                          {"1,23,456", 123456.0},
                          {"12,34,56,789", 123456789.0},
                          {"1,000", 1000.0},
                          {"12,345", 12345.0},
                          {"123,456", std::nullopt},
                          {"1,234,567", std::nullopt},
                          {"1,23,45", std::nullopt},
                          {"0,23,456", std::nullopt},
                      });
  // One group before the point, the rest ungrouped (Windows' grouping "3").
  NumberFormat once = kEnglish;
  once.secondaryGroupSize = 0;
  ExpectReads(once, {{"1234567,890", 1234567890.0},
                     {"1,000", 1000.0},
                     {"1,234,567", std::nullopt},
                     {"0234,567", std::nullopt}});
  // No grouping at all.
  NumberFormat none = kEnglish;
  none.primaryGroupSize = 0;
  ExpectReads(none, {{"1000", 1000.0}, {"1,000", std::nullopt}});
  // A space as the group separator, as a Windows user may choose: after the last digit it is
  // trailing white space.
  NumberFormat spaced = German();
  spaced.groupSeparator = " ";
  ExpectReads(spaced, {{"1 000", 1000.0},
                       {"5 ", 5.0},
                       {"1 000 ", 1000.0},
                       {"0,5 ", 0.5},
                       {"1 00", std::nullopt},
                       {"0 500", std::nullopt}});
  // Sizes no locale has, with a separator of two characters of two bytes each.
  NumberFormat odd = MultiByte();
  odd.primaryGroupSize = 4;
  odd.secondaryGroupSize = 1;
  const std::string group = odd.groupSeparator;
  ExpectReads(odd, {
                       {("1" + group + "2" + group + "3456").c_str(), 123456.0},
                       {("12" + group + "3456").c_str(), std::nullopt},
                       {("1" + group + "000").c_str(), std::nullopt},
                       {("1" + group + "2345" + group + "6789").c_str(), std::nullopt},
                       {("0" + group + "1234").c_str(), std::nullopt},
                   });
}

TEST(ReadProbability, MultiByteSeparatorsAndSigns) {
  const NumberFormat odd = MultiByte();
  const double inf = std::numeric_limits<double>::infinity();
  // Every sign and separator here is longer than one byte and has to match in full. A reader that
  // looked only at the first character would accept the half separators and half signs below. The
  // same signs are required after the e of an exponent.
  ExpectReads(odd, {
                       {"0\u2E31\u2E315", 0.5},
                       {"\u2295plus1\u02D9\u203F000\u2E31\u2E3125", 1000.25},
                       {"\u2212minus0\u2E31\u2E3125", -0.25},
                       {"5e\u2212minus1", 0.5},
                       {"5e\u2295plus1", 50.0},
                       {"\u2212minus0", 0.0},
                       {"\u221E\u221E", inf},
                       {"\u2212minus\u221E\u221E", -inf},
                       {"0.5", std::nullopt},              // the full stop is nothing here
                       {"-0\u2E31\u2E315", std::nullopt},  // neither is the hyphen
                       {"0\u2E315", std::nullopt},         // half a separator
                       {"\u2212mi0", std::nullopt},        // half a sign
                       {"1\u02D9000", std::nullopt},       // half a group separator
                       {"\u02D9\u203F1", std::nullopt},    // group before the first digit
                       {"\u2295plus\u2212minus1", std::nullopt},
                       {"NaN", std::nullopt},
                   });
  EXPECT_TRUE(std::isnan(*ReadProbability("\u975E\u6570", odd)));
}

// Qt's signs for sv_SE, fa_IR, he_IL, ks_IN and ar_EG: the Unicode minus, or ASCII signs
// between direction marks. The keyboard's hyphen and plus read as them too, before the
// number, in its exponent and in a count; the locale's own sign still reads.
TEST(ReadProbability, AsciiSignsForUnicodeMinusAndDirectionMarks) {
  // Built on the German format, so this one also has the decimal comma, while those made from
  // kEnglish have the full stop.
  NumberFormat swedish = German();
  swedish.negativeSign = "\u2212";
  NumberFormat persian = kEnglish;
  persian.positiveSign = "\u200E+";
  persian.negativeSign = "\u200E\u2212";
  NumberFormat hebrew = kEnglish;
  hebrew.positiveSign = "\u200E+";
  hebrew.negativeSign = "\u200E-";
  // A direction mark on both sides of the sign, so the ASCII sign is neither the first nor the
  // last character of the locale's own one.
  NumberFormat kashmiri = kEnglish;
  kashmiri.positiveSign = "\u200E+\u200E";
  kashmiri.negativeSign = "\u200E-\u200E";
  const NumberFormat arabic = TestSupport::Arabic();
  for (const NumberFormat& format : {swedish, persian, hebrew, kashmiri, arabic}) {
    // The texts below are put together with each format's own separator, so one table serves all
    // five.
    const std::string point = format.decimalSeparator;
    SCOPED_TRACE(format.negativeSign);
    // The c_str() pointers come from temporary strings. These live until the whole call has ended,
    // so the pointers hold while ExpectReads runs but must not be stored in a table declared
    // before it. The rows with two signs show that the ASCII sign replaces the locale's own and
    // doesn't add to it.
    ExpectReads(format, {
                            {"1e-5", 1e-5},
                            {"1E-05", 1e-5},
                            {("-0" + point + "5").c_str(), -0.5},
                            {("-1" + point + "5E-07").c_str(), -1.5e-7},
                            {("+0" + point + "5").c_str(), 0.5},
                            {"1E+15", 1e15},
                            {"-0", 0.0},
                            {("5e" + format.negativeSign + "1").c_str(), 0.5},
                            {(format.negativeSign + "5").c_str(), -5.0},
                            {"--5", std::nullopt},
                            {("-" + format.negativeSign + "5").c_str(), std::nullopt},
                            {"5e-", std::nullopt},
                            {"- 5", std::nullopt},
                        });
    // Counts follow the same sign rule as probabilities, including the refusal of a second sign.
    EXPECT_EQ(ReadCount("-7", format), -7);
    EXPECT_EQ(ReadCount("+7", format), 7);
    EXPECT_EQ(ReadCount("--7", format), std::nullopt);
  }
  // Signs that are something else than the minus or the plus keep the hyphen out, and the
  // plus is never read for a Unicode minus.
  NumberFormat tilde = kEnglish;
  // Holds the Unicode minus but also a tilde, so as a whole it is more than a minus and the hyphen
  // may not stand for it.
  tilde.negativeSign = "~\u2212";
  tilde.positiveSign = "\u2295";
  for (const NumberFormat& format : {tilde, MultiByte()}) {
    SCOPED_TRACE(format.negativeSign);
    // "1e-5" fails along with "-1": the exponent has no looser rule for signs than the front of
    // the number.
    ExpectReads(format, {{"-1", std::nullopt}, {"1e-5", std::nullopt}, {"+1", std::nullopt}});
    EXPECT_EQ(ReadCount("-7", format), std::nullopt);
  }
  EXPECT_EQ(ReadCount("-7", swedish), -7);
  NumberFormat minusOnly = swedish;
  // Each sign is judged by itself. The minus is still the Unicode one, but the plus is now a
  // different character, so the keyboard's plus is no longer read.
  minusOnly.positiveSign = "\u2295";
  EXPECT_EQ(ReadCount("+7", minusOnly), std::nullopt);
  // A locale whose plus is the hyphen keeps it for the plus.
  NumberFormat hyphenPlus = swedish;
  hyphenPlus.positiveSign = "-";
  ExpectReads(hyphenPlus, {{"-5", 5.0}, {"\u22125", -5.0}});
}

// Every locale reads U+2212 as a minus, before the number and in its exponent, beside its
// own signs: what a locale whose minus it is writes (1E−05) reads back in any other.
TEST(ReadProbability, UnicodeMinusInEveryLocale) {
  NumberFormat tilde = kEnglish;
  tilde.negativeSign = "~-";
  for (const NumberFormat& format :
       {kEnglish, German(), MultiByte(), TestSupport::Arabic(), tilde}) {
    const std::string point = format.decimalSeparator;
    SCOPED_TRACE(format.negativeSign);
    ExpectReads(format, {
                            {"1E\u221205", 1e-5},
                            {("\u22120" + point + "5").c_str(), -0.5},
                            {("\u22121" + point + "5E\u221207").c_str(), -1.5e-7},
                            {"\u22120", 0.0},
                            {(format.negativeSign + "5").c_str(), -5.0},
                            {"\u2212\u22125", std::nullopt},
                            {("\u2212" + format.negativeSign + "5").c_str(), std::nullopt},
                            {(format.positiveSign + "\u22125").c_str(), std::nullopt},
                            {"5e\u2212", std::nullopt},
                            {"\u2212 5", std::nullopt},
                            {"\u2212\u221E", std::nullopt},  // the symbols stay as they are
                        });
    EXPECT_EQ(ReadCount("\u22127", format), -7);
    EXPECT_EQ(ReadCount("\u2212\u22127", format), std::nullopt);
  }
  // A sign that merely starts with U+2212 is still matched whole, and half of it is a minus
  // followed by what is no number.
  ExpectReads(MultiByte(), {{"\u2212minus5", -5.0}, {"\u2212mi5", std::nullopt}});
}

// Every decimal reads as the double nearest it, as strtod gives it, however it is converted:
// digits up to 2^53 and back past it (9007199254740993 is no double), powers of ten up to
// 10^22 and beyond, point and exponent anywhere.
TEST(ReadProbability, SameAsStrtodOnShortAndLongDecimals) {
  std::mt19937_64 random(20270103);
  std::vector<std::string> texts = {"9007199254740992",
                                    "9007199254740993",
                                    "9007199254740993e-22",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "4.35e-20",
                                    "0.1515",
                                    "123456789012345678e-40"};
  for (int i = 0; i < 200000; ++i) {
    std::string digits = std::to_string(random() % 100000000000000000ULL >> (random() % 57));
    digits.insert(random() % (digits.size() + 1), ".");
    const auto exponent = static_cast<int>(random() % 61) - 30;
    texts.push_back(digits + (random() % 2 != 0 ? "e" + std::to_string(exponent) : ""));
  }
  for (const std::string& text : texts) {
    const auto value = ReadProbability(text, kEnglish);
    ASSERT_TRUE(value.has_value()) << text;
    ASSERT_EQ(*value, std::strtod(text.c_str(), nullptr)) << text;
  }
}

TEST(ReadProbability, VeryLongTexts) {
  std::string digits = "0." + std::string(10000, '3');
  // The text differs from one third by about 1e-10001, far too little to change which double is
  // nearest, so the result equals the quotient exactly.
  EXPECT_EQ(ReadProbability(digits, kEnglish), 1.0 / 3.0);
  EXPECT_FALSE(ReadProbability(std::string(10000, '9'), kEnglish));  // beyond the range
  // Length alone is no overflow: the leading zeros don't count towards the size of the number.
  EXPECT_EQ(ReadProbability(std::string(1 << 20, '0') + "1", kEnglish), 1.0);
  // The 1 stands at decimal place 1048577, well below the smallest double, so the text is valid
  // and reads as zero.
  EXPECT_EQ(ReadProbability("0." + std::string(1 << 20, '0') + "1", kEnglish), 0.0);
  // The length 4 includes the NUL, which is neither white space to trim nor part of a number, so
  // the text fails.
  EXPECT_FALSE(ReadProbability(std::string("0.5\0", 4), kEnglish));
}

struct CountCase {
  const char* text;
  std::optional<std::int32_t> value;
};

TEST(ReadCount, Table) {
  // A count is an optional sign and digits, with white space allowed only around them. Leading
  // zeros are fine at any length, but a point, a group separator or an exponent fails even where
  // the value would be whole, as in "5.0". The lowest value is written as -2147483647 - 1 because
  // 2147483648 alone doesn't fit an int.
  const CountCase cases[] = {
      {"+010", 10},
      {" 5 ", 5},
      {"-1", -1},
      {"0", 0},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0000000000000000000000042", 42},
      {"5.0", std::nullopt},
      {"1,000", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"1e3", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {"1 2", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt},  // full-width digit one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Compares two optionals, so one check covers both a wrong number and a failure where a number
    // was expected.
    EXPECT_EQ(ReadCount(c.text, kEnglish), c.value);
  }
  const NumberFormat odd = MultiByte();
  EXPECT_EQ(ReadCount("\u2212minus7", odd), -7);
  EXPECT_EQ(ReadCount("\u2295plus7", odd), 7);
  EXPECT_EQ(ReadCount("-7", odd), std::nullopt);
  // Even the complete group separator of the locale is refused, although ReadProbability skips it.
  EXPECT_EQ(ReadCount("1\u02D9\u203F000", odd), std::nullopt);
}

// The console's reader: the same grammar over 64 bits, and a count beyond them held at the end
// of the range on its side, so that it is rejected for its size.
TEST(ReadWideCount, Table) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"+010", 10},
      {" -0 ", 0},
      {"2147483648", 2147483648},
      {"9007199254740991", 9007199254740991},
      {"9007199254740992", 9007199254740992},
      {"9223372036854775807", kMost},
      {"9223372036854775808", kMost},
      {"-9223372036854775808", kLeast},
      {"-9223372036854775809", kLeast},
      {"99999999999999999999999", kMost},
      {"184467440737095516160", kMost},  // 2^64 * 10: no wrap-around on the way
      {"-99999999999999999999999", kLeast},
      {"0000000000000000000000000000042", 42},
      {"5.0", std::nullopt},
      {"1e3", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"3..5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadWideCount(c.text, kEnglish), c.value);
  }
  EXPECT_EQ(ReadWideCount("\u2212minus7", MultiByte()), -7);
  EXPECT_EQ(ReadWideCount("\u22127", kEnglish), -7);
  EXPECT_EQ(ReadWideCount("-7", MultiByte()), std::nullopt);
}

// Used by the tables for WriteGeneral and WriteFixed alike, each with its own expected text.
struct WriteCase {
  double value;
  const char* text;
};

TEST(WriteGeneral, Table) {
  // The exponent after rounding decides the form: from -4 to 14 the number is written plainly,
  // outside that with E, a sign and at least two digits. So 0.0001 stays plain and 0.00001 becomes
  // 1E-05; 123456789012345 stays plain and 1e15 becomes 1E+15. Trailing zeros are dropped, which
  // turns 0.1 + 0.2, a little above 0.3, into 0.3.
  const WriteCase cases[] = {
      {0.5, "0.5"},
      {1.0, "1"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {0.00000015, "1.5E-07"},
      {1e15, "1E+15"},
      {1.0 / 3.0, "0.333333333333333"},
      {-0.0, "0"},
      {0.0, "0"},
      {-1.5, "-1.5"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.9, "1E+15"},  // rounding to 15 digits carries into the exponent
      {1.2345678901234567e-100, "1.23456789012346E-100"},
      {0.1 + 0.2, "0.3"},
      {4.9e-324, "4.94065645841247E-324"},
      {1.7976931348623157e308, "1.79769313486232E+308"},
      {0.00012, "0.00012"},
      {-0.00001, "-1E-05"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteGeneral(c.value, kEnglish), c.text) << c.value;
  }
  EXPECT_EQ(WriteGeneral(-0.25, German()), "-0,25");
  // The locale's sign is used twice, before the number and in the exponent, while the E is the
  // same in every format.
  EXPECT_EQ(WriteGeneral(-1.5e-7, MultiByte()), "\u2212minus1\u2E31\u2E315E\u2212minus07");
  EXPECT_EQ(WriteGeneral(2.5e20, MultiByte()), "2\u2E31\u2E315E\u2295plus20");
  EXPECT_EQ(WriteGeneral(1234.5, MultiByte()), "1234\u2E31\u2E315");  // no group separators
}

// The digits are those of the double's exact binary value rounded to N places (0.1 is
// 0.1000000000000000055511151231257827..., 1/3 is 0.333333333333333314829616256247...,
// 1 - 2^-53 is 0.99999999999999988897769753748..., 1.5e-7 is 1.49999999999999993...).
TEST(WriteGeneral, SignificantDigits) {
  // The upper limit for the plain form moves with the number of digits: 123 has exponent 2 and
  // stays plain with three digits, and 1e16 stays plain with 17. The lower limit doesn't move, so
  // 0.0001 is plain even with 17. Just below 1, 16 digits still show the difference, while 15
  // round it up to 1.
  const struct {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {0.5, 1, "0.5"},
      {0.01953125, 1, "0.02"},
      {0.998046875, 1, "1"},
      {15.0, 1, "2E+01"},   // the exponent reaches the digits: scientific
      {999.5, 3, "1E+03"},  // an exact tie, rounded to even, carries into the exponent
      {123.0, 3, "123"},
      {123456.0, 3, "1.23E+05"},
      {0.1, 17, "0.10000000000000001"},
      {1.0 / 3.0, 17, "0.33333333333333331"},
      {1.0 - 0x1p-53, 17, "0.99999999999999989"},
      {1.0 - 0x1p-53, 16, "0.9999999999999999"},
      {1.0 - 0x1p-53, 15, "1"},
      {0.00001, 17, "1.0000000000000001E-05"},
      {0.0001, 17, "0.0001"},
      {1e16, 17, "10000000000000000"},
      {1e17, 17, "1E+17"},
      {4.9e-324, 17, "4.9406564584124654E-324"},
      {4.7235751005467291e-22, 6, "4.72358E-22"},
      {-0.0, 17, "0"},
      {-2.5e-8, 2, "-2.5E-08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteGeneral(c.value, kEnglish, c.digits), c.text) << c.value << ", " << c.digits;
  }
  // 15 digits are the general form itself.
  for (const double value : {0.5, 1.0 / 3.0, 1e15, 999999999999999.9, 4.9e-324, -1.5e-7, 1e-5}) {
    // Ties the default to an explicit 15, so the two can't drift apart at the limits of the plain
    // form, in the subnormal range or for negative values.
    EXPECT_EQ(WriteGeneral(value, kEnglish, 15), WriteGeneral(value, kEnglish)) << value;
  }
  EXPECT_EQ(WriteGeneral(1.0 / 3.0, German(), 4), "0,3333");
  // The double nearest to 1.5e-7 lies slightly below it. With 16 digits the nines carry up to 1.5
  // and the zeros are dropped; the 17 digits of the next check bring the nines to light.
  EXPECT_EQ(WriteGeneral(-1.5e-7, MultiByte(), 16), "\u2212minus1\u2E31\u2E315E\u2212minus07");
  EXPECT_EQ(WriteGeneral(-1.5e-7, MultiByte(), 17),
            "\u2212minus1\u2E31\u2E314999999999999999E\u2212minus07");
}

// printf's %.*G rounds the exact binary value half to even and has the same form: the
// integer arithmetic for the usual magnitudes and to_chars beyond them must both give its
// bytes. The values cross that range's edges (2^-16, 2^49), the powers of ten and the carries
// into them (9.99...), and include exact ties (the dyadic fractions a 2^-t).
TEST(WriteGeneral, SameAsPrintfAtEveryNumberOfDigits) {
  std::vector<double> values;
  std::mt19937_64 random(20270103);
  for (int i = 0; i < 20000; ++i) {
    const double mantissa = 1.0 + static_cast<double>(random() >> 11U) * 0x1p-53;
    values.push_back(std::ldexp(mantissa, static_cast<int>(random() % 90) - 30));
  }
  for (int a = 1; a < 2000; a += 2) {
    for (int t = 0; t <= 30; t += 3) {
      values.push_back(std::ldexp(a, -t));
    }
  }
  for (int k = -8; k <= 20; ++k) {
    const double power = std::pow(10.0, k);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300),
                                 power - power * 1e-17, power - power * 1e-16});
  }
  for (const double edge : {0x1p-16, 0x1p49}) {
    values.insert(values.end(), {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300)});
  }
  values.insert(values.end(), {4.9e-324, 2.2250738585072014e-308, 1.7976931348623157e308});
  for (const double value : values) {
    for (int digits = 1; digits <= 17; ++digits) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.*G", digits, -value);
      ASSERT_EQ(WriteGeneral(-value, kEnglish, digits), expected) << value << ", " << digits;
    }
  }
}

TEST(WriteFixed, Table) {
  // The value is rounded twice, first to 15 significant digits and then to seven decimals with
  // ties away from zero. 0.019531249999999997 first becomes 0.01953125 and then 0.0195313;
  // rounding once would give 0.0195312. The first step also limits large numbers:
  // 123456789.123456789 keeps 123456789.123457, and its seventh decimal is a filled-in zero. The
  // sign is decided after rounding, so -1e-9 has none.
  const WriteCase cases[] = {
      {0.623046875, "0.6230469"},
      {0.01953125, "0.0195313"},            // an exact tie, half away from zero
      {0.019531249999999997, "0.0195313"},  // rounds to the tie at 15 digits first
      {0.998046875, "0.9980469"},
      {1.0000000000000004, "1.0000000"},
      {0.0, "0.0000000"},
      {-0.0, "0.0000000"},
      {0.0009765625, "0.0009766"},
      {0.99999995, "1.0000000"},  // the carry reaches the integer part
      {0.00000005, "0.0000001"},  // the first significant digit is the rounding digit
      {0.00000004999, "0.0000000"},
      {1e-300, "0.0000000"},
      {-1e-9, "0.0000000"},  // rounds to zero: no sign
      {-0.25, "-0.2500000"},
      {123456789.123456789, "123456789.1234570"},
      {1e20, "100000000000000000000.0000000"},
      {12.5, "12.5000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteFixed(c.value, kEnglish), c.text) << c.value;
  }
  // No group separator in the thousands, and the seven decimals are filled with zeros, which the
  // general form would drop.
  EXPECT_EQ(WriteFixed(1234.5, German()), "1234,5000000");
  EXPECT_EQ(WriteFixed(-0.5, MultiByte()), "\u2212minus0\u2E31\u2E315000000");
}

TEST(WriteInteger, Table) {
  EXPECT_EQ(WriteInteger(0, kEnglish), "0");
  EXPECT_EQ(WriteInteger(1000000, kEnglish), "1000000");
  EXPECT_EQ(WriteInteger(-1, kEnglish), "-1");
  EXPECT_EQ(WriteInteger(2147483647, kEnglish), "2147483647");
  EXPECT_EQ(WriteInteger(-2147483647 - 1, kEnglish), "-2147483648");
  EXPECT_EQ(WriteInteger(-1, MultiByte()), "\u2212minus1");
  EXPECT_EQ(WriteInteger(9007199254740991, kEnglish), "9007199254740991");
  EXPECT_EQ(WriteInteger(std::numeric_limits<std::int64_t>::min(), kEnglish),
            "-9223372036854775808");
}

TEST(Writers, NonFiniteSymbols) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Both writers give the bare symbol, without decimals or exponent. Minus infinity comes from its
  // own field and isn't put together from the sign and the positive symbol.
  for (const auto& format : {kEnglish, MultiByte()}) {
    EXPECT_EQ(WriteGeneral(nan, format), format.nanSymbol);
    EXPECT_EQ(WriteFixed(nan, format), format.nanSymbol);
    EXPECT_EQ(WriteGeneral(inf, format), format.positiveInfinitySymbol);
    EXPECT_EQ(WriteFixed(inf, format), format.positiveInfinitySymbol);
    EXPECT_EQ(WriteGeneral(-inf, format), format.negativeInfinitySymbol);
    EXPECT_EQ(WriteFixed(-inf, format), format.negativeInfinitySymbol);
  }
}

// A report reuses one string for all its numbers: each is added after what it holds, the
// longest forms (309 integer digits, 17 significant digits, a multi-byte sign) included.
TEST(Writers, AppendAfterWhatTheTextHolds) {
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           -1.5e-7,
                           1.0 / 3.0,
                           1e300,
                           -1.7976931348623157e308,
                           5e-324,
                           0.99999995,
                           std::numeric_limits<double>::quiet_NaN()};
  for (const auto& format : {kEnglish, MultiByte()}) {
    std::string text = "head";
    std::string expected = text;
    for (const double value : values) {
      for (const int digits : {1, 15, 17}) {
        AppendGeneral(value, format, digits, text);
        expected += WriteGeneral(value, format, digits);
      }
      AppendFixed(value, format, text);
      expected += WriteFixed(value, format);
    }
    for (const std::int64_t count :
         {std::int64_t{0}, std::int64_t{-7}, std::int64_t{9007199254740991},
          std::numeric_limits<std::int64_t>::min()}) {
      AppendInteger(count, format, text);
      expected += WriteInteger(count, format);
    }
    EXPECT_EQ(text.substr(text.size() - 19), "9223372036854775808");
    EXPECT_EQ(text, expected);
  }
}

TEST(Writers, GeneralFormReadsBackTo15Digits) {
  // The general form keeps 15 significant digits, so reading it back gives the value
  // rounded to 15 digits, which is what %.15g gives too.
  for (const double value : {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e-5, 6.02214076e23, 0.999999999999999,
                             1.0 - 1e-12, 5e-324, 1e-12}) {
    for (const auto& format : {kEnglish, German(), MultiByte()}) {
      char buffer[64];
      // The longest result has a sign, 15 digits, a point and a three-digit exponent, so 64 bytes
      // leave ample room.
      std::snprintf(buffer, sizeof buffer, "%.15g", value);
      // The comparison is with the rounded number and not with value: 1/3 is written as
      // 0.333333333333333, which reads as a different double. An empty optional equals no number,
      // so a text that can't be read back fails here too.
      EXPECT_EQ(ReadProbability(WriteGeneral(value, format), format), std::strtod(buffer, nullptr))
          << value;
    }
  }
}

}  // namespace
}  // namespace Pellmora
