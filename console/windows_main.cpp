// pellmora-calc on Windows: the arguments are read in UTF-16 and passed on in UTF-8, the
// text on the streams is UTF-8, and the streams are binary, so that the bytes are those of
// the Linux build in a UTF-8 locale (no CR before each LF).
#include "console/fd_io.hpp"
#include "numberformat/utf16.hpp"
#include "numberformat/windows_number_format.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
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

bool IsConsole(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

}  // namespace

int main() {
  for (const int fd : {0, 1, 2}) {
    _setmode(fd, _O_BINARY);
  }
  // A console shows the UTF-8 output as text while the program runs; its own code page is
  // put back after.
  const UINT consoleCodePage = GetConsoleOutputCP();
  const bool console = IsConsole(1) || IsConsole(2);
  if (console) {
    SetConsoleOutputCP(CP_UTF8);
  }
  const bool interactive = _isatty(0) != 0 || _isatty(1) != 0;
  const int status = Pellmora::RunConsoleOnStandardStreams(
      Arguments(), interactive, Pellmora::TextEncoding{}, Pellmora::SystemNumberFormat());
  if (console) {
    SetConsoleOutputCP(consoleCodePage);
  }
  return status;
}
