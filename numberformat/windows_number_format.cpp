// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/windows_number_format.hpp"

#include "numberformat/utf16.hpp"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Pellmora {
namespace {

// One locale string, without its terminating null; nothing when the locale or the item is
// unknown.
std::optional<std::string> LocaleText(const wchar_t* localeName, LCTYPE item) {
  const int size = GetLocaleInfoEx(localeName, item, nullptr, 0);
  if (size <= 0) {
    return std::nullopt;
  }
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  const int got = GetLocaleInfoEx(localeName, item, text.data(), size);
  if (got <= 0) {
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(got - 1));
  return ToUtf8(text);
}

// Signs and symbols keep the default when the locale has none; a separator may be empty.
void Take(std::string& symbol, std::optional<std::string> text, bool mayBeEmpty = false) {
  if (text && (mayBeEmpty || !text->empty())) {
    symbol = std::move(*text);
  }
}

// The locale's grouping, "3;0" (groups of three), "3;2;0" (12,34,567), "3" (1234,567) or
// "0;0" (none): sizes from the decimal separator leftwards, where a final 0 repeats the size
// before it. Beyond the second size every group is taken as the second one, which covers
// every grouping Control Panel offers.
void TakeGroupSizes(const std::string& grouping, NumberFormat& format) {
  std::vector<int> sizes;
  for (std::size_t at = 0; at <= grouping.size();) {
    const std::size_t end = std::min(grouping.find(';', at), grouping.size());
    int size = 0;
    for (std::size_t i = at; i < end; ++i) {
      if (grouping[i] < '0' || grouping[i] > '9') {
        return;  // not a grouping: the defaults stay
      }
      size = std::min(size * 10 + (grouping[i] - '0'), 9);
    }
    sizes.push_back(size);
    at = end + 1;
  }
  format.primaryGroupSize = sizes[0];
  if (sizes.size() == 1) {
    format.secondaryGroupSize = 0;
  } else {
    format.secondaryGroupSize = sizes[1] == 0 ? sizes[0] : sizes[1];
  }
}

}  // namespace

NumberFormat NumberFormatFromLocaleName(const wchar_t* localeName) {
  const wchar_t* name = localeName != nullptr ? localeName : LOCALE_NAME_USER_DEFAULT;
  NumberFormat format;
  Take(format.decimalSeparator, LocaleText(name, LOCALE_SDECIMAL));
  // No group separator is a user's choice (Control Panel allows it), unlike no positive sign.
  Take(format.groupSeparator, LocaleText(name, LOCALE_STHOUSAND), true);
  if (const auto grouping = LocaleText(name, LOCALE_SGROUPING)) {
    TakeGroupSizes(*grouping, format);
  }
  Take(format.positiveSign, LocaleText(name, LOCALE_SPOSITIVESIGN));
  Take(format.negativeSign, LocaleText(name, LOCALE_SNEGATIVESIGN));
  Take(format.nanSymbol, LocaleText(name, LOCALE_SNAN));
  Take(format.positiveInfinitySymbol, LocaleText(name, LOCALE_SPOSINFINITY));
  format.negativeInfinitySymbol = format.negativeSign + format.positiveInfinitySymbol;
  Take(format.negativeInfinitySymbol, LocaleText(name, LOCALE_SNEGINFINITY));
  return format;
}

NumberFormat SystemNumberFormat() { return NumberFormatFromLocaleName(nullptr); }

}  // namespace Pellmora
