// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "console/console_io.hpp"

#include <cstddef>
#include <vector>

namespace Pellmora {

// A file or pipe read as Windows programs read text: a Ctrl+Z (0x1A) that is the very last
// byte of the input ends it and is no part of it, as old tools end a text file with one.
// Anywhere else, even followed only by a line break or by another Ctrl+Z, it is a byte like
// any other, so that no request after it is silently dropped.
class FinalCtrlZSource final : public ByteSource {
 public:
  explicit FinalCtrlZSource(ByteSource& source);
  std::ptrdiff_t Read(char* buffer, std::size_t size, int& error) override;
  bool WouldWait() override;

 private:
  // What can be handed out now: all that is read, but a Ctrl+Z at its end until a later
  // read shows whether more follows.
  std::size_t Ready() const;

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace Pellmora
