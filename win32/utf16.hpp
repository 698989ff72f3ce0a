#pragma once

#include <string>
#include <string_view>

namespace Pellmora {

// The window speaks UTF-16 to the system and UTF-8 to the calculator. Unpaired surrogates
// and invalid UTF-8 become U+FFFD.
std::wstring ToUtf16(std::string_view text);
std::string ToUtf8(std::wstring_view text);

}  // namespace Pellmora
