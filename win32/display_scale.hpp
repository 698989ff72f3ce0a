// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <windows.h>

#include <string>

namespace Pellmora {

// The layout is drawn at 96 dpi.
inline constexpr int kDesignDpi = 96;

// The system DPI, which the stock fonts are made for (the design's 96 if the screen gives none).
UINT SystemDpi();

// The DPI the window is shown at: its monitor's where the system knows per-monitor DPI
// (Windows 10 1607 and later), else the system DPI.
UINT WindowDpi(HWND window);

// The outer size of a window whose client area is width x height pixels at that DPI.
SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

// A length of the design scale in pixels at the DPI, rounded to nearest.
int ScaleToDpi(int designPixels, UINT dpi);

// A font's height for CreateFont: the character height of that point size at the DPI.
int FontHeightForPoints(double points, UINT dpi);

// The face to draw the design's Japanese UI font with: the design face where installed,
// else the nearest Japanese UI face there is.
std::wstring ChooseJapaneseUiFace(const std::wstring& designFace);

}  // namespace Pellmora
