// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "win32/form1.hpp"

#include "design/form1_design.hpp"
#include "numberformat/utf16.hpp"
#include "win32/control_id.hpp"
#include "win32/display_scale.hpp"

#include <richedit.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Pellmora {

namespace {

// What a field keeps, as the README says.
constexpr WPARAM kFieldLimit = 32767;
// The room a message box takes around its text, in its font, a little more than Wine's box
// takes: margins of 3 average character widths (the unit of dialog layouts) left and right of
// the text, and 8 lines above and below it with the OK button. The box breaks a line at its
// spaces once it is wider than 44 average characters (Wine's width; a wider box breaks fewer).
constexpr int kMessageMarginCharacters = 3;
constexpr int kMessageChromeLines = 8;
constexpr int kMessageWrapCharacters = 44;
constexpr const wchar_t* kWindowClass = L"Pellmora.Form1";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = 0;

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The log keeps a paragraph break as a single CR, whatever line break it was given, and
// gives its text back with LF.
std::string AsStoredInLog(std::string_view text) {
  std::string stored;
  stored.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      stored += '\n';
    } else {
      stored += text[i];
    }
  }
  return stored;
}

HFONT CreateDesignFont(const std::wstring& face, double points, UINT dpi) {
  LOGFONTW font{};
  font.lfHeight = FontHeightForPoints(points, dpi);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = Design::kFontCharSet;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// The system's default GUI font, which the stock object holds at the system DPI, at the
// window's DPI.
HFONT CreateDefaultGuiFont(UINT dpi) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  return CreateFontIndirectW(&font);
}

struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

// Every control clips its siblings, so where two overlap the one in front is drawn there.
ControlClass ClassOf(Design::Kind kind) {
  constexpr DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  switch (kind) {
    case Design::Kind::Label:
      return {L"STATIC", child | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case Design::Kind::TextField:
      return {L"EDIT", child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Design::Kind::Button:
      return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case Design::Kind::Log:
      return {MSFTEDIT_CLASS,
              child | WS_TABSTOP | ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN,
              WS_EX_CLIENTEDGE};
  }
  throw std::logic_error("unknown control kind");
}

// Holds back the log's drawing while a request edits it: the control would otherwise repaint
// and scroll at each of its steps, which costs far more than the edits themselves.
class RedrawPause {
 public:
  explicit RedrawPause(HWND control) : control_(control) {
    SendMessageW(control_, WM_SETREDRAW, FALSE, 0);
  }
  ~RedrawPause() {
    SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control_, nullptr, TRUE);
  }
  RedrawPause(const RedrawPause&) = delete;
  RedrawPause& operator=(const RedrawPause&) = delete;

 private:
  HWND control_;
};

// The outer size that gives the client area the design size at the DPI.
SIZE DesignWindowSize(UINT dpi) {
  return WindowSizeForClient(ScaleToDpi(Design::kClientWidth, dpi),
                             ScaleToDpi(Design::kClientHeight, dpi), kWindowStyle, kWindowExStyle,
                             dpi);
}

bool IsKeyboardMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// Whether the control's last line is in view: no vertical scrolling, or scrolled to the end
// (the rich edit control's last position is nMax - nPage, one short of the system's).
bool ShowsEnd(HWND control) {
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof scroll;
  scroll.fMask = SIF_POS | SIF_PAGE | SIF_RANGE;
  if (!GetScrollInfo(control, SB_VERT, &scroll) || scroll.nPage == 0) {
    return true;
  }
  return scroll.nPos + static_cast<int>(scroll.nPage) >= scroll.nMax;
}

}  // namespace

Form1::Form1(HINSTANCE instance, const NumberFormat& format)
    : instance_(instance), numberFormat_(format) {
  try {
    InitializeComponent();
  } catch (...) {
    Release();
    throw;
  }
}

Form1::~Form1() { Release(); }

void Form1::Release() {
  if (window_ != nullptr) {
    DestroyWindow(window_);
  }
  for (const HFONT font : fonts_) {
    DeleteObject(font);
  }
  fonts_.clear();
  // Msftedit.dll stays loaded: after a Copy the clipboard holds a data object of the log's
  // until OleUninitialize hands its text over to the system.
}

void Form1::InitializeComponent() {
  if (LoadLibraryW(L"Msftedit.dll") == nullptr) {
    throw std::runtime_error("The rich edit control (Msftedit.dll) cannot be loaded.");
  }

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  // No icon of its own: the system shows its default application icon. The program's icon
  // (resource 1) is for Explorer, the Start menu and Apps & Features.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("The window class cannot be registered.");
  }

  // Sized for the system DPI first; the window's own DPI is known once it exists.
  const UINT systemDpi = SystemDpi();
  const SIZE size = DesignWindowSize(systemDpi);
  const std::wstring title = ToUtf16(Design::kTitle);
  CreateWindowExW(kWindowExStyle, kWindowClass, title.c_str(), kWindowStyle, CW_USEDEFAULT,
                  CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance_, this);
  if (window_ == nullptr) {
    throw std::runtime_error("The window cannot be created.");
  }
  dpi_ = WindowDpi(window_);
  japaneseFace_ = ChooseJapaneseUiFace(ToUtf16(Design::kFontFamily));

  // Created in the add order, each behind the ones before it: the first added is frontmost.
  for (const std::string_view name : Design::kAddOrder) {
    const Design::Control& control = Design::Find(name);
    const ControlClass kind = ClassOf(control.kind);
    const auto id = static_cast<INT_PTR>(ControlId(control.name));
    const std::wstring text =
        ToUtf16(control.kind == Design::Kind::TextField ? FieldDefault(control.text, numberFormat_)
                                                        : std::string(control.text));
    const HWND handle =
        CreateWindowExW(kind.exStyle, kind.className, text.c_str(), kind.style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(id), instance_, nullptr);
    if (handle == nullptr) {
      throw std::runtime_error("A control of the window cannot be created.");
    }
    SetWindowPos(handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Handle(name) = handle;
  }

  // The log holds plain text of any length and reports the user's edits, which make the
  // kept copy of its text stale.
  SendMessageW(richTextBox1, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO, 0);
  SendMessageW(richTextBox1, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessageW(richTextBox1, EM_SETEVENTMASK, 0, ENM_CHANGE);
  SetWindowLongPtrW(richTextBox1, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  logProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(richTextBox1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LogProcedure)));
  for (const HWND field : {textBox1, textBoxN, textBoxX}) {
    SendMessageW(field, EM_SETLIMITTEXT, kFieldLimit, 0);
  }

  if (dpi_ != systemDpi) {
    const SIZE scaled = DesignWindowSize(dpi_);
    SetWindowPos(window_, nullptr, 0, 0, scaled.cx, scaled.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ApplyLayout();

  // The p field is first in the focus order: it has the focus when the window opens, with
  // its text selected as when the focus arrives by Tab.
  SendMessageW(textBox1, EM_SETSEL, 0, -1);
  lastFocus_ = textBox1;
}

void Form1::ApplyLayout() {
  std::vector<HFONT> previous = std::exchange(fonts_, {});
  const HFONT defaultFont = CreateDefaultGuiFont(dpi_);
  fonts_.push_back(defaultFont);
  std::vector<std::pair<double, HFONT>> designFonts;
  const auto designFont = [&](double points) {
    for (const auto& [size, font] : designFonts) {
      if (size == points) {
        return font;
      }
    }
    const HFONT font = CreateDesignFont(japaneseFace_, points, dpi_);
    designFonts.emplace_back(points, font);
    fonts_.push_back(font);
    return font;
  };

  for (const Design::Control& control : Design::kControls) {
    const HWND handle = Handle(control.name);
    const HFONT font = control.fontPoints == 0 ? defaultFont : designFont(control.fontPoints);
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const int x = ScaleToDpi(control.x, dpi_);
    const int y = ScaleToDpi(control.y, dpi_);
    if (control.kind == Design::Kind::Label) {
      SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetAutoSizedText(handle, WindowText(handle));
    } else {
      SetWindowPos(handle, nullptr, x, y, ScaleToDpi(control.width, dpi_),
                   ScaleToDpi(control.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  LayoutLog();
  for (const HFONT font : previous) {
    DeleteObject(font);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

void Form1::LayoutLog() {
  static constexpr const Design::Control& log = Design::Find("richTextBox1");
  RECT client{};
  GetClientRect(window_, &client);
  const int extraWidth = client.right - ScaleToDpi(Design::kClientWidth, dpi_);
  const int extraHeight = client.bottom - ScaleToDpi(Design::kClientHeight, dpi_);
  // The control keeps its top line when it shrinks, which would hide the newest lines of a
  // log that showed its end: such a log is scrolled to its end again.
  const bool showedEnd = ShowsEnd(richTextBox1);
  SetWindowPos(richTextBox1, nullptr, 0, 0, std::max(0, ScaleToDpi(log.width, dpi_) + extraWidth),
               std::max(0, ScaleToDpi(log.height, dpi_) + extraHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (showedEnd) {
    SendMessageW(richTextBox1, WM_VSCROLL, SB_BOTTOM, 0);
  }
}

// The design size, or the monitor's work area where that is smaller, so that the window can
// always be made to fit its screen.
MINMAXINFO Form1::MinimumSize(MINMAXINFO limits) const {
  // The frame as the system draws it, which need not be at the window's DPI.
  RECT outer{};
  RECT client{};
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  const SIZE design{
      ScaleToDpi(Design::kClientWidth, dpi_) + (outer.right - outer.left) - client.right,
      ScaleToDpi(Design::kClientHeight, dpi_) + (outer.bottom - outer.top) - client.bottom};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  limits.ptMinTrackSize.x = std::min<LONG>(design.cx, monitor.rcWork.right - monitor.rcWork.left);
  limits.ptMinTrackSize.y = std::min<LONG>(design.cy, monitor.rcWork.bottom - monitor.rcWork.top);
  return limits;
}

// Labels size themselves to their text, growing right and down from their top-left corner.
void Form1::SetAutoSizedText(HWND label, const std::wstring& text) {
  SetWindowTextW(label, text.c_str());
  const HDC context = GetDC(label);
  const HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT extent{};
  DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(context, previous);
  ReleaseDC(label, context);
  SetWindowPos(label, nullptr, 0, 0, extent.right - extent.left, extent.bottom - extent.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form1::ShowDialog() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  MSG message{};
  int exitCode = 0;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      exitCode = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1) {
      exitCode = 1;
      break;
    }
    Dispatch(message);
  }
  if (failure_) {
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  return exitCode;
}

void Form1::Dispatch(MSG& message) {
  if (window_ != nullptr && IsKeyboardMessage(message.message) &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
    if (HandleKey(message)) {
      return;
    }
    // The log takes every other key itself, Return included.
    if (message.hwnd != richTextBox1 && IsDialogMessageW(window_, &message)) {
      return;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// Tab follows the design's focus order rather than the controls' stacking order, which is
// the add order; Return presses the focused button and nothing else (there is no accept
// button), and Escape does not close the window (there is no cancel button).
bool Form1::HandleKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) {
    return false;
  }
  const HWND focus = GetFocus();
  const bool onButton = focus == buttonOK || focus == buttonCopy || focus == buttonExit;
  switch (message.wParam) {
    case VK_TAB:
      // Ctrl+Tab types a tab character into the log.
      if (focus == richTextBox1 && GetKeyState(VK_CONTROL) < 0) {
        return false;
      }
      MoveFocus(GetKeyState(VK_SHIFT) >= 0);
      return true;
    case VK_RETURN:
      if (focus == richTextBox1) {
        return false;
      }
      if (onButton) {
        SendMessageW(focus, BM_CLICK, 0, 0);
      }
      return true;
    case VK_ESCAPE:
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (!onButton) {
        return false;
      }
      MoveFocus(message.wParam == VK_RIGHT || message.wParam == VK_DOWN);
      return true;
    default:
      return false;
  }
}

void Form1::MoveFocus(bool forward) {
  std::array<HWND, Design::kTabOrder.size()> order{};
  std::transform(Design::kTabOrder.begin(), Design::kTabOrder.end(), order.begin(),
                 [this](std::string_view name) { return Handle(name); });
  const auto current = std::find(order.begin(), order.end(), GetFocus());
  std::size_t next = 0;
  if (current != order.end()) {
    const auto index = static_cast<std::size_t>(current - order.begin());
    next = (index + (forward ? 1 : order.size() - 1)) % order.size();
  } else if (!forward) {
    next = order.size() - 1;
  }
  FocusControl(order[next]);
  if (order[next] == textBox1 || order[next] == textBoxN || order[next] == textBoxX) {
    SendMessageW(order[next], EM_SETSEL, 0, -1);
  }
  // The user navigates by keyboard: show where the focus is.
  SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void Form1::FocusControl(HWND control) {
  SetFocus(control);
  lastFocus_ = control;
}

void Form1::Close() { clicks_.Click(WindowAction::Exit); }

void Form1::Run(WindowAction action) {
  // Nothing is left to act on once the window is gone.
  if (window_ == nullptr) {
    return;
  }
  switch (action) {
    case WindowAction::Calc:
      buttonOK_Click();
      return;
    case WindowAction::Copy:
      buttonCopy_Click();
      return;
    case WindowAction::Exit:
      buttonExit_Click();
      return;
  }
}

// A mouse button, or a key on a button, that reaches the window while a Calc processes
// pending events is left for the message loop with all that follows it: handled there, a
// press and its release make one click whatever the request does in between (its focus
// move would otherwise end a press held on the Calc button).
bool Form1::DefersToAfterRequest(const MSG& message) const {
  const UINT m = message.message;
  const bool mouseButton =
      (m >= WM_LBUTTONDOWN && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL && m != WM_MOUSEHWHEEL) ||
      (m >= WM_NCLBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK);
  const bool keyOnButton =
      IsKeyboardMessage(m) &&
      (message.hwnd == buttonOK || message.hwnd == buttonCopy || message.hwnd == buttonExit);
  return mouseButton || keyOnButton;
}

LRESULT CALLBACK Form1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Form1* form = nullptr;
  if (message == WM_NCCREATE) {
    form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->window_ = window;
  } else {
    form = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (form == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // A failure must not unwind through the system's frames: it ends the message loop and
  // passes on from ShowDialog.
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (...) {
    form->failure_ = std::current_exception();
    PostQuitMessage(1);
    return 0;
  }
}

LRESULT CALLBACK Form1::LogProcedure(HWND log, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(log, GWLP_USERDATA));
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  try {
    switch (message) {
      case WM_PASTE:
        form->PasteIntoLog();
        return 0;
      case WM_KEYDOWN:
        if ((wParam == 'V' && control && !alt) ||
            (wParam == VK_INSERT && shift && !control && !alt)) {
          form->PasteIntoLog();
          return 0;
        }
        if (wParam == 'A' && control && !alt) {
          form->SelectWholeLog();
          return 0;
        }
        break;
      case WM_CHAR:
        // The characters that Ctrl+V and Ctrl+A translate to, already handled.
        if (wParam == 0x16 || wParam == 0x01) {
          return 0;
        }
        break;
      case WM_CONTEXTMENU:
        form->ShowLogMenu(lParam);
        return 0;
      default:
        break;
    }
  } catch (...) {
    form->failure_ = std::current_exception();
    PostQuitMessage(1);
    return 0;
  }
  return CallWindowProcW(form->logProcedure_, log, message, wParam, lParam);
}

void Form1::PasteIntoLog() {
  // Nothing on the clipboard, or no text on it, pastes nothing.
  std::wstring text;
  if (!OpenClipboard(window_)) {
    return;
  }
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
      text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (text.empty()) {
    return;
  }
  // The log keeps each line break as one CR, as it stores Return.
  std::wstring stored;
  stored.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
      ++i;
    }
    stored += text[i] == L'\n' ? L'\r' : text[i];
  }
  SendMessageW(richTextBox1, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(stored.c_str()));
  SendMessageW(richTextBox1, EM_SCROLLCARET, 0, 0);
}

// The edit commands of a text field, which the rich edit control does not offer itself.
void Form1::ShowLogMenu(LPARAM at) {
  enum Command : UINT { Undo = 1, Cut, Copy, Paste, Delete, SelectAll };
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(richTextBox1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  const UINT selection = start != end ? MF_ENABLED : MF_GRAYED;
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, SendMessageW(richTextBox1, EM_CANUNDO, 0, 0) ? MF_ENABLED : MF_GRAYED, Undo,
              L"&Undo");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, selection, Cut, L"Cu&t");
  AppendMenuW(menu, selection, Copy, L"&Copy");
  AppendMenuW(menu, IsClipboardFormatAvailable(CF_UNICODETEXT) ? MF_ENABLED : MF_GRAYED, Paste,
              L"&Paste");
  AppendMenuW(menu, selection, Delete, L"&Delete");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_ENABLED, SelectAll, L"Select &All");
  POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (at == -1) {
    // From the keyboard: at the log's top-left corner.
    point = {0, 0};
    ClientToScreen(richTextBox1, &point);
  }
  const auto command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, window_, nullptr));
  DestroyMenu(menu);
  switch (command) {
    case Undo:
      SendMessageW(richTextBox1, EM_UNDO, 0, 0);
      break;
    case Cut:
      SendMessageW(richTextBox1, WM_CUT, 0, 0);
      break;
    case Copy:
      SendMessageW(richTextBox1, WM_COPY, 0, 0);
      break;
    case Paste:
      PasteIntoLog();
      break;
    case Delete:
      SendMessageW(richTextBox1, WM_CLEAR, 0, 0);
      break;
    case SelectAll:
      SelectWholeLog();
      break;
    default:
      break;
  }
}

LRESULT Form1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = window_;
  switch (message) {
    case WM_COMMAND: {
      const auto from = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      // The dialog keys' IDOK and IDCANCEL come from no control and are ignored.
      if (code == BN_CLICKED && from != nullptr &&
          (from == buttonOK || from == buttonCopy || from == buttonExit)) {
        clicks_.Click(from == buttonOK     ? WindowAction::Calc
                      : from == buttonCopy ? WindowAction::Copy
                                           : WindowAction::Exit);
      } else if (code == EN_CHANGE && from == richTextBox1 && !ownLogEdit_) {
        logText_.Invalidate();
      }
      return 0;
    }
    case WM_ACTIVATE:
      // As a dialog does: the focus leaves with the window and comes back where it was.
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (const HWND focus = GetFocus(); focus != nullptr && IsChild(window_, focus)) {
          lastFocus_ = focus;
        }
      } else if (HIWORD(wParam) == 0 && lastFocus_ != nullptr) {
        SetFocus(lastFocus_);
      }
      return 0;
    case WM_SETFOCUS:
      if (lastFocus_ != nullptr) {
        SetFocus(lastFocus_);
      }
      return 0;
    case WM_GETDPISCALEDSIZE: {
      // The client area keeps the design size at the new DPI.
      *reinterpret_cast<SIZE*>(lParam) = DesignWindowSize(static_cast<UINT>(wParam));
      return TRUE;
    }
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyLayout();
      return 0;
    }
    case WM_CLOSE:
      Close();
      return 0;
    case WM_GETMINMAXINFO:
      if (richTextBox1 != nullptr) {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits = MinimumSize(limits);
      }
      return 0;
    case WM_SIZE:
      if (richTextBox1 != nullptr) {
        LayoutLog();
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      controls_.fill(nullptr);
      lastFocus_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Form1::buttonOK_Click() { RunCalcRequest(*this, numberFormat_); }

void Form1::buttonCopy_Click() {
  SelectWholeLog();
  // An empty selection would empty the clipboard: it keeps what it held.
  if (LogLength() > 0) {
    SendMessageW(richTextBox1, WM_COPY, 0, 0);
  }
  ShowMessage(kCopied);
}

void Form1::buttonExit_Click() { DestroyWindow(window_); }

void Form1::SetStatusText(const std::string& text) { SetAutoSizedText(labelMsg, ToUtf16(text)); }

void Form1::RepaintNow() {
  RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Form1::ProcessPendingEvents() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT || DefersToAfterRequest(message) ||
        !PeekMessageW(&message, message.hwnd, message.message, message.message, PM_REMOVE)) {
      // Left for the message loop (which ends on WM_QUIT).
      return;
    }
    Dispatch(message);
  }
}

std::string Form1::ReadFieldText(InputField field) {
  switch (field) {
    case InputField::P:
      return ToUtf8(WindowText(textBox1));
    case InputField::N:
      return ToUtf8(WindowText(textBoxN));
    case InputField::X:
      return ToUtf8(WindowText(textBoxX));
  }
  return {};
}

void Form1::ShowMessage(const std::string& text) {
  // A field holds up to 32767 characters, which the box would echo in a line wider or a
  // column taller than any screen, its OK button out of reach: only what the monitor's work
  // area cannot hold, measured in the box's own font, is cut.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  const HDC context = GetDC(window_);
  const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  const HGDIOBJ previous = SelectObject(context, font);
  TEXTMETRICW fontMetrics{};
  GetTextMetricsW(context, &fontMetrics);
  const int lineHeight = std::max(1, static_cast<int>(fontMetrics.tmHeight));
  // The average character width as dialog units take it: of the Latin letters, rounded.
  SIZE letters{};
  GetTextExtentPoint32W(context, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                        &letters);
  const int average = std::max(1, static_cast<int>((letters.cx / 26 + 1) / 2));
  const int frameWidth = GetSystemMetrics(SM_CXFIXEDFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  const int frameHeight = GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  const int maxWidth = std::max(1, static_cast<int>(monitor.rcWork.right - monitor.rcWork.left) -
                                       2 * frameWidth - 2 * kMessageMarginCharacters * average);
  const int maxHeight =
      std::max(lineHeight, static_cast<int>(monitor.rcWork.bottom - monitor.rcWork.top) -
                               GetSystemMetrics(SM_CYCAPTION) - 2 * frameHeight -
                               kMessageChromeLines * lineHeight);
  const auto width = [context](std::string_view line) {
    const std::wstring wide = ToUtf16(line);
    SIZE extent{};
    GetTextExtentPoint32W(context, wide.c_str(), static_cast<int>(wide.size()), &extent);
    return static_cast<int>(extent.cx);
  };
  // The height of the text as the box lays it out, lines broken at their spaces.
  const auto height = [context, wrap = std::min(maxWidth, kMessageWrapCharacters * average)](
                          const std::string& fitted) {
    const std::wstring wide = ToUtf16(fitted);
    RECT rect{0, 0, wrap, 0};
    return DrawTextW(context, wide.c_str(), static_cast<int>(wide.size()), &rect,
                     DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
  };
  // Lines broken by the box take more than one line each: fewer lines are kept, in
  // proportion to the height over, until the whole text fits.
  int maxLines = std::max(1, maxHeight / lineHeight);
  std::string fitted = FitMessage(text, width, maxWidth, maxLines);
  for (int shown = height(fitted); shown > maxHeight && maxLines > 1; shown = height(fitted)) {
    maxLines = std::clamp(static_cast<int>(static_cast<long long>(maxLines) * maxHeight / shown), 1,
                          maxLines - 1);
    fitted = FitMessage(text, width, maxWidth, maxLines);
  }
  SelectObject(context, previous);
  DeleteObject(font);
  ReleaseDC(window_, context);
  const std::wstring shown = ToUtf16(fitted);
  MessageBoxW(window_, shown.c_str(), L"", MB_OK);
}

// Up to the end of the text, not beyond: a selection of (0, -1) also takes the paragraph mark
// after the text in Wine's rich edit control, and a copy of it then leaves a character or two
// after the text's terminating NUL in the clipboard's block, which Wine passes on to X.
void Form1::SelectWholeLog() {
  CHARRANGE all{0, LogLength()};
  SendMessageW(richTextBox1, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}

LONG Form1::LogLength() const {
  // Characters as the control counts them, a paragraph break as one.
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  return static_cast<LONG>(
      SendMessageW(richTextBox1, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
}

const std::string& Form1::LogText() {
  return logText_.Get([this] {
    std::wstring text(static_cast<std::size_t>(LogLength()) + 1, L'\0');
    GETTEXTEX request{};
    request.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // Without GT_USECRLF each paragraph break comes as the single CR the control keeps.
    request.flags = GT_DEFAULT;
    request.codepage = 1200;
    text.resize(static_cast<std::size_t>(SendMessageW(richTextBox1, EM_GETTEXTEX,
                                                      reinterpret_cast<WPARAM>(&request),
                                                      reinterpret_cast<LPARAM>(text.data()))));
    std::replace(text.begin(), text.end(), L'\r', L'\n');
    return ToUtf8(text);
  });
}

void Form1::InsertAtLogEnd(const std::string& text) {
  const LONG end = LogLength();
  const std::wstring wide = ToUtf16(text);
  const bool wasOwnEdit = std::exchange(ownLogEdit_, true);
  SendMessageW(richTextBox1, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(richTextBox1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
  ownLogEdit_ = wasOwnEdit;
  logText_.Appended(AsStoredInLog(text));
  // As after setting the whole text, and so that a report is never half undone, Ctrl+Z
  // stops at the user's own edits.
  SendMessageW(richTextBox1, EM_EMPTYUNDOBUFFER, 0, 0);
}

std::string Form1::ReadLogText() { return LogText(); }

void Form1::ReplaceLogText(const std::string& text) {
  const std::optional<std::string_view> added = LogTextCache::AddedAtEnd(LogText(), text);
  if (!added) {
    const std::wstring wide = ToUtf16(text);
    SetWindowTextW(richTextBox1, wide.c_str());
    logText_.Invalidate();
    return;
  }
  // The request only ever adds at the end. Setting the whole text would lay out the whole
  // log anew, three times per Calc, so only the new part is inserted; as after setting the
  // whole text, the caret then stands at the start.
  const RedrawPause pause(richTextBox1);
  InsertAtLogEnd(std::string(*added));
  SendMessageW(richTextBox1, EM_SETSEL, 0, 0);
}

void Form1::AppendToLog(const std::string& text) {
  // Inserted at the end wherever the user's caret or selection is; the caret stays after it.
  // Drawn at once: this edit also brings the scroll bar up to date with the earlier ones.
  InsertAtLogEnd(text);
}

void Form1::FocusLogAndScrollToCaret() {
  FocusControl(richTextBox1);
  SendMessageW(richTextBox1, EM_SCROLLCARET, 0, 0);
}

void Form1::FocusExit() { FocusControl(buttonExit); }

}  // namespace Pellmora
