// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/system_number_format.hpp"

#include <gtest/gtest.h>
#include <QLocale>

namespace Pellmora {
namespace {

TEST(NumberFormatFromLocale, TakesSeparatorsAndSignsFromQt) {
  const NumberFormat c = NumberFormatFromLocale(QLocale::c());
  EXPECT_EQ(c.decimalSeparator, ".");
  EXPECT_EQ(c.groupSeparator, ",");
  EXPECT_EQ(c.positiveSign, "+");
  EXPECT_EQ(c.negativeSign, "-");
  EXPECT_EQ(c.nanSymbol, "NaN");
  EXPECT_EQ(c.positiveInfinitySymbol, "\u221E");
  EXPECT_EQ(c.negativeInfinitySymbol, "-\u221E");

  const NumberFormat german = NumberFormatFromLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german.decimalSeparator, ",");
  EXPECT_EQ(german.groupSeparator, ".");
}

TEST(NumberFormatFromLocale, MultiByteSymbolsSurviveAsUtf8) {
  // Qt's data for these locales: Arabic (Egypt) has the Arabic decimal separator U+066B,
  // Swedish writes its negative sign as U+2212, and the infinity follows that sign.
  const NumberFormat arabic = NumberFormatFromLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
  EXPECT_EQ(arabic.decimalSeparator, "\u066B");
  const NumberFormat swedish = NumberFormatFromLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
  EXPECT_EQ(swedish.negativeSign, "\u2212");
  EXPECT_EQ(swedish.negativeInfinitySymbol, "\u2212\u221E");
  EXPECT_EQ(swedish.groupSeparator, "\u00A0");
}

// The sizes Qt groups by in CLDR's data: three digits, and in Indian locales three before
// the point and two in each group before them. Spanish lets its first group run longer in
// Qt's own text (1234.567.890), which the sizes do not follow.
TEST(NumberFormatFromLocale, GroupSizesAsQtGroups) {
  const struct {
    QLocale locale;
    int primary;
    int secondary;
  } cases[] = {
      {QLocale::c(), 3, 3},
      {QLocale(QLocale::German, QLocale::Germany), 3, 3},
      {QLocale(QLocale::English, QLocale::India), 3, 2},
      {QLocale(QLocale::Bangla, QLocale::Bangladesh), 3, 2},
      {QLocale(QLocale::Spanish, QLocale::Spain), 3, 3},
      {QLocale(QLocale::Arabic, QLocale::Egypt), 3, 3},
  };
  for (const auto& c : cases) {
    const NumberFormat format = NumberFormatFromLocale(c.locale);
    EXPECT_EQ(format.primaryGroupSize, c.primary) << c.locale.name().toStdString();
    EXPECT_EQ(format.secondaryGroupSize, c.secondary) << c.locale.name().toStdString();
  }
}

}  // namespace
}  // namespace Pellmora
