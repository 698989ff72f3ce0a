#include "console/line_reader.hpp"

#include <algorithm>

namespace Pellmora {
namespace {

constexpr std::size_t kChunk = 65'536;

}  // namespace

LineReader::LineReader(ByteSource& source, std::size_t limit)
    : source_(source), limit_(limit), buffer_(kChunk) {}

bool LineReader::Fill() {
  begin_ = 0;
  end_ = 0;
  if (atEnd_ || error_ != 0) {
    return false;
  }
  const std::ptrdiff_t got = source_.Read(buffer_.data(), buffer_.size(), error_);
  if (got < 0) {
    return false;
  }
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ = static_cast<std::size_t>(got);
  return true;
}

LineReader::Result LineReader::Next(std::string& line) {
  line.clear();
  bool tooLong = false;
  bool started = false;
  while (true) {
    if (begin_ == end_ && !Fill()) {
      if (error_ != 0) {
        return Result::Error;
      }
      if (!started) {
        return Result::End;
      }
      return tooLong ? Result::TooLong : Result::Line;
    }
    started = true;
    const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(begin_);
    const auto last = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
    const auto feed = std::find(first, last, '\n');
    const auto length = static_cast<std::size_t>(feed - first);
    if (!tooLong) {
      if (line.size() + length > limit_) {
        tooLong = true;
        std::string().swap(line);
      } else {
        line.append(first, feed);
      }
    }
    begin_ += length;
    if (feed != last) {
      ++begin_;
      return tooLong ? Result::TooLong : Result::Line;
    }
  }
}

}  // namespace Pellmora
