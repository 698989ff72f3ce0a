// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/windows_number_format.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace Pellmora {
namespace {

std::vector<std::string> Symbols(const NumberFormat& f) {
  return {f.decimalSeparator, f.groupSeparator,         f.positiveSign,          f.negativeSign,
          f.nanSymbol,        f.positiveInfinitySymbol, f.negativeInfinitySymbol};
}

std::vector<int> GroupSizes(const NumberFormat& f) {
  return {f.primaryGroupSize, f.secondaryGroupSize};
}

TEST(NumberFormatFromLocaleName, NamedLocales) {
  // The locales' own data as Wine 8 has it: no positive sign, so "+"; Swiss German groups
  // with U+2019 and Swedish with U+00A0, which must arrive as UTF-8.
  struct Case {
    const wchar_t* name;
    const char* label;
    std::vector<std::string> symbols;
  };
  const std::array<Case, 4> cases{{
      {L"en-US", "en-US", {".", ",", "+", "-", "NaN", "\u221E", "-\u221E"}},
      {L"de-DE", "de-DE", {",", ".", "+", "-", "NaN", "\u221E", "-\u221E"}},
      {L"de-CH", "de-CH", {".", "\u2019", "+", "-", "NaN", "\u221E", "-\u221E"}},
      {L"sv-SE", "sv-SE", {",", "\u00A0", "+", "-", "NaN", "\u221E", "-\u221E"}},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(Symbols(NumberFormatFromLocaleName(c.name)), c.symbols) << c.label;
  }
}

TEST(NumberFormatFromLocaleName, UnknownLocaleKeepsTheDefaults) {
  EXPECT_EQ(Symbols(NumberFormatFromLocaleName(L"xx-XX")), Symbols(NumberFormat{}));
  EXPECT_EQ(GroupSizes(NumberFormatFromLocaleName(L"xx-XX")), GroupSizes(NumberFormat{}));
}

// The locales' grouping as Wine 8 has it: "3;0" for groups of three, "3;2;0" in India.
TEST(NumberFormatFromLocaleName, GroupSizes) {
  EXPECT_EQ(GroupSizes(NumberFormatFromLocaleName(L"en-US")), (std::vector<int>{3, 3}));
  EXPECT_EQ(GroupSizes(NumberFormatFromLocaleName(L"de-DE")), (std::vector<int>{3, 3}));
  EXPECT_EQ(GroupSizes(NumberFormatFromLocaleName(L"hi-IN")), (std::vector<int>{3, 2}));
}

// The user's locale with its Control Panel overrides, which windows_user_locale_test.sh sets
// up in Wine and describes in PELLMORA_EXPECTED_FORMAT: the seven symbols in the order of
// Symbols(), as hexadecimal UTF-8 bytes separated by commas (so that no code page of the
// environment touches them).
std::vector<std::string> ExpectedFromEnvironment(const char* text) {
  std::vector<std::string> symbols;
  std::istringstream in(text);
  for (std::string hex; std::getline(in, hex, ',');) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    symbols.push_back(bytes);
  }
  return symbols;
}

TEST(SystemNumberFormat, UserLocaleWithOverrides) {
  const char* expected = std::getenv("PELLMORA_EXPECTED_FORMAT");
  if (expected == nullptr) {
    GTEST_SKIP() << "run by windows_user_locale_test.sh";
  }
  EXPECT_EQ(Symbols(SystemNumberFormat()), ExpectedFromEnvironment(expected));
  // And the grouping, as "primary;secondary".
  if (const char* sizes = std::getenv("PELLMORA_EXPECTED_GROUPS")) {
    const NumberFormat format = SystemNumberFormat();
    EXPECT_EQ(
        std::to_string(format.primaryGroupSize) + ";" + std::to_string(format.secondaryGroupSize),
        sizes);
  }
}

}  // namespace
}  // namespace Pellmora
