// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/utf16.hpp"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace Pellmora {

namespace {

// Converts between UTF-8 and UTF-16 by calling Windows twice: with no buffer to get the length,
// then to fill a string of that size. The calls take int lengths, so text above INT_MAX throws
// std::length_error first.
int CheckedLength(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("text too long for the system's conversion");
  }
  return static_cast<int>(size);
}

}  // namespace

std::wstring ToUtf16(std::string_view text) {
  // Both system calls fail on a length of 0, so empty text returns early.
  if (text.empty()) {
    return {};
  }
  const int length = CheckedLength(text.size());
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
  return wide;
}

std::string ToUtf8(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = CheckedLength(text.size());
  // With an explicit length no terminating null is counted: one unit U+2212 gives 3.
  const int narrowLength =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrowLength, nullptr,
                      nullptr);
  return narrow;
}

}  // namespace Pellmora
