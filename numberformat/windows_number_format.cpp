// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/windows_number_format.hpp"

#include "numberformat/utf16.hpp"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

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

}  // namespace

NumberFormat NumberFormatFromLocaleName(const wchar_t* localeName) {
  const wchar_t* name = localeName != nullptr ? localeName : LOCALE_NAME_USER_DEFAULT;
  NumberFormat format;
  Take(format.decimalSeparator, LocaleText(name, LOCALE_SDECIMAL));
  // No group separator is a user's choice (Control Panel allows it), unlike no positive sign.
  Take(format.groupSeparator, LocaleText(name, LOCALE_STHOUSAND), true);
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
