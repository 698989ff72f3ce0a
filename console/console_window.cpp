/*
 * Carries out the window operations on strings in memory: SetFields supplies what ReadFieldText
 * returns, and the log and message stay until the caller takes them.
 */
#include "console/console_window.hpp"

#include <utility>

namespace Pellmora {

void ConsoleWindow::SetFields(std::string p, std::string n, std::string x) {
  p_ = std::move(p);
  n_ = std::move(n);
  x_ = std::move(x);
}

// The exchange leaves the log surely empty, which a move alone would not promise.
std::string ConsoleWindow::TakeLog() { return std::exchange(log_, std::string()); }

std::optional<std::string> ConsoleWindow::TakeMessage() {
  return std::exchange(message_, std::nullopt);
}

void ConsoleWindow::SetStatusText(const std::string& /*text*/) {}
void ConsoleWindow::RepaintNow() {}
void ConsoleWindow::ProcessPendingEvents() {}

std::string ConsoleWindow::ReadFieldText(InputField field) {
  switch (field) {
    case InputField::P:
      return p_;
    case InputField::N:
      return n_;
    case InputField::X:
      return x_;
  }
  return {};
}

// Returns at once; a second message before TakeMessage replaces the first.
void ConsoleWindow::ShowMessage(const std::string& text) { message_ = text; }
std::string ConsoleWindow::ReadLogText() { return log_; }
void ConsoleWindow::ReplaceLogText(const std::string& text) { log_ = text; }
void ConsoleWindow::AppendToLog(const std::string& text) { log_ += text; }
void ConsoleWindow::FocusLogAndScrollToCaret() {}
void ConsoleWindow::FocusExit() {}

}  // namespace Pellmora
