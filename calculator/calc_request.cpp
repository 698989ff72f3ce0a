// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/calc_request.hpp"

#include "calculator/number_text.hpp"
#include "engine/binomial.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace Pellmora {

namespace {

// A field's value, or the message that rejects its text.
template <typename T>
struct Checked {
  std::optional<T> value;
  std::string message;
};

// Characters that show nothing or turn the direction of what follows, so that their echo
// would read as other text ("\u202e5.0" shows as "0.5"): the byte-order mark, the
// zero-width and direction marks, embeddings, overrides and isolates.
bool IsInvisible(char32_t code) {
  return code == 0x061C || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// The text with each invisible character written as an escape (\ufeff); every other byte,
// valid UTF-8 or not, stays as it is.
std::string ShowInvisible(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  const auto continuation = [&text](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U;
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Every invisible character takes two or three bytes.
    const std::size_t length = lead >= 0xC2U && lead <= 0xDFU   ? 2
                               : lead >= 0xE0U && lead <= 0xEFU ? 3
                                                                : 0;
    bool whole = length != 0;
    char32_t code = length == 2 ? lead & 0x1FU : lead & 0x0FU;
    for (std::size_t i = 1; whole && i < length; ++i) {
      whole = continuation(at + i);
      if (whole) {
        code = (code << 6U) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
      }
    }
    // Three bytes for a code below U+0800 are an overlong form, no character.
    if (whole && IsInvisible(code) && (length == 2) == (code < 0x800)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
      shown += escape;
      at += length;
    } else {
      shown.push_back(text[at]);
      ++at;
    }
  }
  return shown;
}

// Text its reader does not accept is reported as typed, without the surrounding white
// space and with its invisible characters shown, under the field's message.
std::string Unreadable(const char* message, std::string_view text) {
  return message + ShowInvisible(TrimNumberWhiteSpace(text));
}

Checked<double> CheckP(std::string_view text, const NumberFormat& format) {
  const auto p = ReadProbability(text, format);
  if (!p) {
    return {std::nullopt, Unreadable(kInvalidP, text)};
  }
  // NaN is no probability: rejected like a value out of range.
  if (*p < 0.0 || *p > 1.0 || std::isnan(*p)) {
    return {std::nullopt, kInvalidP + WriteGeneral(*p, format)};
  }
  return {p, {}};
}

Checked<std::int32_t> CheckN(std::string_view text, const NumberFormat& format) {
  const auto n = ReadCount(text, format);
  if (!n) {
    return {std::nullopt, Unreadable(kInvalidN, text)};
  }
  if (*n < 1) {
    return {std::nullopt, kInvalidN + WriteInteger(*n, format)};
  }
  return {n, {}};
}

Checked<std::int32_t> CheckX(std::string_view text, std::int32_t n, const NumberFormat& format) {
  const auto x = ReadCount(text, format);
  if (!x) {
    return {std::nullopt, Unreadable(kInvalidX, text)};
  }
  if (*x < 0 || *x > n) {
    return {std::nullopt, kInvalidX + WriteInteger(*x, format)};
  }
  return {x, {}};
}

struct Request {
  double p;
  std::int32_t n;
  std::int32_t x;
};

// Checks p, n and x in that order, reading each field only once the ones before it have
// passed; the first rejection's message ends the checks.
template <typename ReadField>
Checked<Request> CheckRequest(ReadField readField, const NumberFormat& format) {
  const auto p = CheckP(readField(InputField::P), format);
  if (!p.value) {
    return {std::nullopt, p.message};
  }
  const auto n = CheckN(readField(InputField::N), format);
  if (!n.value) {
    return {std::nullopt, n.message};
  }
  const auto x = CheckX(readField(InputField::X), *n.value, format);
  if (!x.value) {
    return {std::nullopt, x.message};
  }
  return {Request{*p.value, *n.value, *x.value}, {}};
}

// A probability, or with logarithms its logarithm, in the form the report's tails take.
template <typename Value, typename LogValue>
void AppendProbability(const ReportForm& form, const NumberFormat& format, Value value,
                       LogValue logValue, std::string& out) {
  if (form.logarithms) {
    out += WriteGeneral(logValue(), format, form.tailDigits > 0 ? form.tailDigits : 15);
  } else if (form.tailDigits > 0) {
    out += WriteGeneral(value(), format, form.tailDigits);
  } else {
    out += WriteFixed(value(), format);
  }
}

// The report block appended to `out`, in the four pieces the window adds to its log one by
// one (the point line, when asked for, belongs to the last); returns where each piece ends.
// Appending into the caller's string lets a batch reuse one buffer for every block.
std::array<std::size_t, 4> AppendReport(const Request& request, const NumberFormat& format,
                                        const ReportForm& form, std::string& out) {
  // Named copies, not a structured binding: the lambdas below capture them.
  const double p = request.p;
  const std::int32_t n = request.n;
  const std::int32_t x = request.x;
  // The window's fixed form keeps the engine's default tails; every other form shows digits
  // that only the accurate path gives.
  const bool accurate = form.tailDigits > 0;
  const char* const prefix = form.logarithms ? "log " : "";
  std::array<std::size_t, 4> ends{};
  out += "\np = ";
  out += WriteGeneral(p, format);
  ends[0] = out.size();
  out += "\nn = ";
  out += WriteInteger(n, format);
  ends[1] = out.size();
  const std::string xWritten = WriteInteger(x, format);
  out += '\n';
  // One probability line: "Prob(Sn <= " and the like, x, then the value in the report's form.
  const auto appendLine = [&](const char* opening, auto value, auto logValue) {
    out += prefix;
    out += opening;
    out += xWritten;
    out += ") = ";
    AppendProbability(form, format, value, logValue, out);
    out += '\n';
  };
  // The default tails from one call, which forms the binomial term they share once.
  const TailPair tails = accurate || form.logarithms ? TailPair{} : Tails(p, n, x);
  appendLine(
      "Prob(Sn <= ", [&] { return accurate ? LowerTailAccurate(p, n, x) : tails.lower; },
      [&] { return LogLowerTail(p, n, x); });
  ends[2] = out.size();
  appendLine(
      "Prob(Sn >= ", [&] { return accurate ? UpperTailAccurate(p, n, x) : tails.upper; },
      [&] { return LogUpperTail(p, n, x); });
  if (form.point) {
    appendLine(
        "Prob(Sn = ", [&] { return PointProbability(p, n, x); },
        [&] { return LogPointProbability(p, n, x); });
  }
  ends[3] = out.size();
  return ends;
}

}  // namespace

bool Calculate(std::string_view p, std::string_view n, std::string_view x,
               const NumberFormat& format, const ReportForm& form, std::string& text) {
  const std::string_view texts[] = {p, n, x};
  const auto request =
      CheckRequest([&texts](InputField field) { return texts[static_cast<int>(field)]; }, format);
  if (!request.value) {
    text += request.message;
    return false;
  }
  AppendReport(*request.value, format, form, text);
  return true;
}

CalcOutcome Calculate(std::string_view p, std::string_view n, std::string_view x,
                      const NumberFormat& format, const ReportForm& form) {
  CalcOutcome outcome{false, {}};
  outcome.accepted = Calculate(p, n, x, format, form, outcome.text);
  return outcome;
}

void RunCalcRequest(WindowOperations& window, const NumberFormat& format) {
  window.SetStatusText(kStatusBusy);
  window.RepaintNow();
  window.ProcessPendingEvents();

  const auto request =
      CheckRequest([&window](InputField field) { return window.ReadFieldText(field); }, format);
  if (!request.value) {
    window.ShowMessage(request.message);
    return;
  }

  std::string block;
  const auto ends = AppendReport(*request.value, format, ReportForm{}, block);
  window.ReplaceLogText(window.ReadLogText() + block.substr(0, ends[0]));
  window.ReplaceLogText(window.ReadLogText() + block.substr(ends[0], ends[1] - ends[0]));
  window.ReplaceLogText(window.ReadLogText() + block.substr(ends[1], ends[2] - ends[1]));
  window.AppendToLog(block.substr(ends[2]));

  window.FocusLogAndScrollToCaret();
  window.SetStatusText(kStatusFinished);
  window.FocusExit();
}

}  // namespace Pellmora
