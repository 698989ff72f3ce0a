// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"
#include "calculator/window_operations.hpp"

#include <string>
#include <string_view>

namespace Pellmora {

inline constexpr const char* kStatusBusy = "計算中です。";
inline constexpr const char* kStatusFinished = "計算を終了しました。";

inline constexpr const char* kInvalidP = "Invalid value for p...p = ";
inline constexpr const char* kInvalidN = "Invalid value for n...n = ";
inline constexpr const char* kInvalidX = "Invalid value for x...x = ";

struct CalcOutcome {
  bool accepted;
  // accepted: the report block, "\np = ...\nn = ...\nProb(Sn <= x) = ...\nProb(Sn >= x) = ...\n"
  // (with the ReportForm's point line after it);
  // else the message of the first field that was rejected.
  std::string text;
};

// How a report writes the two tails. The window's form is the fixed form of seven decimals;
// with tailDigits set (1 to 17) they are written in the general form with that many
// significant digits instead, and computed on the engine's accurate path for every n. With
// logarithms the tail lines give their natural logarithms, "log Prob(Sn <= x) = ...", in the
// general form (15 significant digits unless tailDigits says otherwise), finite however far
// below the least double the tail lies. With point a line "Prob(Sn = x) = ..." follows the
// tails, written as they are.
struct ReportForm {
  int tailDigits = 0;
  bool logarithms = false;
  bool point = false;
};

// One request from the three field texts: p, n and x are checked in that order, and the
// first one rejected gives the message.
CalcOutcome Calculate(std::string_view p, std::string_view n, std::string_view x,
                      const NumberFormat& format, const ReportForm& form = {});

// The same request with its report block, or else its message, appended to `text`: true
// when it was accepted. A caller that keeps `text` for a run of requests keeps its memory.
bool Calculate(std::string_view p, std::string_view n, std::string_view x,
               const NumberFormat& format, const ReportForm& form, std::string& text);

// The Calc button: the same request against the window. Reads and checks p, n and x,
// each only after the one before passed, and appends the report block to the log. A
// rejected field shows its message and ends the request with the log untouched and the
// busy text standing.
void RunCalcRequest(WindowOperations& window, const NumberFormat& format);

}  // namespace Pellmora
