// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/final_ctrl_z.hpp"

#include <algorithm>

namespace Pellmora {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kChunk = 65'536;

}  // namespace

FinalCtrlZSource::FinalCtrlZSource(ByteSource& source) : source_(source), buffer_(kChunk) {}

std::size_t FinalCtrlZSource::Ready() const {
  const std::size_t read = end_ - begin_;
  return read > 0 && !ended_ && buffer_[end_ - 1] == kCtrlZ ? read - 1 : read;
}

bool FinalCtrlZSource::WouldWait() { return Ready() == 0 && !ended_ && source_.WouldWait(); }

std::ptrdiff_t FinalCtrlZSource::Read(char* buffer, std::size_t size, int& error) {
  while (Ready() == 0 && !ended_) {
    // At most the held Ctrl+Z is left: it moves to the front, and the rest fills up.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
    const std::ptrdiff_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_, error);
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      ended_ = true;
      // The held Ctrl+Z was the last byte.
      end_ = begin_;
    }
    end_ += static_cast<std::size_t>(got);
  }
  const std::size_t count = std::min(size, Ready());
  std::copy_n(buffer_.data() + begin_, count, buffer);
  begin_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace Pellmora
