// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Pellmora::Testing {

// The design table's name of one of Form1's controls, from its control id; "-" for others.
std::wstring ControlName(HWND control);

// Compares Form1's window with the design table scaled to the DPI: client area, stacking
// order, the rectangles of fields, buttons and log, the top-left corners of the labels
// (which size themselves to their text). One line per mismatch.
std::vector<std::string> LayoutMismatches(HWND form, UINT dpi);

// Compares the controls' fonts with the design at the DPI: the labels and fields in the face
// with the Japanese character set at their point sizes, the buttons in the default GUI font
// at the DPI, the log in its face.
// Only in the window's own process, where its font handles are valid.
std::vector<std::string> FontMismatches(HWND form, UINT dpi, const std::wstring& face);

}  // namespace Pellmora::Testing
