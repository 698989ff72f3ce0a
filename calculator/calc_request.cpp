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

// The report block in the four pieces the window adds to its log one by one.
struct Report {
  std::string p;
  std::string n;
  std::string lower;
  std::string upper;
};

Report MakeReport(double p, std::int32_t n, std::int32_t x, const NumberFormat& format,
                  const ReportForm& form) {
  const std::string xWritten = WriteInteger(x, format);
  std::string lower;
  std::string upper;
  if (form.tailDigits > 0) {
    lower = WriteGeneral(LowerTailAccurate(p, n, x), format, form.tailDigits);
    upper = WriteGeneral(UpperTailAccurate(p, n, x), format, form.tailDigits);
  } else {
    lower = WriteFixed(LowerTail(p, n, x), format);
    upper = WriteFixed(UpperTail(p, n, x), format);
  }
  return {"\np = " + WriteGeneral(p, format), "\nn = " + WriteInteger(n, format),
          "\nProb(Sn <= " + xWritten + ") = " + lower + "\n",
          "Prob(Sn >= " + xWritten + ") = " + upper + "\n"};
}

}  // namespace

CalcOutcome Calculate(std::string_view p, std::string_view n, std::string_view x,
                      const NumberFormat& format, const ReportForm& form) {
  const auto checkedP = CheckP(p, format);
  if (!checkedP.value) {
    return {false, checkedP.message};
  }
  const auto checkedN = CheckN(n, format);
  if (!checkedN.value) {
    return {false, checkedN.message};
  }
  const auto checkedX = CheckX(x, *checkedN.value, format);
  if (!checkedX.value) {
    return {false, checkedX.message};
  }
  const Report report = MakeReport(*checkedP.value, *checkedN.value, *checkedX.value, format, form);
  return {true, report.p + report.n + report.lower + report.upper};
}

void RunCalcRequest(WindowOperations& window, const NumberFormat& format) {
  window.SetStatusText(kStatusBusy);
  window.RepaintNow();
  window.ProcessPendingEvents();

  const auto p = CheckP(window.ReadFieldText(InputField::P), format);
  if (!p.value) {
    window.ShowMessage(p.message);
    return;
  }
  const auto n = CheckN(window.ReadFieldText(InputField::N), format);
  if (!n.value) {
    window.ShowMessage(n.message);
    return;
  }
  const auto x = CheckX(window.ReadFieldText(InputField::X), *n.value, format);
  if (!x.value) {
    window.ShowMessage(x.message);
    return;
  }

  const Report report = MakeReport(*p.value, *n.value, *x.value, format, ReportForm{});
  window.ReplaceLogText(window.ReadLogText() + report.p);
  window.ReplaceLogText(window.ReadLogText() + report.n);
  window.ReplaceLogText(window.ReadLogText() + report.lower);
  window.AppendToLog(report.upper);

  window.FocusLogAndScrollToCaret();
  window.SetStatusText(kStatusFinished);
  window.FocusExit();
}

}  // namespace Pellmora
