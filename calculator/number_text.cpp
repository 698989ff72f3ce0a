// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace Pellmora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view text, std::size_t at, std::string_view symbol) {
  return !symbol.empty() && text.substr(at).starts_with(symbol);
}

// The direction marks that locales of right-to-left scripts put around their signs:
// left-to-right, right-to-left and Arabic letter mark.
constexpr std::array<std::string_view, 3> kDirectionMarks = {"\u200E", "\u200F", "\u061C"};

std::string WithoutDirectionMarks(std::string_view sign) {
  std::string bare;
  while (!sign.empty()) {
    bool mark = false;
    for (const std::string_view m : kDirectionMarks) {
      if (sign.starts_with(m)) {
        sign.remove_prefix(m.size());
        mark = true;
        break;
      }
    }
    if (!mark) {
      bare.push_back(sign.front());
      sign.remove_prefix(1);
    }
  }
  return bare;
}

// Whether the keyboard's ASCII sign also stands for the locale's sign: where that is the
// Unicode minus (negative only) or the ASCII sign wrapped in direction marks, which no
// keyboard types. Windows writes the plain ASCII signs in those locales.
bool TakesAsciiSign(std::string_view sign, char ascii) {
  if (sign.size() == 1 && sign.front() == ascii) {
    return false;
  }
  const std::string bare = WithoutDirectionMarks(sign);
  return bare == std::string_view(&ascii, 1) || (ascii == '-' && bare == "\u2212");
}

// Read as a minus in every locale, so that a number written where it is the locale's minus
// (Swedish 1E−05) reads back elsewhere.
constexpr std::string_view kUnicodeMinus = "\u2212";

// Matches the positive or negative sign at `at`, preferring the longer one where one
// is a prefix of the other, then the ASCII sign that stands for either, then the Unicode
// minus. Returns the length matched (0 for none).
std::size_t MatchSign(std::string_view text, std::size_t at, const NumberFormat& format,
                      bool& negative) {
  const bool positive = StartsWith(text, at, format.positiveSign);
  const bool minus = StartsWith(text, at, format.negativeSign);
  if (minus && (!positive || format.negativeSign.size() >= format.positiveSign.size())) {
    negative = true;
    return format.negativeSign.size();
  }
  if (positive) {
    negative = false;
    return format.positiveSign.size();
  }
  if (at < text.size() && text[at] == '-' && TakesAsciiSign(format.negativeSign, '-')) {
    negative = true;
    return 1;
  }
  if (at < text.size() && text[at] == '+' && TakesAsciiSign(format.positiveSign, '+')) {
    negative = false;
    return 1;
  }
  if (text.substr(at).starts_with(kUnicodeMinus)) {
    negative = true;
    return kUnicodeMinus.size();
  }
  return 0;
}

std::size_t SkipWhiteSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && IsNumberWhiteSpace(text[at])) {
    ++at;
  }
  return at;
}

// The decimal exponent of the first significant digit of digits-with-point, or
// nullopt when every digit is zero. The exponent saturates well outside double range.
std::optional<long long> LeadingExponent(std::string_view integerDigits,
                                         std::string_view fractionDigits, long long exponent) {
  const auto firstInteger = integerDigits.find_first_not_of('0');
  if (firstInteger != std::string_view::npos) {
    return static_cast<long long>(integerDigits.size() - firstInteger) - 1 + exponent;
  }
  const auto firstFraction = fractionDigits.find_first_not_of('0');
  if (firstFraction != std::string_view::npos) {
    return exponent - static_cast<long long>(firstFraction) - 1;
  }
  return std::nullopt;
}

// Whether the group of digits that a group separator ends fits the locale's grouping: the
// first group holds 1 to the secondary size of digits (any number where that is 0), not
// starting with 0; each one after it exactly the secondary size.
bool GroupEndFits(std::string_view digits, std::size_t groupStart, const NumberFormat& format) {
  const std::size_t length = digits.size() - groupStart;
  const auto secondary = static_cast<std::size_t>(std::max(format.secondaryGroupSize, 0));
  if (groupStart == 0) {
    return digits.front() != '0' && (secondary == 0 || length <= secondary);
  }
  return length == secondary;
}

// Whether the digits after the last group separator are one primary group.
bool LastGroupFits(std::string_view digits, std::size_t groupStart, const NumberFormat& format) {
  return format.primaryGroupSize > 0 &&
         digits.size() - groupStart == static_cast<std::size_t>(format.primaryGroupSize);
}

std::optional<double> ReadDecimal(std::string_view text, const NumberFormat& format) {
  std::size_t at = SkipWhiteSpace(text, 0);
  bool negative = false;
  at += MatchSign(text, at, format, negative);

  std::string integerDigits;
  // Where the current group of digits starts, and whether every group so far fits.
  std::size_t groupStart = 0;
  bool grouped = true;
  while (at < text.size()) {
    if (IsDigit(text[at])) {
      integerDigits.push_back(text[at]);
      ++at;
      continue;
    }
    // A group separator is one only between digits; elsewhere it is what follows the
    // integer part (trailing white space, where the separator is a space).
    const bool decimal = StartsWith(text, at, format.decimalSeparator);
    const std::size_t next = at + format.groupSeparator.size();
    const bool group = !integerDigits.empty() && StartsWith(text, at, format.groupSeparator) &&
                       next < text.size() && IsDigit(text[next]);
    if (group && (!decimal || format.groupSeparator.size() > format.decimalSeparator.size())) {
      grouped = grouped && GroupEndFits(integerDigits, groupStart, format);
      groupStart = integerDigits.size();
      at = next;
      continue;
    }
    break;
  }
  if (groupStart > 0 && !(grouped && LastGroupFits(integerDigits, groupStart, format))) {
    return std::nullopt;
  }
  std::string fractionDigits;
  if (StartsWith(text, at, format.decimalSeparator)) {
    at += format.decimalSeparator.size();
    while (at < text.size() && IsDigit(text[at])) {
      fractionDigits.push_back(text[at]);
      ++at;
    }
  }
  if (integerDigits.empty() && fractionDigits.empty()) {
    return std::nullopt;
  }

  long long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool exponentNegative = false;
    at += MatchSign(text, at, format, exponentNegative);
    const std::size_t exponentStart = at;
    constexpr long long kSaturated = 1'000'000'000LL;
    while (at < text.size() && IsDigit(text[at])) {
      if (exponent < kSaturated) {
        exponent = exponent * 10 + (text[at] - '0');
      }
      ++at;
    }
    if (at == exponentStart) {
      return std::nullopt;
    }
    if (exponentNegative) {
      exponent = -exponent;
    }
  }
  at = SkipWhiteSpace(text, at);
  if (at != text.size()) {
    return std::nullopt;
  }

  const auto leading = LeadingExponent(integerDigits, fractionDigits, exponent);
  if (!leading) {
    return 0.0;  // every digit zero, whatever the sign and exponent
  }
  // Far outside the double range the digits need not be converted at all.
  if (*leading > 400) {
    return std::nullopt;
  }
  if (*leading < -400) {
    return 0.0;
  }

  std::string plain = integerDigits;
  if (!fractionDigits.empty()) {
    plain += '.';
    plain += fractionDigits;
  }
  plain += 'e';
  plain += std::to_string(exponent);

  double value = 0.0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (*leading >= 0) {
      return std::nullopt;  // beyond the largest finite double
    }
    return 0.0;  // below the smallest subnormal
  }
  if (error != std::errc() || end != plain.data() + plain.size()) {
    return std::nullopt;
  }
  if (value == 0.0) {
    return 0.0;  // a negative zero reads as a zero
  }
  return negative ? -value : value;
}

// Digits and decimal exponent of |value| rounded to a number of significant digits.
struct RoundedDecimal {
  std::string digits;  // exactly as many as asked for
  int exponent = 0;    // of the first digit
};

RoundedDecimal RoundToDigits(double magnitude, int significantDigits) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, significantDigits - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  RoundedDecimal decimal;
  decimal.digits.push_back(text[0]);
  if (significantDigits > 1) {
    decimal.digits.append(text.substr(2, e - 2));
  }
  decimal.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  return decimal;
}

std::optional<std::string> NonFinite(double value, const NumberFormat& format) {
  if (std::isnan(value)) {
    return format.nanSymbol;
  }
  if (std::isinf(value)) {
    return value > 0 ? format.positiveInfinitySymbol : format.negativeInfinitySymbol;
  }
  return std::nullopt;
}

}  // namespace

bool IsNumberWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimNumberWhiteSpace(std::string_view text) {
  while (!text.empty() && IsNumberWhiteSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsNumberWhiteSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<double> ReadProbability(std::string_view text, const NumberFormat& format) {
  if (const auto value = ReadDecimal(text, format)) {
    return value;
  }
  const std::string_view trimmed = TrimNumberWhiteSpace(text);
  if (trimmed == format.positiveInfinitySymbol) {
    return std::numeric_limits<double>::infinity();
  }
  if (trimmed == format.negativeInfinitySymbol) {
    return -std::numeric_limits<double>::infinity();
  }
  if (trimmed == format.nanSymbol) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return std::nullopt;
}

namespace {

// A count's sign and magnitude, the magnitude held at 2^63 once it passes that, so that a
// count beyond every range stays beyond it.
struct CountDigits {
  bool negative;
  std::uint64_t magnitude;
};

std::optional<CountDigits> ReadCountDigits(std::string_view text, const NumberFormat& format) {
  std::size_t at = SkipWhiteSpace(text, 0);
  bool negative = false;
  at += MatchSign(text, at, format, negative);
  const std::size_t digitsStart = at;
  constexpr std::uint64_t kBeyondRange = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  while (at < text.size() && IsDigit(text[at])) {
    const auto digit = static_cast<std::uint64_t>(text[at] - '0');
    magnitude = magnitude > (kBeyondRange - digit) / 10 ? kBeyondRange : magnitude * 10 + digit;
    ++at;
  }
  if (at == digitsStart || SkipWhiteSpace(text, at) != text.size()) {
    return std::nullopt;
  }
  return CountDigits{negative, magnitude};
}

}  // namespace

std::optional<std::int32_t> ReadCount(std::string_view text, const NumberFormat& format) {
  const auto count = ReadCountDigits(text, format);
  if (!count) {
    return std::nullopt;
  }
  constexpr std::uint64_t kLeast = std::uint64_t{1} << 31;
  if (count->magnitude > (count->negative ? kLeast : kLeast - 1)) {
    return std::nullopt;
  }
  const auto magnitude = static_cast<std::int64_t>(count->magnitude);
  return static_cast<std::int32_t>(count->negative ? -magnitude : magnitude);
}

std::optional<std::int64_t> ReadWideCount(std::string_view text, const NumberFormat& format) {
  const auto count = ReadCountDigits(text, format);
  if (!count) {
    return std::nullopt;
  }
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (count->magnitude > kMost) {
    return count->negative ? std::numeric_limits<std::int64_t>::min()
                           : std::numeric_limits<std::int64_t>::max();
  }
  const auto magnitude = static_cast<std::int64_t>(count->magnitude);
  return count->negative ? -magnitude : magnitude;
}

std::string WriteGeneral(double value, const NumberFormat& format, int significantDigits) {
  if (auto symbol = NonFinite(value, format)) {
    return *symbol;
  }
  if (value == 0.0) {
    return "0";
  }
  RoundedDecimal decimal = RoundToDigits(std::fabs(value), significantDigits);
  std::string digits = decimal.digits;
  digits.erase(digits.find_last_not_of('0') + 1);
  const int e = decimal.exponent;

  std::string text = value < 0 ? format.negativeSign : std::string();
  if (e > -5 && e < significantDigits) {
    if (e >= 0) {
      const auto integerLength = static_cast<std::size_t>(e) + 1;
      if (digits.size() <= integerLength) {
        text += digits;
        text.append(integerLength - digits.size(), '0');
      } else {
        text += digits.substr(0, integerLength);
        text += format.decimalSeparator;
        text += digits.substr(integerLength);
      }
    } else {
      text += '0';
      text += format.decimalSeparator;
      text.append(static_cast<std::size_t>(-e - 1), '0');
      text += digits;
    }
    return text;
  }
  text += digits[0];
  if (digits.size() > 1) {
    text += format.decimalSeparator;
    text += digits.substr(1);
  }
  text += 'E';
  text += e < 0 ? format.negativeSign : format.positiveSign;
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) {
    text += '0';
  }
  text += std::to_string(magnitude);
  return text;
}

std::string WriteFixed(double value, const NumberFormat& format) {
  constexpr int kDecimals = 7;
  if (auto symbol = NonFinite(value, format)) {
    return *symbol;
  }
  // scaled holds |value| * 10^7 rounded half away from zero, as decimal digits.
  std::string scaled = "0";
  if (value != 0.0) {
    const RoundedDecimal decimal = RoundToDigits(std::fabs(value), 15);
    const int keep = decimal.exponent + kDecimals + 1;
    if (keep > 0) {
      const auto kept = static_cast<std::size_t>(keep);
      scaled = decimal.digits.substr(0, kept);
      scaled.append(kept - scaled.size(), '0');
      if (kept < decimal.digits.size() && decimal.digits[kept] >= '5') {
        std::size_t i = scaled.size();
        while (i > 0 && scaled[i - 1] == '9') {
          scaled[--i] = '0';
        }
        if (i == 0) {
          scaled.insert(scaled.begin(), '1');
        } else {
          ++scaled[i - 1];
        }
      }
    } else if (keep == 0 && decimal.digits[0] >= '5') {
      scaled.assign(1, '1');
    }
    scaled.erase(0, std::min(scaled.find_first_not_of('0'), scaled.size() - 1));
  }
  const bool zero = scaled == "0";
  if (scaled.size() <= kDecimals) {
    scaled.insert(0, kDecimals + 1 - scaled.size(), '0');
  }
  const std::size_t integerLength = scaled.size() - kDecimals;
  std::string text = value < 0 && !zero ? format.negativeSign : std::string();
  text += scaled.substr(0, integerLength);
  text += format.decimalSeparator;
  text += scaled.substr(integerLength);
  return text;
}

std::string WriteInteger(std::int64_t value, const NumberFormat& format) {
  // The magnitude as unsigned, which holds that of the least value too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text = value < 0 ? format.negativeSign : std::string();
  text += std::to_string(magnitude);
  return text;
}

}  // namespace Pellmora
