// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/system_number_format.hpp"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace Pellmora {
namespace {

// Qt gives no group sizes of its own, but groups the digits of a long number by them: the
// primary size is the length of the last group, the secondary size that of the one before.
// The first group is left out, as Qt lets it run longer in some locales (1234.567.890 in
// Spanish). Without a separator nothing is grouped.
void TakeGroupSizes(const QLocale& locale, NumberFormat& format) {
  QLocale grouping = locale;
  grouping.setNumberOptions(QLocale::DefaultNumberOptions);
  const QString separator = grouping.groupSeparator();
  const QStringList groups =
      separator.isEmpty() ? QStringList()
                          : grouping.toString(Q_INT64_C(1234567890123456789)).split(separator);
  if (groups.size() < 3) {
    format.primaryGroupSize = 0;
    format.secondaryGroupSize = 0;
    return;
  }
  // In code points, as digits outside the Basic Multilingual Plane take two UTF-16 units.
  format.primaryGroupSize = static_cast<int>(groups.back().toUcs4().size());
  format.secondaryGroupSize = static_cast<int>(groups[groups.size() - 2].toUcs4().size());
}

}  // namespace

NumberFormat NumberFormatFromLocale(const QLocale& locale) {
  NumberFormat format;
  format.decimalSeparator = locale.decimalPoint().toStdString();
  format.groupSeparator = locale.groupSeparator().toStdString();
  TakeGroupSizes(locale, format);
  format.positiveSign = locale.positiveSign().toStdString();
  format.negativeSign = locale.negativeSign().toStdString();
  format.nanSymbol = "NaN";
  format.positiveInfinitySymbol = "∞";
  format.negativeInfinitySymbol = format.negativeSign + "∞";
  return format;
}

NumberFormat SystemNumberFormat() { return NumberFormatFromLocale(QLocale::system()); }

}  // namespace Pellmora
