// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/calc_request.hpp"
#include "calculator/window_common.hpp"
#include "design/form1_design.hpp"

#include <array>

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Pellmora {

// The calculator's one window, on plain Win32. Each control's window text is its design
// text; its control id is 100 plus its row in the design table.
class Form1 : private WindowOperations {
 public:
  Form1(HINSTANCE instance, const NumberFormat& format);
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Shows the window and runs its message loop until it has closed; returns the exit code.
  int ShowDialog();

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The log's own messages first pass here: its paste is the window's.
  static LRESULT CALLBACK LogProcedure(HWND log, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void InitializeComponent();
  void Release();
  HWND& Handle(std::string_view name) { return controls_[Design::Row(name)]; }
  // Positions, sizes and fonts at the window's DPI.
  void ApplyLayout();
  // The log takes the client area's width and height beyond the design's.
  void LayoutLog();
  MINMAXINFO MinimumSize(MINMAXINFO limits) const;
  void SetAutoSizedText(HWND label, const std::wstring& text);

  // The window's share of the message loop: keys this window handles itself, then the
  // dialog keys, then plain dispatch.
  void Dispatch(MSG& message);
  bool HandleKey(const MSG& message);
  void MoveFocus(bool forward);
  void FocusControl(HWND control);
  void Close();
  void Run(WindowAction action);
  bool DefersToAfterRequest(const MSG& message) const;
  // Ctrl+V, Shift+Insert, WM_PASTE and the context menu's Paste in the log: the clipboard's
  // text in place of the selection, as one edit that can be undone.
  void PasteIntoLog();
  void ShowLogMenu(LPARAM at);
  // Ctrl+A, the context menu's Select All and Copy: the log's whole text.
  void SelectWholeLog();

  void buttonOK_Click();
  void buttonCopy_Click();
  void buttonExit_Click();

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

  const std::string& LogText();
  LONG LogLength() const;
  // Puts the text at the end of the log, as one edit that cannot be undone.
  void InsertAtLogEnd(const std::string& text);

  const HINSTANCE instance_;
  // A failure in a message handler, passed on from ShowDialog.
  std::exception_ptr failure_;
  const NumberFormat numberFormat_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  std::wstring japaneseFace_;
  std::vector<HFONT> fonts_;
  // The control that had the focus when the window was last deactivated.
  HWND lastFocus_ = nullptr;
  WNDPROC logProcedure_ = nullptr;
  // Clicks and closes, each run after the action that runs when it arrives.
  ClickQueue clicks_{[this](WindowAction action) { Run(action); }};
  LogTextCache logText_;
  bool ownLogEdit_ = false;

  // By row of the design table.
  std::array<HWND, Design::kControls.size()> controls_{};
  HWND& textBox1 = Handle("textBox1");
  HWND& buttonCopy = Handle("buttonCopy");
  HWND& richTextBox1 = Handle("richTextBox1");
  HWND& buttonExit = Handle("buttonExit");
  HWND& buttonOK = Handle("buttonOK");
  HWND& textBoxX = Handle("textBoxX");
  HWND& textBoxN = Handle("textBoxN");
  HWND& labelMsg = Handle("labelMsg");
};

}  // namespace Pellmora
