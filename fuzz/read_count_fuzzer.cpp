// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The count readers, the window's and the console's wide one, on arbitrary text against plain
// digit arithmetic.
#include "calculator/number_text.hpp"
#include "fuzz/fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// One template serves both the 32-bit and the 64-bit results, and an empty optional is printed as
// "failure".
template <typename Count>
std::string Describe(const std::optional<Count>& value) {
  return value ? std::to_string(*value) : std::string("failure");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Pellmora;
  if (size == 0) {
    return 0;
  }
  const NumberFormat& format = Fuzz::PickFormat(data[0]);
  // The format byte is not part of the text, so a one-byte input tests the empty text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto read = ReadCount(text, format);
  const auto expected = Fuzz::ExpectedCount(text, format);
  // Optionals are equal when both are empty or both hold the same value, so success and failure
  // are compared along with the number.
  if (read != expected) {
    Fuzz::Fail("ReadCount gave " + Describe(read) + ", expected " + Describe(expected), input);
  }
  const auto wide = ReadWideCount(text, format);
  const auto expectedWide = Fuzz::ExpectedWideCount(text, format);
  // The same text can differ between the readers: for 3000000000 the narrow one must fail, the
  // wide one must return the value.
  if (wide != expectedWide) {
    Fuzz::Fail("ReadWideCount gave " + Describe(wide) + ", expected " + Describe(expectedWide),
               input);
  }
  return 0;
}
