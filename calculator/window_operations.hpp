// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace Pellmora {

enum class InputField { P, N, X };

// What the Calc request needs from the window; all texts are UTF-8.
class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  virtual void SetStatusText(const std::string& text) = 0;
  // Does the window's pending paint work at once.
  virtual void RepaintNow() = 0;
  // Handles every queued window event once, then returns.
  virtual void ProcessPendingEvents() = 0;
  virtual std::string ReadFieldText(InputField field) = 0;
  // A modal box with the text, an empty caption and one OK button; returns when dismissed.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual std::string ReadLogText() = 0;
  virtual void ReplaceLogText(const std::string& text) = 0;
  // Adds the text at the end of the log and leaves the caret after it.
  virtual void AppendToLog(const std::string& text) = 0;
  virtual void FocusLogAndScrollToCaret() = 0;
  virtual void FocusExit() = 0;
};

}  // namespace Pellmora
