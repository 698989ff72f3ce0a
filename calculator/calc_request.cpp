// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/calc_request.hpp"

#include "calculator/number_text.hpp"
#include "engine/binomial.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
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
  std::int64_t n;
  std::int64_t x;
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

// A count as the console's messages echo it: written from its value, or as typed where the
// reader held it at the end of its range.
std::string EchoCount(std::int64_t value, std::string_view text, const NumberFormat& format) {
  if (value == std::numeric_limits<std::int64_t>::max() ||
      value == std::numeric_limits<std::int64_t>::min()) {
    return ShowInvisible(TrimNumberWhiteSpace(text));
  }
  return WriteInteger(value, format);
}

// " (from 0 to 10)" and the like: the range a console check allows, after its value.
std::string Allowed(std::string_view what) { return " (" + std::string(what) + ")"; }

Checked<std::int64_t> CheckWideN(std::string_view text, const NumberFormat& format) {
  const auto n = ReadWideCount(text, format);
  if (!n) {
    return {std::nullopt, Unreadable(kInvalidN, text)};
  }
  if (*n > kMaxCount) {
    return {std::nullopt, kInvalidN + EchoCount(*n, text, format) +
                              Allowed("from 1 to " + WriteInteger(kMaxCount, format))};
  }
  if (*n < 1) {
    return {std::nullopt, kInvalidN + EchoCount(*n, text, format)};
  }
  return {n, {}};
}

// The x of a console request: a count from 0 to n, or where `single` is null a range A..B
// as well; `single` names the option that needs one count.
struct Counts {
  std::int64_t a;
  std::int64_t b;
  bool range;
};

Checked<Counts> CheckWideX(std::string_view text, std::int64_t n, const char* single,
                           const NumberFormat& format) {
  const auto upToN = [&] { return " from 0 to " + WriteInteger(n, format); };
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    const auto x = ReadWideCount(text, format);
    if (!x) {
      return {std::nullopt, Unreadable(kInvalidX, text)};
    }
    if (*x < 0 || *x > n) {
      return {std::nullopt, kInvalidX + EchoCount(*x, text, format)};
    }
    return {Counts{*x, *x, false}, {}};
  }
  if (single != nullptr) {
    return {std::nullopt,
            Unreadable(kInvalidX, text) + Allowed(std::string(single) + " takes one x" + upToN())};
  }
  const std::string_view aText = text.substr(0, dots);
  const std::string_view bText = text.substr(dots + 2);
  const auto a = ReadWideCount(aText, format);
  const auto b = ReadWideCount(bText, format);
  if (!a || !b) {
    return {std::nullopt, Unreadable(kInvalidX, text)};
  }
  const std::string echo =
      kInvalidX + EchoCount(*a, aText, format) + ".." + EchoCount(*b, bText, format);
  if (*a < 0 || *a > n || *b < 0 || *b > n) {
    return {std::nullopt, echo + Allowed("A..B needs both ends" + upToN())};
  }
  if (*a > *b) {
    return {std::nullopt, echo + Allowed("A..B needs A <= B")};
  }
  return {Counts{*a, *b, true}, {}};
}

Checked<double> CheckQ(std::string_view text, const NumberFormat& format) {
  const std::string allowed = Allowed("from 0 to 1");
  if (text.find("..") != std::string_view::npos) {
    return {std::nullopt, Unreadable(kInvalidQ, text) +
                              Allowed("--quantile takes a probability from 0 to 1, no range")};
  }
  const auto q = ReadProbability(text, format);
  if (!q) {
    return {std::nullopt, Unreadable(kInvalidQ, text) + allowed};
  }
  if (*q < 0.0 || *q > 1.0 || std::isnan(*q)) {
    return {std::nullopt, kInvalidQ + WriteGeneral(*q, format) + allowed};
  }
  return {q, {}};
}

// A probability, or with logarithms its logarithm, in the form the report's tails take.
template <typename Value, typename LogValue>
void AppendProbability(const ReportForm& form, const NumberFormat& format, Value value,
                       LogValue logValue, std::string& out) {
  if (form.logarithms) {
    AppendGeneral(logValue(), format, form.tailDigits > 0 ? form.tailDigits : 15, out);
  } else if (form.tailDigits > 0) {
    AppendGeneral(value(), format, form.tailDigits, out);
  } else {
    AppendFixed(value(), format, out);
  }
}

// One line of a value: "log " with logarithms, then its opening ("Prob(Sn <= 5) = "), which
// `opening` appends, then the value in the report's form. Everything goes straight into
// `out`, so that a batch's lines cost no allocation of their own.
template <typename Opening, typename Value, typename LogValue>
void AppendValueLine(const ReportForm& form, const NumberFormat& format, Opening opening,
                     Value value, LogValue logValue, std::string& out) {
  if (form.logarithms) {
    out += "log ";
  }
  opening(out);
  AppendProbability(form, format, value, logValue, out);
  out += '\n';
}

// The opening of a line about one count: `head`, the count, ") = ".
auto CountOpening(std::string_view head, std::int64_t count, const NumberFormat& format) {
  return [head, count, &format](std::string& out) {
    out += head;
    AppendInteger(count, format, out);
    out += ") = ";
  };
}

// An opening of fixed text.
auto TextOpening(std::string_view text) {
  return [text](std::string& out) { out += text; };
}

// "\np = ...\nn = ...\n", the opening of every block that has a p; returns where the p line
// ends.
std::size_t AppendPAndN(double p, std::int64_t n, const NumberFormat& format, std::string& out) {
  out += "\np = ";
  AppendGeneral(p, format, 15, out);
  const std::size_t pEnd = out.size();
  out += "\nn = ";
  AppendInteger(n, format, out);
  out += '\n';
  return pEnd;
}

// The report block appended to `out`, in the four pieces the window adds to its log one by
// one (the point line, when asked for, belongs to the last); returns where each piece ends.
// Appending into the caller's string lets a batch reuse one buffer for every block.
std::array<std::size_t, 4> AppendReport(const Request& request, const NumberFormat& format,
                                        const ReportForm& form, std::string& out) {
  // Named copies, not a structured binding: the lambdas below capture them.
  const double p = request.p;
  const std::int64_t n = request.n;
  const std::int64_t x = request.x;
  // The window's fixed form keeps the engine's default tails; every other form shows digits
  // that only the correctly rounded path gives, the logarithms' 15 digits included.
  const bool accurate = form.tailDigits > 0;
  std::array<std::size_t, 4> ends{};
  ends[0] = AppendPAndN(p, n, format, out);
  // The n line's line feed opens the third piece.
  ends[1] = out.size() - 1;
  // Both tails from one call, which forms what they share once.
  const TailPair tails = form.logarithms ? TailPair{}
                         : accurate      ? TailsAccurate(p, n, x)
                                         : Tails(p, n, x);
  AppendValueLine(
      form, format, CountOpening("Prob(Sn <= ", x, format), [&] { return tails.lower; },
      [&] { return LogLowerTailAccurate(p, n, x); }, out);
  ends[2] = out.size();
  AppendValueLine(
      form, format, CountOpening("Prob(Sn >= ", x, format), [&] { return tails.upper; },
      [&] { return LogUpperTailAccurate(p, n, x); }, out);
  if (form.point) {
    AppendValueLine(
        form, format, CountOpening("Prob(Sn = ", x, format),
        [&] { return accurate ? PointProbabilityAccurate(p, n, x) : PointProbability(p, n, x); },
        [&] { return LogPointProbabilityAccurate(p, n, x); }, out);
  }
  ends[3] = out.size();
  return ends;
}

// Prob(a <= Sn <= b) in one line after p and n.
void AppendRangeReport(double p, std::int64_t n, std::int64_t a, std::int64_t b,
                       const NumberFormat& format, const ReportForm& form, std::string& out) {
  AppendPAndN(p, n, format, out);
  AppendValueLine(
      form, format,
      [&](std::string& line) {
        line += "Prob(";
        AppendInteger(a, format, line);
        line += " <= Sn <= ";
        AppendInteger(b, format, line);
        line += ") = ";
      },
      [&] {
        return form.tailDigits > 0 ? RangeProbabilityAccurate(p, n, a, b)
                                   : RangeProbability(p, n, a, b);
      },
      [&] { return LogRangeProbability(p, n, a, b); }, out);
}

// q after p and n, then the quantile X with its lower tail, and its point probability when
// asked for, in the forms the tails take.
void AppendQuantileReport(double p, std::int64_t n, double q, const NumberFormat& format,
                          const ReportForm& form, std::string& out) {
  AppendPAndN(p, n, format, out);
  out += "q = ";
  AppendGeneral(q, format, 15, out);
  out += '\n';
  const std::int64_t x = Quantile(p, n, q);
  AppendValueLine(
      form, format, CountOpening("Prob(Sn <= ", x, format),
      [&] { return form.tailDigits > 0 ? LowerTailAccurate(p, n, x) : LowerTail(p, n, x); },
      [&] { return LogLowerTailAccurate(p, n, x); }, out);
  if (form.point) {
    AppendValueLine(
        form, format, CountOpening("Prob(Sn = ", x, format),
        [&] {
          return form.tailDigits > 0 ? PointProbabilityAccurate(p, n, x)
                                     : PointProbability(p, n, x);
        },
        [&] { return LogPointProbabilityAccurate(p, n, x); }, out);
  }
}

// n and x, then the interval's two bounds in the forms the tails take.
void AppendIntervalReport(std::int64_t n, std::int64_t x, double level, const NumberFormat& format,
                          const ReportForm& form, std::string& out) {
  out += "\nn = ";
  AppendInteger(n, format, out);
  out += "\nx = ";
  AppendInteger(x, format, out);
  out += '\n';
  const Interval interval = ExactInterval(n, x, level);
  AppendValueLine(
      form, format, TextOpening("p >= "), [&] { return interval.lower; },
      [&] { return std::log(interval.lower); }, out);
  AppendValueLine(
      form, format, TextOpening("p <= "), [&] { return interval.upper; },
      [&] { return std::log(interval.upper); }, out);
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

bool CalculateConsole(std::span<const std::string_view> fields, Question question, double level,
                      const NumberFormat& format, const ReportForm& form, std::string& text) {
  // p comes first where the request has one, and each field is read only once those
  // before it have passed.
  const bool hasP = question != Question::kInterval;
  double p = 0.0;
  if (hasP) {
    const auto checked = CheckP(fields[0], format);
    if (!checked.value) {
      text += checked.message;
      return false;
    }
    p = *checked.value;
  }
  const std::string_view nText = fields[hasP ? 1 : 0];
  const std::string_view lastText = fields[hasP ? 2 : 1];
  const auto n = CheckWideN(nText, format);
  if (!n.value) {
    text += n.message;
    return false;
  }
  if (question == Question::kQuantile) {
    const auto q = CheckQ(lastText, format);
    if (!q.value) {
      text += q.message;
      return false;
    }
    AppendQuantileReport(p, *n.value, *q.value, format, form, text);
    return true;
  }
  const char* const single = question == Question::kInterval ? "--interval"
                             : form.point                    ? "--point"
                                                             : nullptr;
  const auto x = CheckWideX(lastText, *n.value, single, format);
  if (!x.value) {
    text += x.message;
    return false;
  }
  if (question == Question::kInterval) {
    AppendIntervalReport(*n.value, x.value->a, level, format, form, text);
  } else if (x.value->range) {
    AppendRangeReport(p, *n.value, x.value->a, x.value->b, format, form, text);
  } else {
    AppendReport(Request{p, *n.value, x.value->a}, format, form, text);
  }
  return true;
}

LevelOutcome ReadLevel(std::string_view text, const NumberFormat& format) {
  const std::string allowed = Allowed("between 0 and 1, neither included");
  const auto level = ReadProbability(text, format);
  if (!level) {
    return {std::nullopt, Unreadable(kInvalidLevel, text) + allowed};
  }
  if (!(*level > 0.0 && *level < 1.0)) {
    return {std::nullopt, kInvalidLevel + WriteGeneral(*level, format) + allowed};
  }
  return {level, {}};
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
