// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"

namespace Pellmora {

// The number symbols of a Windows locale, by name ("de-DE"), with the user's Control Panel
// overrides when the name is null (the user's own locale). Windows leaves the positive sign
// empty in most locales; it is "+" here, as readers and writers need one.
NumberFormat NumberFormatFromLocaleName(const wchar_t* localeName);

// The user's locale, as both Windows front ends read it.
NumberFormat SystemNumberFormat();

}  // namespace Pellmora
