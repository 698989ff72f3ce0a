#pragma once

#include "calculator/number_text.hpp"
#include "calculator/window_operations.hpp"

namespace Pellmora {

inline constexpr const char* kStatusInitial = "値を設定してCalcボタンをクリック";
inline constexpr const char* kStatusBusy = "計算中です。";
inline constexpr const char* kStatusFinished = "計算を終了しました。";

inline constexpr const char* kInvalidP = "Invalid value for p...p = ";
inline constexpr const char* kInvalidN = "Invalid value for n...n = ";
inline constexpr const char* kInvalidX = "Invalid value for x...x = ";

// The Calc button: reads and checks p, n and x, computes both tails and appends the
// report block to the log. A rejected field shows its message and ends the request
// with the log untouched and the busy text standing.
void RunCalcRequest(WindowOperations& window, const NumberFormat& format);

}  // namespace Pellmora
