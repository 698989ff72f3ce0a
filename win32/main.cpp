// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/utf16.hpp"
#include "numberformat/windows_number_format.hpp"
#include "win32/form1.hpp"

#include <ole2.h>
#include <windows.h>

#include <exception>
#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Held while the program runs, so that its uninstaller and setup refuse to remove or replace
  // it meanwhile (packaging/windows/pellmora.nsi); global, to be seen from every session.
  const HANDLE running = CreateMutexW(nullptr, FALSE, L"Global\\Pellmora.Running");
  // A single-threaded apartment: the log's copy goes through the OLE clipboard.
  const HRESULT ole = OleInitialize(nullptr);
  int exitCode = 0;
  try {
    Pellmora::Form1 form(instance, Pellmora::SystemNumberFormat());
    form.ShowDialog();
  } catch (const std::exception& failure) {
    const std::wstring text = Pellmora::ToUtf16(failure.what());
    MessageBoxW(nullptr, text.c_str(), L"Pellmora", MB_OK | MB_ICONERROR);
    exitCode = 1;
  }
  if (SUCCEEDED(ole)) {
    // Copy leaves a data object of the log's on the clipboard: its text is handed over to
    // the system, so that it can still be pasted once the program has ended.
    OleFlushClipboard();
    OleUninitialize();
  }
  if (running != nullptr) {
    CloseHandle(running);
  }
  return exitCode;
}
