// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "console/console_io.hpp"

#include <cstddef>
#include <functional>
#include <string>

namespace Pellmora {

// Standard input that arrives as UTF-16 text, as a Windows console gives what is typed,
// handed on as UTF-8 bytes. Ctrl+Z (U+001A) at the start of a line ends the input, as it
// does for the console's own programs; anywhere else it is a character like any other.
class WideTextSource final : public ByteSource {
 public:
  // Up to `size` units into `units`: the count, 0 at the end, or -1 with `error` set.
  using ReadUnits = std::function<std::ptrdiff_t(char16_t* units, std::size_t size, int& error)>;

  explicit WideTextSource(ReadUnits read) : read_(std::move(read)) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size, int& error) override;

 private:
  // Converts the units read into pending_; false at the end of the input or on an error.
  bool Refill(int& error);

  ReadUnits read_;
  std::string pending_;
  std::size_t at_ = 0;
  // A high surrogate whose low half comes with the next read.
  char16_t high_ = 0;
  bool lineStart_ = true;
  bool ended_ = false;
};

}  // namespace Pellmora
