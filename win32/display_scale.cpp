// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "win32/display_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Pellmora {

namespace {

// Functions of newer Windows versions, looked up at run time so the program still starts
// where they are missing.
template <typename Function>
Function UserFunction(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  // Faces starting with '@' are the vertical-writing variants.
  if (font->lfFaceName[0] != L'@') {
    reinterpret_cast<std::vector<std::wstring>*>(faces)->emplace_back(font->lfFaceName);
  }
  return 1;
}

std::vector<std::wstring> JapaneseFaces() {
  LOGFONTW query{};
  query.lfCharSet = SHIFTJIS_CHARSET;
  std::vector<std::wstring> faces;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, screen);
  return faces;
}

}  // namespace

UINT SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = UserFunction<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi > 0) {
      return dpi;
    }
  }
  return SystemDpi();
}

SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = UserFunction<AdjustFunction>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, width, height};
  if (adjustForDpi == nullptr || !adjustForDpi(&rect, style, FALSE, exStyle, dpi)) {
    rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

int ScaleToDpi(int designPixels, UINT dpi) {
  return MulDiv(designPixels, static_cast<int>(dpi), kDesignDpi);
}

int FontHeightForPoints(double points, UINT dpi) {
  return -static_cast<int>(std::lround(points * dpi / 72.0));
}

std::wstring ChooseJapaneseUiFace(const std::wstring& designFace) {
  const std::vector<std::wstring> faces = JapaneseFaces();
  const auto installed = [&faces](const std::wstring& face) {
    return std::find(faces.begin(), faces.end(), face) != faces.end();
  };
  // The design face, then the Japanese UI faces of Windows versions without it, nearest in
  // look first: proportional Gothic (sans-serif) faces made for menus and dialogs.
  const std::array<std::wstring, 8> preferred = {designFace,   L"MS PGothic", L"Yu Gothic UI",
                                                 L"Meiryo UI", L"Meiryo",     L"Yu Gothic",
                                                 L"MS Gothic", L"IPAPGothic"};
  for (const std::wstring& face : preferred) {
    if (installed(face)) {
      return face;
    }
  }
  // Any other Japanese Gothic or sans-serif face, then any Japanese face at all.
  for (const wchar_t* kind : {L"Gothic", L"Sans"}) {
    for (const std::wstring& face : faces) {
      if (face.find(kind) != std::wstring::npos) {
        return face;
      }
    }
  }
  // With no Japanese face installed the font mapper chooses; the design face is asked for.
  return faces.empty() ? designFace : faces.front();
}

}  // namespace Pellmora
