// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/fd_io.hpp"

#include "console/console_app.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace Pellmora {
namespace {

// Waits until the descriptor is ready for `events`. A descriptor that the caller of the
// program left non-blocking says "try again" instead of waiting; that is no failure.
void AwaitReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

std::ptrdiff_t FdSource::Read(char* buffer, std::size_t size, int& error) {
  if (size > SSIZE_MAX) {
    size = SSIZE_MAX;
  }
  while (true) {
    const ssize_t got = read(fd_, buffer, size);
    if (got >= 0) {
      return got;
    }
    if (WouldBlock(errno)) {
      AwaitReady(fd_, POLLIN);
    } else if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

bool FdSource::WouldWait() {
  pollfd entry{fd_, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&entry, 1, 0)) < 0 && errno == EINTR) {
  }
  // A descriptor poll cannot look at is left to the read, which reports it.
  return ready == 0;
}

int FdSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = bytes.size() < SSIZE_MAX ? bytes.size() : SSIZE_MAX;
    const ssize_t written = write(fd_, bytes.data(), size);
    if (written < 0) {
      if (WouldBlock(errno)) {
        AwaitReady(fd_, POLLOUT);
        continue;
      }
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (written == 0) {
      return EIO;  // a write that makes no progress would loop for ever
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int FdSink::Close() {
  // close(2) may fail with EINTR and still have closed the descriptor: never retry it.
  if (close(fd_) != 0 && errno != EINTR) {
    return errno;
  }
  return 0;
}

int RunConsoleOnStandardStreams(std::span<const std::string> args, bool interactive,
                                TextEncoding encoding, const NumberFormat& format) {
  FdSource in(0);
  FdSink out(1);
  FdSink err(2);
  return RunConsole(args, {in, out, err, interactive, std::move(encoding)}, format);
}

}  // namespace Pellmora
