#include "console/fd_io.hpp"

#include "console/console_app.hpp"

#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace Pellmora {
namespace {

#ifdef _WIN32
// The C runtime's descriptor calls take and return int counts.
using IoSize = unsigned int;
constexpr std::size_t kMaxTransfer = INT_MAX;
int CloseFd(int fd) { return _close(fd); }
long long ReadFd(int fd, char* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<IoSize>(size));
}
long long WriteFd(int fd, const char* bytes, std::size_t size) {
  return _write(fd, bytes, static_cast<IoSize>(size));
}
#else
constexpr std::size_t kMaxTransfer = SSIZE_MAX;
int CloseFd(int fd) { return close(fd); }
long long ReadFd(int fd, char* buffer, std::size_t size) { return read(fd, buffer, size); }
long long WriteFd(int fd, const char* bytes, std::size_t size) { return write(fd, bytes, size); }
#endif

}  // namespace

std::ptrdiff_t FdSource::Read(char* buffer, std::size_t size, int& error) {
  if (size > kMaxTransfer) {
    size = kMaxTransfer;
  }
  while (true) {
    const long long got = ReadFd(fd_, buffer, size);
    if (got >= 0) {
      return static_cast<std::ptrdiff_t>(got);
    }
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

int FdSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = bytes.size() < kMaxTransfer ? bytes.size() : kMaxTransfer;
    const long long written = WriteFd(fd_, bytes.data(), size);
    if (written < 0) {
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
  if (CloseFd(fd_) != 0 && errno != EINTR) {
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
