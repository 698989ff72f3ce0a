#include "calculator/calc_request.hpp"

#include "engine/binomial.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace Pellmora {

namespace {

// Reads a field; text its reader does not accept is reported as typed, without the
// surrounding white space, under the field's message.
template <typename Reader>
auto ReadField(WindowOperations& window, InputField field, const char* message, Reader read) {
  const std::string text = window.ReadFieldText(field);
  auto value = read(text);
  if (!value) {
    window.ShowMessage(message + std::string(TrimNumberWhiteSpace(text)));
  }
  return value;
}

}  // namespace

void RunCalcRequest(WindowOperations& window, const NumberFormat& format) {
  window.SetStatusText(kStatusBusy);
  window.RepaintNow();
  window.ProcessPendingEvents();

  const auto readCount = [&format](std::string_view text) { return ReadCount(text, format); };
  const auto p = ReadField(window, InputField::P, kInvalidP, [&format](std::string_view text) {
    return ReadProbability(text, format);
  });
  if (!p) {
    return;
  }
  // NaN is no probability: rejected like a value out of range.
  if (*p < 0.0 || *p > 1.0 || std::isnan(*p)) {
    window.ShowMessage(kInvalidP + WriteGeneral(*p, format));
    return;
  }
  const auto n = ReadField(window, InputField::N, kInvalidN, readCount);
  if (!n) {
    return;
  }
  if (*n < 1) {
    window.ShowMessage(kInvalidN + WriteInteger(*n, format));
    return;
  }
  const auto x = ReadField(window, InputField::X, kInvalidX, readCount);
  if (!x) {
    return;
  }
  if (*x < 0 || *x > *n) {
    window.ShowMessage(kInvalidX + WriteInteger(*x, format));
    return;
  }

  const double lower = LowerTail(*p, *n, *x);
  const std::string xWritten = WriteInteger(*x, format);
  window.ReplaceLogText(window.ReadLogText() + "\np = " + WriteGeneral(*p, format));
  window.ReplaceLogText(window.ReadLogText() + "\nn = " + WriteInteger(*n, format));
  window.ReplaceLogText(window.ReadLogText() + "\nProb(Sn <= " + xWritten +
                        ") = " + WriteFixed(lower, format) + "\n");

  const double upper = UpperTail(*p, *n, *x);
  window.AppendToLog("Prob(Sn >= " + xWritten + ") = " + WriteFixed(upper, format) + "\n");

  window.FocusLogAndScrollToCaret();
  window.SetStatusText(kStatusFinished);
  window.FocusExit();
}

}  // namespace Pellmora
