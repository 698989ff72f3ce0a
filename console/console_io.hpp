// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Pellmora {

// The bytes of standard input. Errors are errno values, so that the message can give the
// system's own text for them.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`: the count read, 0 at the end of the input, or -1 with
  // `error` set.
  virtual std::ptrdiff_t Read(char* buffer, std::size_t size, int& error) = 0;
  // True when a read now would wait for more input (a pipe or terminal with nothing
  // ready); a file never waits.
  virtual bool WouldWait() { return false; }
};

// Standard output or standard error.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // All of `bytes`, or the errno value of the write that failed; 0 when done.
  virtual int Write(std::string_view bytes) = 0;
  // Releases the stream at the end of the run, where a delayed write error shows (a full
  // disk over NFS): 0 or an errno value.
  virtual int Close() = 0;
};

// Between the locale's character set, in which the arguments and lines arrive and the output
// leaves, and the UTF-8 that the number text works in. An empty function passes the bytes
// through unchanged, which is right for a UTF-8 locale.
struct TextEncoding {
  std::function<std::string(std::string_view)> toUtf8;
  std::function<std::string(std::string_view)> fromUtf8;
};

}  // namespace Pellmora
