// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Reads the running window from another process of the same Wine or Windows session, for the
// end-to-end test: what a screenshot cannot be trusted for. Prints UTF-8 on stdout.
//   form1_probe form        Form1's controls from front to back: name, class, client
//                           rectangle and text; then the control with the keyboard focus,
//                           the client area, the window's DPI and its DPI awareness
//   form1_probe layout DPI  compares the window with the design table scaled to DPI: client
//                           area, stacking order, the rectangles of fields,
//                           buttons and log, the top-left corners of the labels; prints each
//                           mismatch
//   form1_probe box         the visible message box (of any program): its caption, then each
//                           child's text
//   form1_probe button CAPTION  the text of the default button (IDOK) of the visible window
//                           CAPTION (less trailing spaces), and whether it is enabled:
//                           a setup program's page by its Next button
//   form1_probe windows     each visible top-level window: class, caption, its IDOK's text
//   form1_probe calc COUNT  presses Calc COUNT times, as the button's click notifies the window;
//                           prints how long that took
//   form1_probe post NAME...  queues a click of each button NAME, in that order
//   form1_probe set NAME TEXT sets a control's text
//   form1_probe set-file NAME FILE  sets a control's text to FILE's UTF-8 text
//   form1_probe manifest EXE  the manifest embedded in EXE, as the loader reads it
//   form1_probe clipboard   the clipboard's Unicode text, as the system holds it; exits 3
//                           when its block holds more than the text and its NUL, which
//                           Wine passes on to the X clipboard
//   form1_probe face        the face the window draws its Japanese labels with
//   form1_probe log         the log's text, with LF line breaks
//   form1_probe select START END  selects those characters of the log
//   form1_probe top-line    the log's first visible line
//   form1_probe scroll-end  scrolls the log to its end, as dragging its scroll box down does
//   form1_probe put FILE    puts FILE's UTF-8 text on the clipboard as Unicode text
//   form1_probe put-other   puts data on the clipboard in a format that is not text
//   form1_probe paste       sends WM_PASTE to the log; prints how long until the window
//                           answered again
//   form1_probe boxfit      whether the visible message box lies inside its monitor's
//                           work area; prints both rectangles
//   form1_probe resize W H  asks for Form1's outer size; prints the size it took, its client
//                           area and the log's rectangle
//   form1_probe message-font HEIGHT  makes the system's message font, which message boxes
//                           use, HEIGHT pixels high (a LOGFONT height) for the programs
//                           started from now on; prints the height it had
// Exits 1 when the window, box or text is not there.
#include "design/form1_design.hpp"
#include "numberformat/utf16.hpp"
#include "win32/control_id.hpp"
#include "win32/display_scale.hpp"
#include "win32/e2e/layout_check.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Print(std::wstring_view text) {
  const std::string utf8 = Pellmora::ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

std::wstring Text(HWND window) {
  // WM_GETTEXT rather than GetWindowText, which does not ask another process's controls.
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// What the window's process declared in its manifest, as the system applies it to the window.
DPI_AWARENESS Awareness(HWND window) {
  return GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window));
}

HWND Form1() { return FindWindowW(L"Pellmora.Form1", L"Form1"); }

int PrintForm() {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  for (HWND child = GetWindow(form, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
    Print(Pellmora::Testing::ControlName(child) + L"\t" + ClassName(child) + L"\t");
    std::printf("%ld,%ld %ldx%ld\t", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
    Print(Text(child) + L"\n");
  }
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
  Print(L"focus\t" + Pellmora::Testing::ControlName(thread.hwndFocus) + L"\n");
  RECT client{};
  GetClientRect(form, &client);
  std::printf("client\t%ldx%ld\ndpi\t%u\nawareness\t%d\n", client.right, client.bottom,
              Pellmora::WindowDpi(form), static_cast<int>(Awareness(form)));
  return 0;
}

int CheckLayout(UINT dpi) {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  std::vector<std::string> mismatches = Pellmora::Testing::LayoutMismatches(form, dpi);
  if (const UINT windowDpi = Pellmora::WindowDpi(form); windowDpi != dpi) {
    mismatches.push_back("dpi: expected " + std::to_string(dpi) + ", got " +
                         std::to_string(windowDpi));
  }
  for (const std::string& mismatch : mismatches) {
    std::printf("%s\n", mismatch.c_str());
  }
  if (mismatches.empty()) {
    std::printf("layout as designed at %u dpi\n", dpi);
  }
  return mismatches.empty() ? 0 : 1;
}

// A message box: a dialog whose OK button is its IDOK. A setup program's own pages are dialogs
// too, with other buttons there.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  const HWND ok = GetDlgItem(window, IDOK);
  if (IsWindowVisible(window) && ClassName(window) == L"#32770" && ok != nullptr &&
      Text(ok) == L"OK") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

int PrintBox() {
  HWND box = nullptr;
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) {
    return 1;
  }
  Print(L"caption\t" + Text(box) + L"\n");
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child)) {
      Print(ClassName(child) + L"\t" + Text(child) + L"\n");
    }
  }
  return 0;
}

struct ButtonSearch {
  const wchar_t* caption;
  HWND button = nullptr;
};

BOOL CALLBACK FindButton(HWND window, LPARAM found) {
  auto& search = *reinterpret_cast<ButtonSearch*>(found);
  const HWND ok = GetDlgItem(window, IDOK);
  // A setup program's caption takes a page's subcaption, which may be a space.
  std::wstring text = Text(window);
  while (!text.empty() && text.back() == L' ') {
    text.pop_back();
  }
  if (IsWindowVisible(window) && ok != nullptr && text == search.caption) {
    search.button = ok;
    return FALSE;
  }
  return TRUE;
}

int PrintButton(const wchar_t* caption) {
  ButtonSearch search{caption};
  EnumWindows(FindButton, reinterpret_cast<LPARAM>(&search));
  if (search.button == nullptr) {
    return 1;
  }
  Print(Text(search.button) + (IsWindowEnabled(search.button) ? L"\tenabled\n" : L"\tdisabled\n"));
  return 0;
}

BOOL CALLBACK PrintTopWindow(HWND window, LPARAM) {
  if (IsWindowVisible(window)) {
    const HWND ok = GetDlgItem(window, IDOK);
    Print(ClassName(window) + L"\t" + Text(window) + L"\t" +
          (ok == nullptr ? std::wstring(L"-") : Text(ok)) + L"\n");
  }
  return TRUE;
}

int PressCalc(int count) {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  const int id = Pellmora::ControlId("buttonOK");
  const HWND button = GetDlgItem(form, id);
  const ULONGLONG start = GetTickCount64();
  for (int i = 0; i < count; ++i) {
    SendMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
  std::printf("%d Calc requests in %llu ms\n", count, GetTickCount64() - start);
  return 0;
}

// Queues the buttons' clicks all at once, as a user's quick clicks wait while a request runs.
int PostClicks(int count, wchar_t** names) {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const int id = Pellmora::ControlId(Pellmora::ToUtf8(names[i]));
    PostMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(form, id)));
  }
  return 0;
}

int SetText(const wchar_t* name, const wchar_t* text) {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  const HWND control = GetDlgItem(form, Pellmora::ControlId(Pellmora::ToUtf8(name)));
  return SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? 0 : 1;
}

int PrintManifest(const wchar_t* program) {
  const HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    return 1;
  }
  int result = 1;
  if (const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
      resource != nullptr) {
    if (const HGLOBAL data = LoadResource(module, resource); data != nullptr) {
      std::fwrite(LockResource(data), 1, SizeofResource(module, resource), stdout);
      result = 0;
    }
  }
  FreeLibrary(module);
  return result;
}

int PrintClipboard() {
  if (!OpenClipboard(nullptr)) {
    return 1;
  }
  int result = 1;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data)); text != nullptr) {
      const std::size_t units = GlobalSize(data) / sizeof(wchar_t);
      const std::size_t length = wcsnlen(text, units);
      Print(std::wstring_view(text, length));
      GlobalUnlock(data);
      result = length + 1 == units ? 0 : 3;
    }
  }
  CloseClipboard();
  return result;
}

HWND Log(HWND form) { return GetDlgItem(form, Pellmora::ControlId("richTextBox1")); }

int PrintLog() {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  std::wstring text = Text(Log(form));
  std::wstring lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
      continue;
    }
    lf += text[i] == L'\r' ? L'\n' : text[i];
  }
  Print(lf);
  return 0;
}

int Select(long start, long end) {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  SendMessageW(Log(form), EM_SETSEL, static_cast<WPARAM>(start), end);
  return 0;
}

int PrintTopLine() {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  std::printf("%lld\n",
              static_cast<long long>(SendMessageW(Log(form), EM_GETFIRSTVISIBLELINE, 0, 0)));
  return 0;
}

int ScrollToEnd() {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  SendMessageW(Log(form), WM_VSCROLL, SB_BOTTOM, 0);
  return 0;
}

int PutOnClipboard(UINT format, const std::wstring& text) {
  if (!OpenClipboard(nullptr)) {
    return 1;
  }
  EmptyClipboard();
  const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* chars = static_cast<wchar_t*>(GlobalLock(data));
  text.copy(chars, text.size());
  chars[text.size()] = L'\0';
  GlobalUnlock(data);
  const bool put = SetClipboardData(format, data) != nullptr;
  CloseClipboard();
  return put ? 0 : 1;
}

std::wstring FileText(const wchar_t* file) {
  std::ifstream in(file, std::ios::binary);
  return Pellmora::ToUtf16(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

int PutFile(const wchar_t* file) { return PutOnClipboard(CF_UNICODETEXT, FileText(file)); }

int Paste() {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  const ULONGLONG start = GetTickCount64();
  SendMessageW(Log(form), WM_PASTE, 0, 0);
  SendMessageW(form, WM_NULL, 0, 0);
  std::printf("%llu\n", GetTickCount64() - start);
  return 0;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

int BoxFit() {
  HWND box = nullptr;
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) {
    return 1;
  }
  RECT rect{};
  GetWindowRect(box, &rect);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  std::printf("box %ld,%ld %ldx%ld, work area %ld,%ld %ldx%ld\n", rect.left, rect.top,
              rect.right - rect.left, rect.bottom - rect.top, work.left, work.top,
              work.right - work.left, work.bottom - work.top);
  return Inside(rect, work) ? 0 : 1;
}

int Resize(int width, int height) {
  const HWND form = Form1();
  if (form == nullptr) {
    return 1;
  }
  SetWindowPos(form, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT outer{};
  RECT client{};
  RECT log{};
  GetWindowRect(form, &outer);
  GetClientRect(form, &client);
  GetWindowRect(Log(form), &log);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&log), 2);
  std::printf("window %ldx%ld client %ldx%ld log %ld,%ld %ldx%ld\n", outer.right - outer.left,
              outer.bottom - outer.top, client.right, client.bottom, log.left, log.top,
              log.right - log.left, log.bottom - log.top);
  return 0;
}

int SetMessageFont(LONG height) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return 1;
  }
  std::printf("%ld\n", metrics.lfMessageFont.lfHeight);
  metrics.lfMessageFont.lfHeight = height;
  return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
             ? 0
             : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  // Coordinates and DPI as the system has them, not scaled for a program unaware of DPI.
  SetProcessDPIAware();
  const std::wstring_view command = argc >= 2 ? argv[1] : L"";
  if (command == L"form") {
    return PrintForm();
  }
  if (command == L"layout" && argc == 3) {
    return CheckLayout(static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10)));
  }
  if (command == L"box") {
    return PrintBox();
  }
  if (command == L"calc" && argc == 3) {
    return PressCalc(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
  }
  if (command == L"post" && argc >= 3) {
    return PostClicks(argc - 2, argv + 2);
  }
  if (command == L"set" && argc == 4) {
    return SetText(argv[2], argv[3]);
  }
  if (command == L"set-file" && argc == 4) {
    return SetText(argv[2], FileText(argv[3]).c_str());
  }
  if (command == L"manifest" && argc == 3) {
    return PrintManifest(argv[2]);
  }
  if (command == L"clipboard") {
    return PrintClipboard();
  }
  if (command == L"face") {
    Print(Pellmora::ChooseJapaneseUiFace(Pellmora::ToUtf16(Pellmora::Design::kFontFamily)) + L"\n");
    return 0;
  }
  if (command == L"log") {
    return PrintLog();
  }
  if (command == L"select" && argc == 4) {
    return Select(std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10));
  }
  if (command == L"top-line") {
    return PrintTopLine();
  }
  if (command == L"scroll-end") {
    return ScrollToEnd();
  }
  if (command == L"put" && argc == 3) {
    return PutFile(argv[2]);
  }
  if (command == L"put-other") {
    return PutOnClipboard(RegisterClipboardFormatW(L"Pellmora.NotText"), L"not text");
  }
  if (command == L"paste") {
    return Paste();
  }
  if (command == L"windows") {
    EnumWindows(PrintTopWindow, 0);
    return 0;
  }
  if (command == L"button" && argc == 3) {
    return PrintButton(argv[2]);
  }
  if (command == L"boxfit") {
    return BoxFit();
  }
  if (command == L"message-font" && argc == 3) {
    return SetMessageFont(std::wcstol(argv[2], nullptr, 10));
  }
  if (command == L"resize" && argc == 4) {
    return Resize(static_cast<int>(std::wcstol(argv[2], nullptr, 10)),
                  static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
  }
  std::fputs(
      "usage: form1_probe form|layout DPI|box|calc COUNT|post NAME...|set NAME TEXT|manifest EXE|\n"
      "  clipboard|face|log|select START END|top-line|scroll-end|put FILE|put-other|paste|boxfit|\n"
      "  resize W H|message-font HEIGHT\n",
      stderr);
  return 2;
}
