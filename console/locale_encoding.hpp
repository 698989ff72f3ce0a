// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "console/console_io.hpp"

#include <string>

namespace Pellmora {

// The character set of the C library's LC_CTYPE locale (set it first with setlocale), as
// conversions through iconv. A UTF-8 locale, and the C and POSIX locales, pass the bytes
// through: the output is UTF-8 there, as before locales had character sets of their own.
// On the way out a character the set cannot hold is transliterated where the C library
// knows a likeness (U+2212 MINUS SIGN to "-", "…" to "...") and written as "?" where it
// does not; on the way in a byte that is not text in the set reads as U+FFFD.
TextEncoding LocaleTextEncoding();

}  // namespace Pellmora
