// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace Pellmora {

// The locale's number symbols, each a UTF-8 string of any length. An empty sign or
// separator is never matched by the readers.
struct NumberFormat {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  std::string positiveSign = "+";
  std::string negativeSign = "-";
  std::string nanSymbol = "NaN";
  std::string positiveInfinitySymbol = "∞";
  std::string negativeInfinitySymbol = "-∞";
};

}  // namespace Pellmora
