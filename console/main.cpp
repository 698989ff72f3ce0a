#include "console/console_app.hpp"
#include "numberformat/system_number_format.hpp"

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool interactive = isatty(STDIN_FILENO) != 0 || isatty(STDOUT_FILENO) != 0;
  return Pellmora::RunConsole(args, {std::cin, std::cout, std::cerr, interactive},
                              Pellmora::SystemNumberFormat());
}
