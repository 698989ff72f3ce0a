// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"

class QLocale;

namespace Pellmora {

// The number symbols of a Qt locale. Qt's own "nan" and "inf" are replaced by "NaN",
// "∞" and the negative sign followed by "∞".
NumberFormat NumberFormatFromLocale(const QLocale& locale);

// The user's locale, as both front ends read it.
NumberFormat SystemNumberFormat();

}  // namespace Pellmora
