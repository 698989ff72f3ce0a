// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/number_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

namespace Pellmora {
namespace {

// Converts numbers to and from text by hand, using the symbols of a NumberFormat and no C or C++
// locale. The readers walk a byte index through the text, adding the lengths that the sign and
// separator matchers return, and succeed only if the whole text is consumed. Decimal input is
// rewritten as plain digits with an exponent for std::from_chars. The general and fixed writers
// both take rounded digits from std::to_chars and then place signs, separators and zeros
// themselves. Nothing is shared between calls.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view text, std::size_t at, std::string_view symbol) {
  // The first byte decides most cases without a call to compare the rest.
  return !symbol.empty() && at < text.size() && text[at] == symbol.front() &&
         text.substr(at).starts_with(symbol);
}

// The direction marks that locales of right-to-left scripts put around their signs:
// left-to-right, right-to-left and Arabic letter mark.
constexpr std::array<std::string_view, 3> kDirectionMarks = {"\u200E", "\u200F", "\u061C"};

// Marks are several bytes long, so each is compared whole and other bytes are copied singly. This
// cannot cut into another character, as no UTF-8 character begins inside another.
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
  // The plain ASCII sign has already been tried by MatchSign as the locale's own, so there is
  // nothing to add.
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
  // "00123" with exponent 2 gives 5 - 2 - 1 + 2 = 4, as 12300 is 1.23e4.
  const auto firstInteger = integerDigits.find_first_not_of('0');
  if (firstInteger != std::string_view::npos) {
    return static_cast<long long>(integerDigits.size() - firstInteger) - 1 + exponent;
  }
  // Fraction "0045" with exponent 0 gives 0 - 2 - 1 = -3, as 0.0045 is 4.5e-3.
  const auto firstFraction = fractionDigits.find_first_not_of('0');
  if (firstFraction != std::string_view::npos) {
    return exponent - static_cast<long long>(firstFraction) - 1;
  }
  return std::nullopt;
}

// 10^0 to 10^(N - 1) in T.
template <class T, std::size_t N>
constexpr std::array<T, N> PowersOfTen() {
  std::array<T, N> powers{};
  T power = 1;
  for (T& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}

// 10^0 to 10^22, each exact as a double.
constexpr auto kExactTens = PowersOfTen<double, 23>();

// The value of digits-with-point where one division or product of two exact doubles gives
// it, which rounds it to nearest as from_chars does: its digits as an integer up to 2^53 and
// a power of ten up to 10^22. nullopt elsewhere.
std::optional<double> ShortDecimal(std::string_view integerDigits, std::string_view fractionDigits,
                                   long long exponent) {
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53U;
  std::uint64_t digits = 0;
  for (const std::string_view part : {integerDigits, fractionDigits}) {
    for (const char c : part) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (digits > kExact) {
        return std::nullopt;
      }
    }
  }
  const long long scale = exponent - static_cast<long long>(fractionDigits.size());
  const auto most = static_cast<long long>(kExactTens.size()) - 1;
  if (scale < -most || scale > most) {
    return std::nullopt;
  }
  const auto value = static_cast<double>(digits);
  return scale < 0 ? value / kExactTens[static_cast<std::size_t>(-scale)]
                   : value * kExactTens[static_cast<std::size_t>(scale)];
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

// The digits of a number with its point and exponent, as from_chars reads them: on the
// stack for a number of any usual length, on the heap for a longer one.
class PlainNumber {
 public:
  void Append(std::string_view piece) {
    if (!spilled_ && piece.size() <= inline_.size() - size_) {
      std::copy(piece.begin(), piece.end(), inline_.begin() + static_cast<std::ptrdiff_t>(size_));
      size_ += piece.size();
      return;
    }
    if (!spilled_) {
      heap_.assign(inline_.data(), size_);
      spilled_ = true;
    }
    heap_ += piece;
  }
  std::string_view View() const {
    return spilled_ ? std::string_view(heap_) : std::string_view(inline_.data(), size_);
  }

 private:
  std::array<char, 64> inline_;
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::string heap_;
};

// The length of the run of digits at `at`.
std::size_t DigitRun(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) {
    ++end;
  }
  return end - at;
}

std::optional<double> ReadDecimal(std::string_view text, const NumberFormat& format) {
  std::size_t at = SkipWhiteSpace(text, 0);
  bool negative = false;
  at += MatchSign(text, at, format, negative);

  // The integer part's digits, without its group separators, come first.
  PlainNumber plain;
  // Where the current group of digits starts, and whether every group so far fits.
  std::size_t groupStart = 0;
  bool grouped = true;
  while (at < text.size()) {
    if (const std::size_t run = DigitRun(text, at); run > 0) {
      plain.Append(text.substr(at, run));
      at += run;
      continue;
    }
    const std::string_view integerDigits = plain.View();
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
  const std::size_t integerLength = plain.View().size();
  if (groupStart > 0 && !(grouped && LastGroupFits(plain.View(), groupStart, format))) {
    return std::nullopt;
  }
  std::string_view fractionDigits;
  if (StartsWith(text, at, format.decimalSeparator)) {
    at += format.decimalSeparator.size();
    fractionDigits = text.substr(at, DigitRun(text, at));
    at += fractionDigits.size();
  }
  if (integerLength == 0 && fractionDigits.empty()) {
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

  const auto leading =
      LeadingExponent(plain.View().substr(0, integerLength), fractionDigits, exponent);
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
  if (const auto value =
          ShortDecimal(plain.View().substr(0, integerLength), fractionDigits, exponent)) {
    return negative ? -*value : *value;
  }

  if (!fractionDigits.empty()) {
    plain.Append(".");
    plain.Append(fractionDigits);
  }
  if (exponent != 0) {
    char written[24] = {'e'};
    const auto result = std::to_chars(written + 1, std::end(written), exponent);
    plain.Append(std::string_view(written, static_cast<std::size_t>(result.ptr - written)));
  }

  const std::string_view number = plain.View();
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (*leading >= 0) {
      return std::nullopt;  // beyond the largest finite double
    }
    return 0.0;  // below the smallest subnormal
  }
  if (error != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  if (value == 0.0) {
    return 0.0;  // a negative zero reads as a zero
  }
  return negative ? -value : value;
}

// Digits and decimal exponent of |value| rounded to a number of significant digits.
struct RoundedDecimal {
  std::array<char, 64> buffer;  // the digits, exactly as many as asked for, at its front
  std::size_t count = 0;
  int exponent = 0;  // of the first digit
  std::string_view Digits() const { return {buffer.data(), count}; }
};

__extension__ using U128 = unsigned __int128;

// 10^0 to 10^21; from 10^20 on beyond 64 bits.
constexpr auto kPowersOfTen = PowersOfTen<U128, 22>();

// "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The last `count` decimal digits of `value` (at most 8), leading zeros included, ending at
// `end`: in 32 bits, two at a time.
void WriteLastDigits(std::uint32_t value, std::size_t count, char* end) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[std::size_t{2} * (value % 100)], 2);
    value /= 100;
  }
  if (count == 1) {
    end[-1] = static_cast<char>('0' + value % 10);
  }
}

// The `count` decimal digits of `value`, which has no more (17 at most): the last eight,
// the eight before them and the first, each written on its own, so that their divisions
// do not wait for each other as one chain of 64-bit divisions does.
void WriteDigits(std::uint64_t value, std::size_t count, char* out) {
  constexpr std::uint64_t kEight = 100'000'000;
  WriteLastDigits(static_cast<std::uint32_t>(value % kEight), std::min<std::size_t>(count, 8),
                  out + count);
  if (count > 8) {
    const std::uint64_t high = value / kEight;
    WriteLastDigits(static_cast<std::uint32_t>(high % kEight), std::min<std::size_t>(count - 8, 8),
                    out + count - 8);
    if (count > 16) {
      out[0] = static_cast<char>('0' + high / kEight);
    }
  }
}

// The rounding of RoundToDigits in integer arithmetic, where it is exact and cheap: the
// magnitude is m 2^-shift (m < 2^53), and its digits at decimal exponent k are
// m 10^s / 2^shift for s = significantDigits - 1 - k, rounded half to even as to_chars
// rounds. From 2^-16 up to 2^49, s stays within 0 to 21 wherever the integer part has no
// more digits than asked for, and m 10^s below 2^123. False outside that range.
bool RoundInIntegers(double magnitude, int significantDigits, RoundedDecimal& decimal) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int binaryExponent = static_cast<int>(bits >> 52U) - 1023;
  if (binaryExponent < -16 || binaryExponent > 48 || significantDigits < 1 ||
      significantDigits > 17) {
    return false;
  }
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52U) - 1)) | (std::uint64_t{1} << 52U);
  const auto shift = static_cast<unsigned>(52 - binaryExponent);
  const auto digits = static_cast<std::size_t>(significantDigits);
  const auto least = static_cast<std::uint64_t>(kPowersOfTen[digits - 1]);
  const auto beyond = static_cast<std::uint64_t>(kPowersOfTen[digits]);
  // floor(binaryExponent log10 2), which k is or exceeds by one; the checks below settle it.
  int k = (binaryExponent * 1233) >> 12;
  for (int tries = 0; tries < 3; ++tries) {
    const int s = significantDigits - 1 - k;
    if (s < 0 || s >= static_cast<int>(kPowersOfTen.size())) {
      return false;
    }
    const U128 scaled = U128{m} * kPowersOfTen[static_cast<std::size_t>(s)];
    auto rounded = static_cast<std::uint64_t>(scaled >> shift);
    if (rounded >= beyond) {
      ++k;
      continue;
    }
    if (rounded < least) {
      --k;
      continue;
    }
    const U128 rest = scaled & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1U) != 0)) {
      ++rounded;
    }
    if (rounded == beyond) {
      rounded = least;
      ++k;
    }
    WriteDigits(rounded, digits, decimal.buffer.data());
    decimal.count = digits;
    decimal.exponent = k;
    return true;
  }
  return false;
}

RoundedDecimal RoundToDigits(double magnitude, int significantDigits) {
  RoundedDecimal decimal;
  if (RoundInIntegers(magnitude, significantDigits, decimal)) {
    return decimal;
  }
  char* const text = decimal.buffer.data();
  // "d.ddde-05", with as many digits after the point as asked for: the exponent is read
  // first, then those digits close up behind the first one.
  const auto result = std::to_chars(text, text + decimal.buffer.size(), magnitude,
                                    std::chars_format::scientific, significantDigits - 1);
  const char* const e = text + (significantDigits > 1 ? significantDigits + 1 : 1);
  int exponent = 0;
  for (const char* at = e + 2; at < result.ptr; ++at) {
    exponent = exponent * 10 + (*at - '0');
  }
  decimal.exponent = e[1] == '-' ? -exponent : exponent;
  decimal.count = 1;
  if (significantDigits > 1) {
    const auto fraction = static_cast<std::size_t>(e - (text + 2));
    std::memmove(text + 1, text + 2, fraction);
    decimal.count += fraction;
  }
  return decimal;
}

// The locale's symbol for NaN or an infinity, appended; false for a finite value.
bool AppendNonFinite(double value, const NumberFormat& format, std::string& out) {
  if (std::isnan(value)) {
    out += format.nanSymbol;
    return true;
  }
  if (std::isinf(value)) {
    out += value > 0 ? format.positiveInfinitySymbol : format.negativeInfinitySymbol;
    return true;
  }
  return false;
}

void AppendUnsigned(std::uint64_t value, std::string& out) {
  char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

}  // namespace

// Fixed ASCII bytes, so the bytes of a multi-byte symbol such as a no-break space never count as
// white space.
bool IsNumberWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into the caller's text, valid only as long as that text; it is empty if all
// was white space.
std::string_view TrimNumberWhiteSpace(std::string_view text) {
  while (!text.empty() && IsNumberWhiteSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsNumberWhiteSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Symbols must match exactly, including case. Infinities and NaN are returned as values, so range
// checking is left to the caller. An overflowing number also reaches these comparisons and ends as
// nullopt.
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

void AppendGeneral(double value, const NumberFormat& format, int significantDigits,
                   std::string& out) {
  if (AppendNonFinite(value, format, out)) {
    return;
  }
  if (value == 0.0) {
    out += '0';
    return;
  }
  const RoundedDecimal decimal = RoundToDigits(std::fabs(value), significantDigits);
  std::string_view digits = decimal.Digits();
  digits.remove_suffix(digits.size() - (digits.find_last_not_of('0') + 1));
  const int e = decimal.exponent;

  if (value < 0) {
    out += format.negativeSign;
  }
  if (e > -5 && e < significantDigits) {
    if (e >= 0) {
      const auto integerLength = static_cast<std::size_t>(e) + 1;
      if (digits.size() <= integerLength) {
        out += digits;
        out.append(integerLength - digits.size(), '0');
      } else {
        out += digits.substr(0, integerLength);
        out += format.decimalSeparator;
        out += digits.substr(integerLength);
      }
    } else {
      out += '0';
      out += format.decimalSeparator;
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += digits;
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += format.decimalSeparator;
    out += digits.substr(1);
  }
  out += 'E';
  out += e < 0 ? format.negativeSign : format.positiveSign;
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) {
    out += '0';
  }
  AppendUnsigned(static_cast<std::uint64_t>(magnitude), out);
}

void AppendFixed(double value, const NumberFormat& format, std::string& out) {
  constexpr std::size_t kDecimals = 7;
  if (AppendNonFinite(value, format, out)) {
    return;
  }
  // |value| * 10^7 rounded half away from zero, as decimal digits, none for zero: at most
  // the 309 digits of the largest double's integer part, the decimals and a carry.
  std::array<char, 320> scaled;
  std::size_t length = 0;
  if (value != 0.0) {
    const RoundedDecimal decimal = RoundToDigits(std::fabs(value), 15);
    const int keep = decimal.exponent + static_cast<int>(kDecimals) + 1;
    const std::string_view digits = decimal.Digits();
    if (keep > 0) {
      length = static_cast<std::size_t>(keep);
      const std::size_t copied = std::min(length, digits.size());
      std::copy_n(digits.begin(), copied, scaled.begin());
      std::fill_n(scaled.begin() + static_cast<std::ptrdiff_t>(copied), length - copied, '0');
      if (length < digits.size() && digits[length] >= '5') {
        std::size_t i = length;
        while (i > 0 && scaled[i - 1] == '9') {
          scaled[--i] = '0';
        }
        if (i == 0) {
          std::memmove(scaled.data() + 1, scaled.data(), length);
          scaled[0] = '1';
          ++length;
        } else {
          ++scaled[i - 1];
        }
      }
    } else if (keep == 0 && digits[0] >= '5') {
      scaled[0] = '1';
      length = 1;
    }
  }
  if (value < 0 && length > 0) {
    out += format.negativeSign;
  }
  if (length <= kDecimals) {
    out += '0';
    out += format.decimalSeparator;
    out.append(kDecimals - length, '0');
    out.append(scaled.data(), length);
    return;
  }
  const std::size_t integerLength = length - kDecimals;
  out.append(scaled.data(), integerLength);
  out += format.decimalSeparator;
  out.append(scaled.data() + integerLength, kDecimals);
}

void AppendInteger(std::int64_t value, const NumberFormat& format, std::string& out) {
  if (value < 0) {
    out += format.negativeSign;
  }
  // The magnitude as unsigned, which holds that of the least value too.
  AppendUnsigned(
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value), out);
}

std::string WriteGeneral(double value, const NumberFormat& format, int significantDigits) {
  std::string text;
  AppendGeneral(value, format, significantDigits, text);
  return text;
}

std::string WriteFixed(double value, const NumberFormat& format) {
  std::string text;
  AppendFixed(value, format, text);
  return text;
}

std::string WriteInteger(std::int64_t value, const NumberFormat& format) {
  std::string text;
  AppendInteger(value, format, text);
  return text;
}

}  // namespace Pellmora
