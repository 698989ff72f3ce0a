// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/system_number_format.hpp"

#include <QLocale>
#include <QString>

namespace Pellmora {

// Copies the separators and signs of a Qt locale as UTF-8, so one symbol can take several bytes;
// the system's locale goes through the same mapping.
NumberFormat NumberFormatFromLocale(const QLocale& locale) {
  NumberFormat format;
  format.decimalSeparator = locale.decimalPoint().toStdString();
  format.groupSeparator = locale.groupSeparator().toStdString();
  format.positiveSign = locale.positiveSign().toStdString();
  format.negativeSign = locale.negativeSign().toStdString();
  format.nanSymbol = "NaN";
  format.positiveInfinitySymbol = "∞";
  // Needs negativeSign set above: a locale with U+2212 gets that sign before the ∞.
  format.negativeInfinitySymbol = format.negativeSign + "∞";
  return format;
}

NumberFormat SystemNumberFormat() { return NumberFormatFromLocale(QLocale::system()); }

}  // namespace Pellmora
