// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "fuzz/fuzz_support.hpp"

#include "tests/support/number_formats.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <locale.h>
#include <stdlib.h>

namespace Pellmora::Fuzz {
namespace {

bool IsSpace(char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool Unambiguous(const NumberFormat& format) {
  const std::array<std::string_view, 4> symbols = {format.decimalSeparator, format.groupSeparator,
                                                   format.positiveSign, format.negativeSign};
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const char first = symbols[i].empty() ? '\0' : symbols[i].front();
    if (symbols[i].empty() || IsAsciiDigit(first) || IsSpace(first) || first == 'e' ||
        first == 'E') {
      return false;
    }
    for (std::size_t j = 0; j < symbols.size(); ++j) {
      // The two signs may share a prefix as long as neither is a prefix of the other.
      if (i != j && symbols[j].starts_with(symbols[i])) {
        return false;
      }
    }
  }
  return true;
}

const std::array<NumberFormat, 4>& Formats() {
  static const std::array<NumberFormat, 4> formats = [] {
    std::array<NumberFormat, 4> all = {TestSupport::English(), TestSupport::German(),
                                       TestSupport::MultiByte(), TestSupport::Arabic()};
    for (const auto& format : all) {
      if (!Unambiguous(format)) {
        std::fprintf(stderr, "ambiguous fuzz number format\n");
        std::abort();
      }
    }
    return all;
  }();
  return formats;
}

bool PlainStandsFor(std::string sign, std::string_view plain) {
  if (sign == plain) {
    return false;
  }
  for (const char* mark : {"\u200E", "\u200F", "\u061C"}) {
    for (std::size_t at; (at = sign.find(mark)) != std::string::npos;) {
      sign.erase(at, std::string_view(mark).size());
    }
  }
  return sign == plain || (plain == "-" && sign == "\u2212");
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool Take(std::string_view symbol) {
    if (symbol.empty() || !rest_.starts_with(symbol)) {
      return false;
    }
    rest_.remove_prefix(symbol.size());
    return true;
  }
  bool TakeDigit(std::string& digits) {
    if (rest_.empty() || !IsAsciiDigit(rest_.front())) {
      return false;
    }
    digits.push_back(rest_.front());
    rest_.remove_prefix(1);
    return true;
  }
  bool TakeExponentLetter() { return Take("e") || Take("E"); }
  // The separator, when a digit follows it.
  bool TakeBeforeDigit(std::string_view symbol) {
    if (symbol.empty() || !rest_.starts_with(symbol) || rest_.size() == symbol.size() ||
        !IsAsciiDigit(rest_[symbol.size()])) {
      return false;
    }
    rest_.remove_prefix(symbol.size());
    return true;
  }
  void SkipSpace() {
    while (!rest_.empty() && IsSpace(rest_.front())) {
      rest_.remove_prefix(1);
    }
  }
  // Returns "-" for the negative sign, "" for the positive sign or none. The ASCII signs
  // stand in for the Unicode minus and for ASCII signs between direction marks, and the
  // Unicode minus is a minus everywhere.
  std::string TakeSign(const NumberFormat& format) {
    if (Take(format.negativeSign)) {
      return "-";
    }
    if (Take(format.positiveSign)) {
      return "";
    }
    if (PlainStandsFor(format.negativeSign, "-") && Take("-")) {
      return "-";
    }
    if (PlainStandsFor(format.positiveSign, "+") && Take("+")) {
      return "";
    }
    if (Take("\u2212")) {
      return "-";
    }
    return "";
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::string_view Trim(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsSpace).base();
  return first < last ? std::string_view(first, last) : std::string_view();
}

}  // namespace

const NumberFormat& PickFormat(std::uint8_t selector) {
  return Formats()[selector % Formats().size()];
}

std::size_t FormatCount() { return Formats().size(); }

std::optional<std::string> NormaliseDecimal(std::string_view text, const NumberFormat& format) {
  Cursor cursor(text);
  cursor.SkipSpace();
  const std::string sign = cursor.TakeSign(format);
  // The integer digits, and the length of each group where separators split them.
  std::string integer;
  std::vector<std::size_t> groups;
  std::size_t groupStart = 0;
  for (;;) {
    if (cursor.TakeDigit(integer)) {
      continue;
    }
    if (!integer.empty() && cursor.TakeBeforeDigit(format.groupSeparator)) {
      groups.push_back(integer.size() - groupStart);
      groupStart = integer.size();
      continue;
    }
    break;
  }
  if (!groups.empty()) {
    groups.push_back(integer.size() - groupStart);
    const auto primary = static_cast<std::size_t>(format.primaryGroupSize);
    const auto secondary = static_cast<std::size_t>(format.secondaryGroupSize);
    if (integer.front() == '0' || primary == 0 || groups.back() != primary ||
        (secondary != 0 && groups.front() > secondary) || (secondary == 0 && groups.size() > 2)) {
      return std::nullopt;
    }
    for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
      if (groups[i] != secondary) {
        return std::nullopt;
      }
    }
  }
  std::string fraction;
  if (cursor.Take(format.decimalSeparator)) {
    while (cursor.TakeDigit(fraction)) {
    }
  }
  if (integer.empty() && fraction.empty()) {
    return std::nullopt;
  }
  std::string exponent;
  if (cursor.TakeExponentLetter()) {
    exponent = "e" + cursor.TakeSign(format);
    if (!cursor.TakeDigit(exponent)) {
      return std::nullopt;
    }
    while (cursor.TakeDigit(exponent)) {
    }
  }
  cursor.SkipSpace();
  if (!cursor.AtEnd()) {
    return std::nullopt;
  }
  std::string plain = sign + (integer.empty() ? "0" : integer);
  if (!fraction.empty()) {
    plain += "." + fraction;
  }
  return plain + exponent;
}

std::optional<double> CLocaleStrtod(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  errno = 0;
  const double value = strtod_l(text.c_str(), &end, cLocale);
  if (end != text.c_str() + text.size()) {
    Fail("strtod_l did not take the whole normalised text", text);
  }
  if (errno == ERANGE && std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ExpectedProbability(std::string_view text, const NumberFormat& format) {
  if (const auto plain = NormaliseDecimal(text, format)) {
    const auto value = CLocaleStrtod(*plain);
    if (value && *value == 0.0) {
      return 0.0;
    }
    return value;
  }
  const std::string_view trimmed = Trim(text);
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

// The sign and the digits without leading zeros of a well-formed count.
std::optional<std::pair<bool, std::string>> CountDigits(std::string_view text,
                                                        const NumberFormat& format) {
  Cursor cursor(text);
  cursor.SkipSpace();
  const bool negative = cursor.TakeSign(format) == "-";
  std::string digits;
  if (!cursor.TakeDigit(digits)) {
    return std::nullopt;
  }
  while (cursor.TakeDigit(digits)) {
  }
  cursor.SkipSpace();
  if (!cursor.AtEnd()) {
    return std::nullopt;
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return std::pair{negative, digits};
}

}  // namespace

std::optional<std::int32_t> ExpectedCount(std::string_view text, const NumberFormat& format) {
  const auto count = CountDigits(text, format);
  if (!count || count->second.size() > 10) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char digit : count->second) {
    value = value * 10 + (digit - '0');
  }
  if (count->first) {
    value = -value;
  }
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> ExpectedWideCount(std::string_view text, const NumberFormat& format) {
  const auto count = CountDigits(text, format);
  if (!count) {
    return std::nullopt;
  }
  const auto& [negative, digits] = *count;
  // Digit strings of one length compare as their values.
  const std::string most = negative ? "9223372036854775808" : "9223372036854775807";
  if (digits.size() > most.size() || (digits.size() == most.size() && digits >= most)) {
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  std::int64_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
  }
  return negative ? -value : value;
}

std::string Escape(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      text.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

void Fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "\n*** %s\n*** input: \"%s\"\n", what.c_str(), Escape(input).c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace Pellmora::Fuzz
