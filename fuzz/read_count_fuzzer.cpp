// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The count reader on arbitrary text against plain digit arithmetic.
#include "calculator/number_text.hpp"
#include "fuzz/fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Feeds one text to ReadCount and to ExpectedCount under the format chosen by the first byte, and
// fails with both results, made printable by Describe, when they differ.
std::string Describe(const std::optional<std::int32_t>& value) {
  return value ? std::to_string(*value) : std::string("failure");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Pellmora;
  if (size == 0) {
    return 0;
  }
  const NumberFormat& format = Fuzz::PickFormat(data[0]);
  // An input of one byte tests the empty text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto read = ReadCount(text, format);
  const auto expected = Fuzz::ExpectedCount(text, format);
  // Two optionals are equal when both are empty or hold the same number, so accepting what should
  // be refused fails just as a wrong value does.
  if (read != expected) {
    Fuzz::Fail("ReadCount gave " + Describe(read) + ", expected " + Describe(expected),
               std::string_view(reinterpret_cast<const char*>(data), size));
  }
  return 0;
}
