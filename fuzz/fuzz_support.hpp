// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_text.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Pellmora::Fuzz {

// The formats every target runs under; the first input byte picks one. None of them
// has a symbol that is a prefix of another or starts with a digit, white space or
// the exponent letter, so the number grammar stays unambiguous under each.
const NumberFormat& PickFormat(std::uint8_t selector);
std::size_t FormatCount();

// What the probability reader must return: the number grammar, as an automaton over the
// text's symbols, with strtod_l in the "C" locale for the value; failing the grammar, the
// locale's symbols for the infinities and NaN.
std::optional<double> ExpectedProbability(std::string_view text, const NumberFormat& format);

// What the count reader must return: its grammar as an automaton, the value by plain digit
// arithmetic.
std::optional<std::int32_t> ExpectedCount(std::string_view text, const NumberFormat& format);
// What the console's wide count reader must return: the 64-bit value, or beyond that range
// the end of it on the count's side.
std::optional<std::int64_t> ExpectedWideCount(std::string_view text, const NumberFormat& format);

// strtod_l in the "C" locale; nullopt on overflow to infinity.
std::optional<double> CLocaleStrtod(const std::string& text);

// Printable form of arbitrary bytes for failure reports.
std::string Escape(std::string_view bytes);

// Reports a broken property with the input and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what, std::string_view input);

}  // namespace Pellmora::Fuzz
