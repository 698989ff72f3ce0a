// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The probability reader on arbitrary text: whatever it returns must be what the
// grammar and strtod in the "C" locale give, bit for bit, and so must its failures.
#include "calculator/number_text.hpp"
#include "fuzz/fuzz_support.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string Describe(const std::optional<double>& value) {
  if (!value) {
    return "failure";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (bits %016llx)", *value,
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(*value)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Pellmora;
  if (size == 0) {
    return 0;
  }
  const NumberFormat& format = Fuzz::PickFormat(data[0]);
  // The view ends where libFuzzer's buffer ends, so any read past it is caught.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto read = ReadProbability(text, format);
  const auto expected = Fuzz::ExpectedProbability(text, format);
  const bool same =
      read.has_value() == expected.has_value() &&
      (!read || (std::isnan(*read) && std::isnan(*expected)) ||
       std::bit_cast<std::uint64_t>(*read) == std::bit_cast<std::uint64_t>(*expected));
  if (!same) {
    Fuzz::Fail("ReadProbability gave " + Describe(read) + ", expected " + Describe(expected),
               std::string_view(reinterpret_cast<const char*>(data), size));
  }
  return 0;
}
