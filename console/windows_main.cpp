// pellmora-calc on Windows: the arguments are read in UTF-16 and passed on in UTF-8, and the
// standard streams are binary, so the bytes are those of the Linux build (no CR before LF).
#include "console_app.hpp"
#include "windows_number_format.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string ToUtf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return {};
  }
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

// The arguments after the program name, as the user typed them.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    args.push_back(ToUtf8(wide[i]));
  }
  LocalFree(wide);
  return args;
}

}  // namespace

int main() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args = Arguments();
  const bool interactive = _isatty(_fileno(stdin)) != 0 || _isatty(_fileno(stdout)) != 0;
  return Pellmora::RunConsole(args, {std::cin, std::cout, std::cerr, interactive},
                              Pellmora::SystemNumberFormat());
}
