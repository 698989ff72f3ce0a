// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "tests/support/number_formats.hpp"

namespace Pellmora::TestSupport {

// Builds the sample number formats for tests: each starts from NumberFormat's defaults and
// replaces only the separators, signs and symbols that differ.
NumberFormat English() { return {}; }

NumberFormat German() {
  NumberFormat format;
  format.decimalSeparator = ",";
  format.groupSeparator = ".";
  return format;
}

NumberFormat MultiByte() {
  NumberFormat format;
  format.decimalSeparator = "\u2E31\u2E31";  // two word-separator middle dots
  format.groupSeparator = "\u02D9\u203F";    // dot above, undertie
  format.positiveSign = "\u2295plus";
  format.negativeSign = "\u2212minus";
  format.nanSymbol = "\u975E\u6570";
  format.positiveInfinitySymbol = "\u221E\u221E";
  // This is the negative sign followed by the positive infinity symbol, written out again, so a
  // change to either must be made here too.
  format.negativeInfinitySymbol = "\u2212minus\u221E\u221E";
  return format;
}

NumberFormat Arabic() {
  NumberFormat format;
  format.decimalSeparator = "\u066B";
  format.groupSeparator = "\u066C";
  // The letter mark U+061C is invisible, so each sign is two characters long.
  format.positiveSign = "\u061C+";
  format.negativeSign = "\u061C-";
  format.negativeInfinitySymbol = "\u061C-\u221E";
  return format;
}

}  // namespace Pellmora::TestSupport
