// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The three writers on any double and any 32-bit integer. The general form must read
// back as the value rounded to 15 significant digits and have the documented shape;
// the fixed form must match seven-decimal rounding done in integer arithmetic.
//
// Input: format byte, 4 bytes of the integer, a mode byte, then either the 8 bytes of
// the double (mode even) or a decimal exponent (2 bytes), a step count in units in the
// last place (1 byte) and mantissa digits (mode odd), which reaches ties and round
// decimals far more often than random bits do.
#include "calculator/number_text.hpp"
#include "fuzz/fuzz_support.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

using Pellmora::NumberFormat;
using Pellmora::Fuzz::Fail;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Take() {
    T value{};
    const std::size_t n = std::min(sizeof value, size_);
    std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }
  bool Empty() const { return size_ == 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

double DecimalValue(Bytes& bytes, bool negative) {
  const int exponent = bytes.Take<std::uint16_t>() % 700 - 350;
  const int steps = bytes.Take<std::uint8_t>() % 9 - 4;
  std::string text = negative ? "-" : "";
  for (int i = 0; i < 20 && !bytes.Empty(); ++i) {
    text.push_back(static_cast<char>('0' + bytes.Take<std::uint8_t>() % 10));
  }
  if (text.empty() || text == "-") {
    text += "1";
  }
  text += "e" + std::to_string(exponent);
  double value = Pellmora::Fuzz::CLocaleStrtod(text).value_or(negative ? -HUGE_VAL : HUGE_VAL);
  for (int i = 0; i < std::abs(steps); ++i) {
    value = std::nextafter(value, steps < 0 ? -HUGE_VAL : HUGE_VAL);
  }
  return value;
}

// |value| rounded to 15 significant digits by printf: the digits and the exponent.
struct Rounded {
  std::string digits;  // 15 digits
  int exponent = 0;
};

Rounded RoundTo15(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
  Rounded rounded;
  rounded.digits.push_back(text[0]);
  rounded.digits.append(text + 2, 14);
  rounded.exponent = std::atoi(text + 17);
  return rounded;
}

std::string Report(const char* writer, double value, const std::string& text) {
  char head[96];
  std::snprintf(head, sizeof head, "%s(%.17g) = \"", writer, value);
  return head + Pellmora::Fuzz::Escape(text) + "\"";
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Checks the shape and digits of the general form, then reads it back.
void CheckGeneral(double value, const NumberFormat& format, std::string_view input) {
  const std::string text = Pellmora::WriteGeneral(value, format);
  const auto fail = [&](const char* what) {
    Fail(std::string(what) + ": " + Report("WriteGeneral", value, text), input);
  };
  if (value == 0.0) {
    if (text != "0") {
      fail("zero is not written as 0");
    }
    return;
  }
  const Rounded rounded = RoundTo15(value);
  std::string_view body = text;
  if (value < 0) {
    if (!body.starts_with(format.negativeSign)) {
      fail("negative value without the negative sign");
    }
    body.remove_prefix(format.negativeSign.size());
  }
  std::string significant;  // the digits as written, leading zeros of a fraction dropped
  int exponent = 0;
  const std::size_t e = body.find('E');
  if (e == std::string_view::npos) {
    if (rounded.exponent <= -5 || rounded.exponent >= 15) {
      fail("plain notation outside the plain range");
    }
    std::string_view integer = body.substr(0, body.find(format.decimalSeparator));
    std::string_view fraction;
    if (integer.size() < body.size()) {
      fraction = body.substr(integer.size() + format.decimalSeparator.size());
      if (!IsDigits(fraction) || fraction.back() == '0') {
        fail("fraction empty, not digits or with a trailing zero");
      }
    }
    if (!IsDigits(integer) || (integer.size() > 1 && integer.front() == '0')) {
      fail("integer part not digits or with a leading zero");
    }
    if (integer != "0") {
      exponent = static_cast<int>(integer.size()) - 1;
      significant = std::string(integer) + std::string(fraction);
    } else {
      if (fraction.empty()) {
        fail("a nonzero value written as 0");
      }
      const std::size_t first = fraction.find_first_not_of('0');
      exponent = -static_cast<int>(first) - 1;
      significant = std::string(fraction.substr(first));
    }
    // An integer part may end in zeros that are not significant.
    significant.erase(significant.find_last_not_of('0') + 1);
  } else {
    if (rounded.exponent > -5 && rounded.exponent < 15) {
      fail("scientific notation inside the plain range");
    }
    const std::string_view mantissa = body.substr(0, e);
    std::string_view power = body.substr(e + 1);
    if (mantissa.empty() || mantissa.front() < '1' || mantissa.front() > '9') {
      fail("mantissa does not start with a nonzero digit");
    }
    significant = mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
      if (!mantissa.substr(1).starts_with(format.decimalSeparator)) {
        fail("mantissa digit not followed by the decimal separator");
      }
      const std::string_view fraction = mantissa.substr(1 + format.decimalSeparator.size());
      if (!IsDigits(fraction) || fraction.back() == '0') {
        fail("mantissa fraction empty, not digits or with a trailing zero");
      }
      significant += fraction;
    }
    bool negativePower = false;
    if (power.starts_with(format.negativeSign)) {
      negativePower = true;
      power.remove_prefix(format.negativeSign.size());
    } else if (power.starts_with(format.positiveSign)) {
      power.remove_prefix(format.positiveSign.size());
    } else {
      fail("exponent without its sign");
    }
    if (!IsDigits(power) || power.size() < 2 || (power.size() > 2 && power.front() == '0')) {
      fail("exponent not written with at least two digits and no extra zeros");
    }
    exponent = std::atoi(std::string(power).c_str()) * (negativePower ? -1 : 1);
  }
  std::string expectedDigits = rounded.digits;
  expectedDigits.erase(expectedDigits.find_last_not_of('0') + 1);
  if (significant != expectedDigits || exponent != rounded.exponent) {
    fail(("digits or exponent differ from printf's " + rounded.digits + "e" +
          std::to_string(rounded.exponent))
             .c_str());
  }

  // Read back. Near the top of the range the rounded value itself is beyond the
  // largest double, and the reader rejects it like any other such number.
  char plain[64];
  std::snprintf(plain, sizeof plain, "%.14e", value);
  const auto expected = Pellmora::Fuzz::CLocaleStrtod(plain);
  const auto back = Pellmora::ReadProbability(text, format);
  if (back.has_value() != expected.has_value() || (back && *back != *expected)) {
    fail("does not read back as the value rounded to 15 digits");
  }
}

void CheckFixed(double value, const NumberFormat& format, std::string_view input) {
  const std::string text = Pellmora::WriteFixed(value, format);
  // |value| * 10^7, rounded half away from zero after the rounding to 15 digits.
  std::string scaled = "0";
  if (value != 0.0) {
    const Rounded rounded = RoundTo15(value);
    const int shift = rounded.exponent - 14 + 7;  // value * 10^7 = digits * 10^shift
    if (shift >= 0) {
      scaled = rounded.digits + std::string(static_cast<std::size_t>(shift), '0');
    } else if (-shift <= 16) {
      const long long digits = std::stoll(rounded.digits);
      long long unit = 1;
      for (int i = 0; i < -shift; ++i) {
        unit *= 10;
      }
      const long long quotient = digits / unit + (2 * (digits % unit) >= unit ? 1 : 0);
      scaled = std::to_string(quotient);
    }  // a shift below -16 leaves less than half a unit: zero
  }
  const bool zero = scaled == "0";
  if (scaled.size() < 8) {
    scaled.insert(0, 8 - scaled.size(), '0');
  }
  const std::string expected = (value < 0 && !zero ? format.negativeSign : std::string()) +
                               scaled.substr(0, scaled.size() - 7) + format.decimalSeparator +
                               scaled.substr(scaled.size() - 7);
  if (text != expected) {
    Fail(Report("WriteFixed", value, text) + ", expected \"" + Pellmora::Fuzz::Escape(expected) +
             "\"",
         input);
  }
}

void CheckNonFinite(double value, const NumberFormat& format, std::string_view input) {
  const std::string& symbol = std::isnan(value) ? format.nanSymbol
                              : value > 0       ? format.positiveInfinitySymbol
                                                : format.negativeInfinitySymbol;
  const std::string general = Pellmora::WriteGeneral(value, format);
  const std::string fixed = Pellmora::WriteFixed(value, format);
  if (general != symbol || fixed != symbol) {
    Fail(Report("WriteGeneral", value, general) + ", " + Report("WriteFixed", value, fixed), input);
  }
  const auto back = Pellmora::ReadProbability(symbol, format);
  if (!back || (std::isnan(value) ? !std::isnan(*back) : *back != value)) {
    Fail("the symbol " + Pellmora::Fuzz::Escape(symbol) + " does not read back", input);
  }
}

void CheckInteger(std::int32_t value, const NumberFormat& format, std::string_view input) {
  const std::string text = Pellmora::WriteInteger(value, format);
  const long long magnitude = std::llabs(static_cast<long long>(value));
  const std::string expected =
      (value < 0 ? format.negativeSign : std::string()) + std::to_string(magnitude);
  const auto back = Pellmora::ReadCount(text, format);
  if (text != expected || back != value) {
    Fail("WriteInteger(" + std::to_string(value) + ") = \"" + Pellmora::Fuzz::Escape(text) + "\"",
         input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Bytes bytes(data, size);
  const NumberFormat& format = Pellmora::Fuzz::PickFormat(bytes.Take<std::uint8_t>());
  CheckInteger(bytes.Take<std::int32_t>(), format, input);

  const auto mode = bytes.Take<std::uint8_t>();
  const double value = mode % 2 == 0 ? bytes.Take<double>() : DecimalValue(bytes, (mode & 2) != 0);
  if (!std::isfinite(value)) {
    CheckNonFinite(value, format, input);
    return 0;
  }
  CheckGeneral(value, format, input);
  CheckFixed(value, format, input);
  return 0;
}
