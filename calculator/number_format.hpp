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
  // Digits per group of the integer part: the primary size for the group just before the
  // decimal separator, the secondary size for each group before it (12,34,567 has 3 and 2).
  // A primary size of 0 groups nothing; a secondary size of 0 leaves the digits before the
  // primary group as one group of any length (1234,567).
  int primaryGroupSize = 3;
  int secondaryGroupSize = 3;
};

}  // namespace Pellmora
