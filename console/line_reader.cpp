// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/line_reader.hpp"

#include <cstring>

namespace Pellmora {
namespace {

constexpr std::size_t kChunk = 65'536;

}  // namespace

// Room for a whole line of the limit and a chunk after it, so that every read can ask for
// a full chunk.
LineReader::LineReader(ByteSource& source, std::size_t limit, std::function<void()> beforeWait)
    : source_(source), limit_(limit), beforeWait_(std::move(beforeWait)), buffer_(limit + kChunk) {}

// Appends what the source gives after end_; false at the end of the input or on an error.
bool LineReader::Fill() {
  if (atEnd_ || error_ != 0) {
    return false;
  }
  if (beforeWait_ && source_.WouldWait()) {
    beforeWait_();
  }
  const std::ptrdiff_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_, error_);
  if (got < 0) {
    return false;
  }
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

LineReader::Result LineReader::Next(std::string_view& line) {
  bool tooLong = false;
  std::size_t scanned = begin_;
  while (true) {
    const char* data = buffer_.data();
    if (const auto* feed =
            static_cast<const char*>(std::memchr(data + scanned, '\n', end_ - scanned))) {
      const auto at = static_cast<std::size_t>(feed - data);
      line = std::string_view(data + begin_, at - begin_);
      begin_ = at + 1;
      return tooLong || line.size() > limit_ ? Result::TooLong : Result::Line;
    }
    if (end_ - begin_ > limit_) {
      tooLong = true;
      begin_ = end_;
    }
    // The start of the line moves to the front, to leave a chunk's room after it.
    std::memmove(buffer_.data(), data + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    scanned = end_;
    if (!Fill()) {
      if (error_ != 0) {
        return Result::Error;
      }
      if (end_ == 0 && !tooLong) {
        return Result::End;
      }
      line = std::string_view(buffer_.data(), end_);
      begin_ = end_;
      return tooLong ? Result::TooLong : Result::Line;
    }
  }
}

}  // namespace Pellmora
