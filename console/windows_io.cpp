// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/windows_io.hpp"

#include "console/console_app.hpp"
#include "console/final_ctrl_z.hpp"
#include "console/wide_source.hpp"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace Pellmora {
namespace {

constexpr DWORD kMaxTransfer = 1U << 20;

DWORD Transfer(std::size_t size) {
  return size < kMaxTransfer ? static_cast<DWORD>(size) : kMaxTransfer;
}

// A handle the process was started without (a closed descriptor in the shell that ran it).
bool Missing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

class HandleSource final : public ByteSource {
 public:
  explicit HandleSource(HANDLE handle) : handle_(handle) {}

  std::ptrdiff_t Read(char* buffer, std::size_t size, int& error) override {
    if (Missing(handle_)) {
      error = EBADF;
      return -1;
    }
    DWORD got = 0;
    if (ReadFile(handle_, buffer, Transfer(size), &got, nullptr) != 0) {
      return static_cast<std::ptrdiff_t>(got);
    }
    const DWORD code = GetLastError();
    // A pipe whose writer has closed it has come to its end.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
      return 0;
    }
    error = ErrnoFromWindowsError(code);
    return -1;
  }

  // Wine cannot peek into a pipe of the Unix side (ERROR_NOT_SUPPORTED): such a pipe is
  // taken to have nothing ready, which costs a batch one write per chunk read.
  bool WouldWait() override {
    DWORD available = 0;
    return !Missing(handle_) && GetFileType(handle_) == FILE_TYPE_PIPE &&
           (PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr) == 0 ||
            available == 0);
  }

 private:
  HANDLE handle_;
};

class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}

  int Write(std::string_view bytes) override {
    if (Missing(handle_)) {
      return EBADF;
    }
    while (!bytes.empty()) {
      DWORD written = 0;
      if (WriteFile(handle_, bytes.data(), Transfer(bytes.size()), &written, nullptr) == 0) {
        return ErrnoFromWindowsError(GetLastError());
      }
      if (written == 0) {
        return EIO;  // a write that makes no progress would loop for ever
      }
      bytes.remove_prefix(written);
    }
    return 0;
  }

  int Close() override {
    if (Missing(handle_)) {
      return EBADF;
    }
    return CloseHandle(handle_) != 0 ? 0 : ErrnoFromWindowsError(GetLastError());
  }

 private:
  HANDLE handle_;
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return !Missing(handle) && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

int ErrnoFromWindowsError(unsigned long code) {
  switch (code) {
    // The reader has gone: Windows says the pipe is being closed or broken, Wine that it
    // is not connected.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    // Wine gives a stream the shell closed a handle that refuses reads and writes; Windows
    // starts the program without the handle.
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_FUNCTION:
      return EBADF;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

int RunConsoleOnStandardHandles(std::span<const std::string> args, const NumberFormat& format) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HandleSink out(GetStdHandle(STD_OUTPUT_HANDLE));
  HandleSink err(GetStdHandle(STD_ERROR_HANDLE));
  // A person at a console, or reading one, sees each report when it is done.
  const bool interactive = IsConsole(input) || IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
  if (IsConsole(input)) {
    WideTextSource in([input](char16_t* units, std::size_t size, int& error) -> std::ptrdiff_t {
      DWORD got = 0;
      if (ReadConsoleW(input, units, Transfer(size), &got, nullptr) == 0) {
        error = ErrnoFromWindowsError(GetLastError());
        return -1;
      }
      return static_cast<std::ptrdiff_t>(got);
    });
    return RunConsole(args, {in, out, err, interactive, {}}, format);
  }
  HandleSource handle(input);
  FinalCtrlZSource in(handle);
  return RunConsole(args, {in, out, err, interactive, {}}, format);
}

}  // namespace Pellmora
