// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Pellmora {

// The command line as getopt_long reads it without permuting: options come first, "--" or
// the first operand ends them, and every argument after that is an operand. A long option
// may be shortened to any unique prefix. An argument that starts with "-" and then a digit
// or a decimal point is an operand, so that a negative p needs no "--".
struct ConsoleOptions {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  // Significant digits of the tails in the general form; 0 keeps the fixed form.
  int digits = 0;
  // --log: the natural logarithms of the tails; --point: Prob(Sn = x) after them.
  bool logarithms = false;
  bool point = false;
  // --quantile: the third operand is a probability q, and the report gives its quantile.
  bool quantile = false;
  // --interval LEVEL: the operands are n x, and the report gives the exact interval for p at
  // the level, kept as typed (it is read in the locale's form when the run starts).
  std::optional<std::string> level;
  std::vector<std::string> operands;
  // For UsageError: the complaint, without the program name.
  std::string error;
};

inline constexpr int kMinDigits = 1;
inline constexpr int kMaxDigits = 17;

// Help and version act where they stand: what follows them is not looked at. --interval
// takes two operands and excludes --quantile and --point; the others take three.
ConsoleOptions ParseOptions(std::span<const std::string> args);

}  // namespace Pellmora
