#include "calc_request.hpp"

#include "binomial.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace Pellmora {

void RunCalcRequest(WindowOperations& window, const NumberFormat& format) {
  window.SetStatusText(kStatusBusy);
  window.RepaintNow();
  window.ProcessPendingEvents();

  // Unreadable text gets the field's message followed by the text as typed; NaN is
  // no probability and is rejected like an out-of-range value.
  const std::string pText = window.ReadFieldText(InputField::P);
  const auto p = ReadProbability(pText, format);
  if (!p) {
    window.ShowMessage(kInvalidP + std::string(TrimNumberWhiteSpace(pText)));
    return;
  }
  if (*p < 0.0 || *p > 1.0 || std::isnan(*p)) {
    window.ShowMessage(kInvalidP + WriteGeneral(*p, format));
    return;
  }

  const std::string nText = window.ReadFieldText(InputField::N);
  const auto n = ReadCount(nText, format);
  if (!n) {
    window.ShowMessage(kInvalidN + std::string(TrimNumberWhiteSpace(nText)));
    return;
  }
  if (*n < 1) {
    window.ShowMessage(kInvalidN + WriteInteger(*n, format));
    return;
  }

  const std::string xText = window.ReadFieldText(InputField::X);
  const auto x = ReadCount(xText, format);
  if (!x) {
    window.ShowMessage(kInvalidX + std::string(TrimNumberWhiteSpace(xText)));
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
