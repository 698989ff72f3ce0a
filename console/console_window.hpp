#pragma once

#include "calculator/calc_request.hpp"

#include <optional>
#include <string>

namespace Pellmora {

// The window operations for a terminal: the fields are given texts, the log is a
// buffer the caller drains, and a message is kept for the caller to print.
class ConsoleWindow final : public WindowOperations {
 public:
  void SetFields(std::string p, std::string n, std::string x);
  // The log text added since the last call, emptied.
  std::string TakeLog();
  // The message of the last request, if it showed one, emptied.
  std::optional<std::string> TakeMessage();

  void SetStatusText(const std::string& text) override;
  void RepaintNow() override;
  void ProcessPendingEvents() override;
  std::string ReadFieldText(InputField field) override;
  void ShowMessage(const std::string& text) override;
  std::string ReadLogText() override;
  void ReplaceLogText(const std::string& text) override;
  void AppendToLog(const std::string& text) override;
  void FocusLogAndScrollToCaret() override;
  void FocusExit() override;

 private:
  std::string p_;
  std::string n_;
  std::string x_;
  std::string log_;
  std::optional<std::string> message_;
};

}  // namespace Pellmora
