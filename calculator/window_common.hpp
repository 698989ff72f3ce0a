// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Pellmora {

// What every toolkit's Form1 does alike, written once; all texts are UTF-8.

inline constexpr const char* kCopied = "Copied on the clipboard.";

// A field's first text in the locale's form: the design writes its defaults with a full stop
// for the decimal separator ("0.5"), which a locale with another one would not read back
// ("0,5" in German).
std::string FieldDefault(std::string_view designText, const NumberFormat& format);

// The log's text with LF line breaks, kept while only the request edits the log, so that a
// Calc on a long log does not read and convert the whole control three times over.
class LogTextCache {
 public:
  // The kept text, read from the control through `read` when there is none.
  const std::string& Get(const std::function<std::string()>& read);
  // The user changed the log: the next Get reads it anew.
  void Invalidate() { text_.reset(); }
  // The request put `stored` (as the control gives it back) at the log's end.
  void Appended(std::string_view stored);

  // The request's replacement of the whole log text: the part to insert at the end when the
  // replacement only adds to the current text (it always does), else nothing, and the whole
  // text is to be set anew.
  static std::optional<std::string_view> AddedAtEnd(std::string_view current,
                                                    std::string_view replacement);

 private:
  std::optional<std::string> text_;
};

// What a click on a button asks for; Exit is also the window's close box.
enum class WindowAction { Calc, Copy, Exit };

// Runs each click's action, or, when the click arrives while an action runs (a Calc processing
// pending events, a message box), keeps it to run after that action has ended, in the order of
// arrival, as if the user had waited. Actions never nest, so a burst of clicks does not deepen
// the stack. Exit drops the clicks queued after it, and so does a failure that leaves an action.
class ClickQueue {
 public:
  explicit ClickQueue(std::function<void(WindowAction)> run) : run_(std::move(run)) {}

  void Click(WindowAction action);
  // An action runs: a click now waits for it.
  bool Busy() const { return busy_; }

 private:
  std::function<void(WindowAction)> run_;
  std::deque<WindowAction> pending_;
  bool busy_ = false;
};

// A message cut to what a box on the screen can show: at most maxLines lines, the last of
// them "…" when lines are left out, and each line no wider than maxWidth by `width` (the
// box's font), cut with a "…" at its end. Never cuts a character's UTF-8 sequence.
std::string FitMessage(std::string_view text, const std::function<int(std::string_view)>& width,
                       int maxWidth, int maxLines);

}  // namespace Pellmora
