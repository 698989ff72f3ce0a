// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"
#include "console/console_io.hpp"

#include <span>
#include <string>

namespace Pellmora {

// Standard input on a file descriptor, read with read(2) so that its errors are errno's.
// A non-blocking descriptor is waited on with poll(2).
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size, int& error) override;
  bool WouldWait() override;

 private:
  int fd_;
};

// Standard output or error on a file descriptor, written with write(2): no library buffer
// stands between a failed write and its errno.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  int Write(std::string_view bytes) override;
  int Close() override;

 private:
  int fd_;
};

// pellmora-calc on descriptors 0, 1 and 2, with the arguments after the program name.
int RunConsoleOnStandardStreams(std::span<const std::string> args, bool interactive,
                                TextEncoding encoding, const NumberFormat& format);

}  // namespace Pellmora
