// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The calculator window's design, read by every toolkit's Form1 so that it is written once.
// Positions and sizes are pixels at the design scale (96 dpi); font sizes are points.
namespace Pellmora::Design {

enum class Kind { Label, TextField, Button, Log };

struct Control {
  std::string_view name;
  Kind kind;
  int x;
  int y;
  int width;
  int height;
  std::string_view text;  // UTF-8
  // 0 keeps the window's default font; otherwise kFontFamily at this size.
  double fontPoints;
};

inline constexpr std::string_view kTitle = "Form1";
inline constexpr int kClientWidth = 707;
inline constexpr int kClientHeight = 504;

inline constexpr std::string_view kFontFamily = "MS UI Gothic";
// The Japanese (Shift-JIS) character set of the design font.
inline constexpr int kFontCharSet = 128;

inline constexpr std::string_view kStatusInitial = "値を設定してCalcボタンをクリック";

// Labels size themselves to their text from their top-left corner; the sizes here are
// those the design was drawn with.
inline constexpr std::array<Control, 11> kControls = {{
    {"labelMsg", Kind::Label, 71, 26, 315, 24, kStatusInitial, 14.25},
    {"label1", Kind::Label, 150, 63, 48, 24, "p = ", 13.8},
    {"textBox1", Kind::TextField, 192, 63, 132, 30, "0.5", 13.8},
    {"buttonOK", Kind::Button, 415, 88, 100, 29, "Calc", 0},
    {"buttonExit", Kind::Button, 573, 88, 100, 29, "Exit", 0},
    {"textBoxN", Kind::TextField, 192, 109, 132, 31, "10", 14.25},
    {"label2", Kind::Label, 151, 112, 48, 24, "n = ", 14.25},
    {"buttonCopy", Kind::Button, 491, 154, 100, 29, "Copy", 0},
    {"textBoxX", Kind::TextField, 192, 166, 132, 31, "5", 14.25},
    {"label3", Kind::Label, 151, 169, 47, 24, "x = ", 14.25},
    {"richTextBox1", Kind::Log, 75, 251, 567, 204, "", 0},
}};

// The order the controls are added to the window; the first added is frontmost.
inline constexpr std::array<std::string_view, 11> kAddOrder = {
    "textBox1", "label1",   "buttonCopy", "richTextBox1", "buttonExit", "buttonOK",
    "textBoxX", "textBoxN", "label3",     "label2",       "labelMsg"};

// The focus order of the controls that take the focus; the first holds it at start.
inline constexpr std::array<std::string_view, 7> kTabOrder = {
    "textBox1", "textBoxN", "textBoxX", "buttonOK", "buttonCopy", "buttonExit", "richTextBox1"};

constexpr const Control& Find(std::string_view name) {
  for (const Control& control : kControls) {
    if (control.name == name) {
      return control;
    }
  }
  // Not a constant expression: a wrong name fails to compile where Find is constexpr.
  throw "no such control";
}

constexpr std::size_t Row(std::string_view name) {
  return static_cast<std::size_t>(&Find(name) - kControls.data());
}

}  // namespace Pellmora::Design
