// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "win32/e2e/layout_check.hpp"

#include "design/form1_design.hpp"
#include "numberformat/utf16.hpp"
#include "win32/control_id.hpp"
#include "win32/display_scale.hpp"

#include <richedit.h>

namespace Pellmora::Testing {

namespace {

// Checks a live form against the design table and reports differences as text, so an empty result
// means everything compared agreed. Both checks walk the table, find each control through its id,
// work out the expected value at the given DPI and pass both sides to Mismatch as strings. They
// only read from the window and keep no state between calls. Rectangles are written as left,top
// and size: edges 10, 20, 110, 50 give "10,20 100x30".
std::string Rectangle(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

std::string Mismatch(std::string_view what, const std::string& expected,
                     const std::string& actual) {
  return std::string(what) + ": expected " + expected + ", got " + actual;
}

HWND Control(HWND form, const Design::Control& control) {
  return GetDlgItem(form, ControlId(control.name));
}

}  // namespace

// Control ids run in table order from kFirstControlId, so subtracting it gives the row; the range
// check keeps a foreign id from indexing outside the table.
std::wstring ControlName(HWND control) {
  const int row = GetDlgCtrlID(control) - kFirstControlId;
  if (control == nullptr || row < 0 || row >= static_cast<int>(Design::kControls.size())) {
    return L"-";
  }
  return ToUtf16(Design::kControls[static_cast<std::size_t>(row)].name);
}

std::vector<std::string> LayoutMismatches(HWND form, UINT dpi) {
  std::vector<std::string> mismatches;
  const auto scaled = [dpi](int length) { return ScaleToDpi(length, dpi); };
  RECT client{};
  GetClientRect(form, &client);
  // The form stretches its log by whatever the client area exceeds the design size, so a mismatch
  // here usually brings one for the log as well.
  const RECT designClient{0, 0, scaled(Design::kClientWidth), scaled(Design::kClientHeight)};
  if (!EqualRect(&client, &designClient)) {
    mismatches.push_back(Mismatch("client area", Rectangle(designClient), Rectangle(client)));
  }
  // GW_CHILD gives the frontmost child and GW_HWNDNEXT the one behind it, which is the add order
  // because the form puts each new control at the bottom.
  HWND child = GetWindow(form, GW_CHILD);
  for (const std::string_view name : Design::kAddOrder) {
    const std::string actualName = child == nullptr ? "-" : ToUtf8(ControlName(child));
    if (actualName != name) {
      mismatches.push_back(Mismatch("stacking order", std::string(name), actualName));
    }
    // Once the children run out, child stays null and each remaining name is reported against "-".
    child = child == nullptr ? nullptr : GetWindow(child, GW_HWNDNEXT);
  }
  for (const Design::Control& control : Design::kControls) {
    RECT rect{};
    GetWindowRect(Control(form, control), &rect);
    // The table measures from the client area's corner, while GetWindowRect gives screen
    // coordinates; the count of 2 converts both corners of the rectangle.
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
    RECT expected{scaled(control.x), scaled(control.y), 0, 0};
    if (control.kind == Design::Kind::Label) {
      expected.right = expected.left + (rect.right - rect.left);
      expected.bottom = expected.top + (rect.bottom - rect.top);
    } else {
      // Position and size are scaled separately and then added, as ApplyLayout does; scaling the
      // right edge in one step could round differently.
      expected.right = expected.left + scaled(control.width);
      expected.bottom = expected.top + scaled(control.height);
    }
    if (!EqualRect(&rect, &expected)) {
      mismatches.push_back(Mismatch(control.name, Rectangle(expected), Rectangle(rect)));
    }
  }
  return mismatches;
}

std::vector<std::string> FontMismatches(HWND form, UINT dpi, const std::wstring& face) {
  LOGFONTW defaultFont{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof defaultFont, &defaultFont);
  const auto systemDpi = static_cast<int>(SystemDpi());

  std::vector<std::string> mismatches;
  for (const Design::Control& control : Design::kControls) {
    if (control.kind == Design::Kind::Log) {
      // The rich edit control keeps the font it was given as its default character format,
      // in twips it converts at the system DPI: its face is compared.
      CHARFORMAT2W format{};
      format.cbSize = sizeof format;
      SendMessageW(Control(form, control), EM_GETCHARFORMAT, SCF_DEFAULT,
                   reinterpret_cast<LPARAM>(&format));
      // Wrapping the face in a wstring compares characters; two bare arrays would compare
      // addresses.
      if (std::wstring(format.szFaceName) != defaultFont.lfFaceName) {
        mismatches.push_back(
            Mismatch(control.name, ToUtf8(defaultFont.lfFaceName), ToUtf8(format.szFaceName)));
      }
      continue;
    }
    const auto handle =
        reinterpret_cast<HGDIOBJ>(SendMessageW(Control(form, control), WM_GETFONT, 0, 0));
    LOGFONTW font{};
    // A control that was never given a font answers WM_GETFONT with null.
    if (handle == nullptr || GetObjectW(handle, sizeof font, &font) == 0) {
      mismatches.push_back(Mismatch(control.name, "a font", "none"));
      continue;
    }
    // Zero points marks a control in the default GUI font, the same test ApplyLayout uses.
    const bool design = control.fontPoints != 0;
    const std::wstring expectedFace = design ? face : defaultFont.lfFaceName;
    // The stock font's height is for the system DPI, so it is rescaled: -12 at 96 becomes -18 at
    // 144.
    const LONG expectedHeight =
        design ? FontHeightForPoints(control.fontPoints, dpi)
               : MulDiv(defaultFont.lfHeight, static_cast<int>(dpi), systemDpi);
    const int expectedCharSet = design ? Design::kFontCharSet : defaultFont.lfCharSet;
    const auto describe = [](const std::wstring& fontFace, LONG height, int charSet) {
      return ToUtf8(fontFace) + " " + std::to_string(height) + " charset " +
             std::to_string(charSet);
    };
    if (font.lfFaceName != expectedFace || font.lfHeight != expectedHeight ||
        font.lfCharSet != expectedCharSet) {
      mismatches.push_back(Mismatch(control.name,
                                    describe(expectedFace, expectedHeight, expectedCharSet),
                                    describe(font.lfFaceName, font.lfHeight, font.lfCharSet)));
    }
  }
  return mismatches;
}

}  // namespace Pellmora::Testing
