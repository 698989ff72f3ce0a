// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"
#include "console/console_io.hpp"

#include <cstddef>
#include <span>
#include <string>

namespace Pellmora {

struct ConsoleIo {
  ByteSource& in;
  ByteSink& out;
  ByteSink& err;
  // Send each report as soon as it is done, for a person at a terminal.
  bool interactive = false;
  TextEncoding encoding;
};

// Exit statuses of pellmora-calc.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRejected = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitWriteFailed = 3;
inline constexpr int kExitReadFailed = 4;

// The longest request line, without its line feed, and the longest argument: three fields
// of the window's 32,767 characters and the blanks between them fit.
inline constexpr std::size_t kMaxRequestBytes = 100'000;
// A message that echoes a long field shows its first 1000 characters (code points) and an
// ellipsis; the Win32 message box cuts at as many UTF-16 units.
inline constexpr std::size_t kMessageShownCharacters = 1000;

// The pellmora-calc command line without the program name, in the locale's character set.
// Returns the exit status.
int RunConsole(std::span<const std::string> args, const ConsoleIo& io, const NumberFormat& format);

const char* ConsoleUsage();

// The first `limit` characters of UTF-8 text and "…", or the text itself when it is no
// longer than that. Never splits a character.
std::string CutMessage(const std::string& text, std::size_t limit);

}  // namespace Pellmora
