#pragma once

#include "calculator/number_format.hpp"

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace Pellmora {

struct ConsoleStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Flush each report as it is done, for a person typing at a terminal.
  bool interactive = false;
};

// The pellmora-calc command line without the program name. Returns the exit status:
// 0 done, 1 a request was rejected, 2 wrong arguments.
int RunConsole(std::span<const std::string> args, ConsoleStreams streams,
               const NumberFormat& format);

const char* ConsoleUsage();

}  // namespace Pellmora
