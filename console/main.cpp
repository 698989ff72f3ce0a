// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/fd_io.hpp"
#include "console/locale_encoding.hpp"
#include "numberformat/system_number_format.hpp"

#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // The character set only: messages and the C library's number formats stay as they are.
  std::setlocale(LC_CTYPE, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool interactive = isatty(STDIN_FILENO) != 0 || isatty(STDOUT_FILENO) != 0;
  return Pellmora::RunConsoleOnStandardStreams(args, interactive, Pellmora::LocaleTextEncoding(),
                                               Pellmora::SystemNumberFormat());
}
