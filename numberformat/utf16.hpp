// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>

namespace Pellmora {

// Windows speaks UTF-16 to the program, which works in UTF-8 inside. Unpaired surrogates
// and invalid UTF-8 become U+FFFD.
std::wstring ToUtf16(std::string_view text);
std::string ToUtf8(std::wstring_view text);

}  // namespace Pellmora
