// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Where characters after a copied text come from, shown without Form1:
//   clipboard_block richedit   a rich edit control of its own, in plain text as the log is,
//                              holding lines and then text after the last line break, copied
//                              with the selection (0, -1) and with (0, its length): prints for
//                              each how many characters the clipboard's block holds after the
//                              text's terminating NUL. Exits 1 when the copy of (0, length),
//                              which Form1's Copy makes, holds any.
//   clipboard_block after-nul  puts "text", its NUL and an "X" on the clipboard in one block,
//                              so that what the X clipboard then holds shows whether the
//                              characters after the NUL are passed on.
#include <ole2.h>
#include <richedit.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string_view>

namespace {

// The characters of the clipboard's Unicode block after its text's NUL, or -1 without one.
long long AfterNul() {
  long long after = -1;
  if (OpenClipboard(nullptr)) {
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
      if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data)); text != nullptr) {
        const std::size_t units = GlobalSize(data) / sizeof(wchar_t);
        after = static_cast<long long>(units) - static_cast<long long>(wcsnlen(text, units)) - 1;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  return after;
}

long long CopyAndCount(HWND edit, LONG start, LONG end) {
  CHARRANGE range{start, end};
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SendMessageW(edit, WM_COPY, 0, 0);
  // The control's data object renders its text into the clipboard's block.
  OleFlushClipboard();
  return AfterNul();
}

int RichEdit() {
  if (FAILED(OleInitialize(nullptr)) || LoadLibraryW(L"Msftedit.dll") == nullptr) {
    return 2;
  }
  const HWND edit = CreateWindowExW(0, MSFTEDIT_CLASS, L"", ES_MULTILINE, 0, 0, 300, 200, nullptr,
                                    nullptr, nullptr, nullptr);
  if (edit == nullptr) {
    return 2;
  }
  SendMessageW(edit, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO, 0);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\np = 0.5\nn = 10\npasted"));
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const auto end = static_cast<LONG>(
      SendMessageW(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
  const long long all = CopyAndCount(edit, 0, -1);
  const long long text = CopyAndCount(edit, 0, end);
  std::printf("selection (0, -1): %lld characters after the NUL; (0, %ld): %lld\n", all,
              static_cast<long>(end), text);
  DestroyWindow(edit);
  OleUninitialize();
  return text == 0 ? 0 : 1;
}

int AfterNulOnClipboard() {
  // With the literal's own NUL at the end: text, NUL, X, NUL.
  constexpr wchar_t block[] = L"text\0X";
  if (!OpenClipboard(nullptr)) {
    return 2;
  }
  EmptyClipboard();
  const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, sizeof block);
  auto* chars = static_cast<wchar_t*>(GlobalLock(data));
  std::copy(std::begin(block), std::end(block), chars);
  GlobalUnlock(data);
  const bool put = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
  CloseClipboard();
  return put ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view command = argc == 2 ? argv[1] : L"";
  if (command == L"richedit") {
    return RichEdit();
  }
  if (command == L"after-nul") {
    return AfterNulOnClipboard();
  }
  std::fputs("usage: clipboard_block richedit|after-nul\n", stderr);
  return 2;
}
