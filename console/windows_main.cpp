// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// pellmora-calc on Windows: the arguments are read in UTF-16 and passed on in UTF-8, and the
// text on the streams is UTF-8 bytes written as they are, so that the bytes are those of the
// Linux build in a UTF-8 locale (no CR before each LF).
#include "console/windows_io.hpp"
#include "numberformat/utf16.hpp"
#include "numberformat/windows_number_format.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The arguments after the program name, as the user typed them.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    args.push_back(Pellmora::ToUtf8(wide[i]));
  }
  LocalFree(wide);
  return args;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

int main() {
  // A console shows the UTF-8 output as text while the program runs; its own code page is
  // put back after.
  const UINT consoleCodePage = GetConsoleOutputCP();
  const bool console = IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE);
  if (console) {
    SetConsoleOutputCP(CP_UTF8);
  }
  const int status =
      Pellmora::RunConsoleOnStandardHandles(Arguments(), Pellmora::SystemNumberFormat());
  if (console) {
    SetConsoleOutputCP(consoleCodePage);
  }
  return status;
}
