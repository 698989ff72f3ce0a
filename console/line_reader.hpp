// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "console/console_io.hpp"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace Pellmora {

// Lines of a ByteSource in a fixed amount of memory: a line longer than the limit is read to
// its end and dropped, never held. Lines are handed out as views into the reader's own
// buffer, so that a line costs no copy and no allocation.
class LineReader {
 public:
  enum class Result { Line, TooLong, End, Error };

  // `beforeWait` runs before a read that would wait for more input, so that what is pending
  // can go out to whoever is waiting for it.
  LineReader(ByteSource& source, std::size_t limit, std::function<void()> beforeWait = {});

  // The next line without its line feed (a last line may lack one), valid until the next
  // call. TooLong: the line had more than `limit` bytes and was skipped. Error: see
  // error(); the reader stops there.
  Result Next(std::string_view& line);
  int error() const { return error_; }

 private:
  bool Fill();

  ByteSource& source_;
  std::size_t limit_;
  std::function<void()> beforeWait_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
};

}  // namespace Pellmora
