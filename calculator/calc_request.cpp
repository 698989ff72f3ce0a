#include "calculator/calc_request.hpp"

#include "calculator/number_text.hpp"
#include "engine/binomial.hpp"

#include <cmath>
#include <cstdint>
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

// Text its reader does not accept is reported as typed, without the surrounding white
// space, under the field's message.
std::string Unreadable(const char* message, std::string_view text) {
  return message + std::string(TrimNumberWhiteSpace(text));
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

// The report block in the four pieces the window adds to its log one by one.
struct Report {
  std::string p;
  std::string n;
  std::string lower;
  std::string upper;
};

// A probability, or with logarithms its logarithm, in the form the report's tails take.
template <typename Value, typename LogValue>
std::string WriteProbability(const ReportForm& form, const NumberFormat& format, Value value,
                             LogValue logValue) {
  if (form.logarithms) {
    return WriteGeneral(logValue(), format, form.tailDigits > 0 ? form.tailDigits : 15);
  }
  if (form.tailDigits > 0) {
    return WriteGeneral(value(), format, form.tailDigits);
  }
  return WriteFixed(value(), format);
}

Report MakeReport(const Request& request, const NumberFormat& format, const ReportForm& form) {
  // Named copies, not a structured binding: the lambdas below capture them.
  const double p = request.p;
  const std::int32_t n = request.n;
  const std::int32_t x = request.x;
  const std::string xWritten = WriteInteger(x, format);
  // The window's fixed form keeps the engine's default tails; every other form shows digits
  // that only the accurate path gives.
  const bool accurate = form.tailDigits > 0;
  const std::string lower = WriteProbability(
      form, format, [&] { return accurate ? LowerTailAccurate(p, n, x) : LowerTail(p, n, x); },
      [&] { return LogLowerTail(p, n, x); });
  const std::string upper = WriteProbability(
      form, format, [&] { return accurate ? UpperTailAccurate(p, n, x) : UpperTail(p, n, x); },
      [&] { return LogUpperTail(p, n, x); });
  const char* const lowerLabel = form.logarithms ? "\nlog Prob(Sn <= " : "\nProb(Sn <= ";
  const char* const upperLabel = form.logarithms ? "log Prob(Sn >= " : "Prob(Sn >= ";
  Report report{"\np = " + WriteGeneral(p, format), "\nn = " + WriteInteger(n, format),
                lowerLabel + xWritten + ") = " + lower + "\n",
                upperLabel + xWritten + ") = " + upper + "\n"};
  if (form.point) {
    const char* const pointLabel = form.logarithms ? "log Prob(Sn = " : "Prob(Sn = ";
    report.upper += pointLabel + xWritten + ") = " +
                    WriteProbability(
                        form, format, [&] { return PointProbability(p, n, x); },
                        [&] { return LogPointProbability(p, n, x); }) +
                    "\n";
  }
  return report;
}

}  // namespace

CalcOutcome Calculate(std::string_view p, std::string_view n, std::string_view x,
                      const NumberFormat& format, const ReportForm& form) {
  const std::string_view texts[] = {p, n, x};
  const auto request =
      CheckRequest([&texts](InputField field) { return texts[static_cast<int>(field)]; }, format);
  if (!request.value) {
    return {false, request.message};
  }
  const Report report = MakeReport(*request.value, format, form);
  return {true, report.p + report.n + report.lower + report.upper};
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

  const Report report = MakeReport(*request.value, format, ReportForm{});
  window.ReplaceLogText(window.ReadLogText() + report.p);
  window.ReplaceLogText(window.ReadLogText() + report.n);
  window.ReplaceLogText(window.ReadLogText() + report.lower);
  window.AppendToLog(report.upper);

  window.FocusLogAndScrollToCaret();
  window.SetStatusText(kStatusFinished);
  window.FocusExit();
}

}  // namespace Pellmora
