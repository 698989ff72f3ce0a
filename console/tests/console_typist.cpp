// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// console_typist TEXT OUT ERR PROGRAM [ARGS...]: runs PROGRAM with a console of its own on
// stdin, into whose input TEXT has been typed as key presses ("~" is the Return key), and
// stdout and stderr in the files OUT and ERR. Exits with the program's exit code, or 90 when
// the console cannot be made and 91 when the program does not end within a minute.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

void Press(std::vector<INPUT_RECORD>& records, wchar_t character, WORD key, DWORD control) {
  for (const BOOL down : {TRUE, FALSE}) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = key;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = control;
    records.push_back(record);
  }
}

HANDLE Inheritable(const wchar_t* path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring Quoted(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  for (const wchar_t c : arg) {
    quoted += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
  }
  return quoted + L"\"";
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 5) {
    return 2;
  }
  FreeConsole();
  if (AllocConsole() == 0) {
    return 90;
  }
  const HANDLE input = Inheritable(L"CONIN$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  std::vector<INPUT_RECORD> records;
  for (const wchar_t c : std::wstring(args[1])) {
    if (c == L'~') {
      Press(records, L'\r', VK_RETURN, 0);
    } else if (c == 0x1A) {
      Press(records, c, 'Z', LEFT_CTRL_PRESSED);
    } else {
      Press(records, c, 0, 0);
    }
  }
  DWORD written = 0;
  if (input == INVALID_HANDLE_VALUE) {
    return 92;
  }
  if (WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) ==
      0) {
    return 93;
  }
  const HANDLE out = Inheritable(args[2], GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = Inheritable(args[3], GENERIC_WRITE, CREATE_ALWAYS);
  std::wstring command = Quoted(args[4]);
  for (int i = 5; i < count; ++i) {
    command += L" " + Quoted(args[i]);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) == 0) {
    return 90;
  }
  if (WaitForSingleObject(process.hProcess, 60'000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 91);
    return 91;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
