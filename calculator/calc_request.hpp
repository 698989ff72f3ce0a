// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"
#include "calculator/window_operations.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Pellmora {

inline constexpr const char* kStatusBusy = "計算中です。";
inline constexpr const char* kStatusFinished = "計算を終了しました。";

inline constexpr const char* kInvalidP = "Invalid value for p...p = ";
inline constexpr const char* kInvalidN = "Invalid value for n...n = ";
inline constexpr const char* kInvalidX = "Invalid value for x...x = ";
inline constexpr const char* kInvalidQ = "Invalid value for q...q = ";
inline constexpr const char* kInvalidLevel = "Invalid value for level...level = ";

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

// What a console request asks: the two tails at x, or the probability of a range A..B given
// for x; the quantile of a probability q given for x; or the exact interval for p from n and
// x alone, at `level`.
enum class Question { kTails, kQuantile, kInterval };

// One request from the three field texts: p, n and x are checked in that order, and the
// first one rejected gives the message.
CalcOutcome Calculate(std::string_view p, std::string_view n, std::string_view x,
                      const NumberFormat& format, const ReportForm& form = {});

// The same request with its report block, or else its message, appended to `text`: true
// when it was accepted. A caller that keeps `text` for a run of requests keeps its memory.
bool Calculate(std::string_view p, std::string_view n, std::string_view x,
               const NumberFormat& format, const ReportForm& form, std::string& text);

// A console request from its fields, appended as Calculate appends: p n x for kTails, where
// x may be a range A..B; p n q for kQuantile; n x for kInterval (the caller has counted
// them). The counts reach kMaxCount; the window's texts stand for what the window rejects
// too, and each check of the console's own names the range it allows.
//   kTails, a range:  "\np = ...\nn = ...\nProb(A <= Sn <= B) = ...\n"
//   kQuantile:        "\np = ...\nn = ...\nq = ...\nProb(Sn <= X) = ...\n", X the smallest
//                     count with Prob(Sn <= X) >= q (with the point line after it)
//   kInterval:        "\nn = ...\nx = ...\np >= L\np <= U\n"
// The values take the ReportForm's number form. The point line, which needs one x, is no part
// of an interval, and a range is rejected where it is asked for.
bool CalculateConsole(std::span<const std::string_view> fields, Question question, double level,
                      const NumberFormat& format, const ReportForm& form, std::string& text);

// The level of an interval, read as a probability: its message unless 0 < level < 1.
struct LevelOutcome {
  std::optional<double> level;
  std::string message;
};
LevelOutcome ReadLevel(std::string_view text, const NumberFormat& format);

// The Calc button: the same request against the window. Reads and checks p, n and x,
// each only after the one before passed, and appends the report block to the log. A
// rejected field shows its message and ends the request with the log untouched and the
// busy text standing.
void RunCalcRequest(WindowOperations& window, const NumberFormat& format);

}  // namespace Pellmora
