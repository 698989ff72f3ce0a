// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Pellmora {

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool IsNumberWhiteSpace(char c);
std::string_view TrimNumberWhiteSpace(std::string_view text);

// A decimal number with optional sign, group separators in the integer part and an
// exponent, or one of the locale's symbols for NaN and the infinities. Fails on
// anything else and on a finite number beyond the double range. Group separators stand
// only between groups of the locale's sizes, after a first group that does not start
// with 0 (1,234,567 but not 0,5 or 12,34). Where the locale's sign is the Unicode minus or
// an ASCII sign between direction marks, the plain ASCII sign is read as well, and the
// Unicode minus is a minus in every locale, before the number and in its exponent (the
// count reader too).
std::optional<double> ReadProbability(std::string_view text, const NumberFormat& format);

// Optional sign and decimal digits only, within the 32-bit signed range.
std::optional<std::int32_t> ReadCount(std::string_view text, const NumberFormat& format);

// The same text for the console's counts, which reach 2^53 - 1: any value of the 64-bit
// signed range, and a count beyond it as the end of that range on its side (beyond every
// count the console takes), so that it is rejected for its size rather than as no count.
std::optional<std::int64_t> ReadWideCount(std::string_view text, const NumberFormat& format);

// 1 to 17 significant digits (15 unless told), trailing zeros dropped; scientific notation
// outside 1e-5 .. 10^significantDigits (1e15 for 15). 17 digits read back as the same double.
std::string WriteGeneral(double value, const NumberFormat& format, int significantDigits = 15);

// Seven decimals, from the value rounded to 15 significant digits, half away from zero.
std::string WriteFixed(double value, const NumberFormat& format);

std::string WriteInteger(std::int64_t value, const NumberFormat& format);

// The same texts appended to `out`: a caller that keeps `out` from one report to the next
// writes its numbers without an allocation of their own.
void AppendGeneral(double value, const NumberFormat& format, int significantDigits,
                   std::string& out);
void AppendFixed(double value, const NumberFormat& format, std::string& out);
void AppendInteger(std::int64_t value, const NumberFormat& format, std::string& out);

}  // namespace Pellmora
