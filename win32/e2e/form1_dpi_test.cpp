// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Form1 in this process, where its fonts can be read: the design fonts at the window's DPI,
// then the layout and fonts after the DPI change that moving the window to a monitor of
// another scale sends (Wine itself never sends it). Exits 0 when all match, else prints
// each mismatch and exits 1.
#include "design/form1_design.hpp"
#include "numberformat/utf16.hpp"
#include "numberformat/windows_number_format.hpp"
#include "win32/display_scale.hpp"
#include "win32/e2e/layout_check.hpp"
#include "win32/form1.hpp"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Expect(const std::string& what, const std::vector<std::string>& mismatches) {
  for (const std::string& mismatch : mismatches) {
    std::printf("FAIL: %s: %s\n", what.c_str(), mismatch.c_str());
  }
  if (mismatches.empty()) {
    std::printf("ok: %s\n", what.c_str());
  }
  failures += static_cast<int>(mismatches.size());
}

}  // namespace

int wmain() {
  const Pellmora::Form1 form(GetModuleHandleW(nullptr), Pellmora::SystemNumberFormat());
  const HWND window = FindWindowW(L"Pellmora.Form1", L"Form1");
  if (window == nullptr) {
    std::puts("FAIL: no Form1 window");
    return 1;
  }
  const std::wstring face =
      Pellmora::ChooseJapaneseUiFace(Pellmora::ToUtf16(Pellmora::Design::kFontFamily));
  const UINT dpi = Pellmora::WindowDpi(window);
  Expect("fonts at " + std::to_string(dpi) + " dpi",
         Pellmora::Testing::FontMismatches(window, dpi, face));

  // The new DPI comes with the window rectangle the system suggests for it. The frame here
  // stays at the DPI the system draws it with, so the suggestion keeps its thickness.
  const UINT newDpi = dpi * 3 / 2;
  RECT suggested{};
  RECT client{};
  GetWindowRect(window, &suggested);
  GetClientRect(window, &client);
  suggested.right = suggested.left + (suggested.right - suggested.left - client.right) +
                    Pellmora::ScaleToDpi(Pellmora::Design::kClientWidth, newDpi);
  suggested.bottom = suggested.top + (suggested.bottom - suggested.top - client.bottom) +
                     Pellmora::ScaleToDpi(Pellmora::Design::kClientHeight, newDpi);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
               reinterpret_cast<LPARAM>(&suggested));
  Expect("layout after a change to " + std::to_string(newDpi) + " dpi",
         Pellmora::Testing::LayoutMismatches(window, newDpi));
  Expect("fonts after a change to " + std::to_string(newDpi) + " dpi",
         Pellmora::Testing::FontMismatches(window, newDpi, face));
  return failures == 0 ? 0 : 1;
}
