#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The Win32 window end to end under Wine, on a private Xvfb display with a Wine prefix and
# server of its own: the manifest and the classic look, the layout and fonts at 96 and 144 dpi
# and after a change of DPI, typed inputs and the Tab order, Calc, Copy with the clipboard read
# from outside Wine, a rejected p and its message box (an invisible character in it shown as
# an escape), and Exit, the close box (WM_DELETE_WINDOW), Alt+F4 and an Exit queued behind a
# Calc, each of which must end the program with code 0; under a German user locale the default
# p with its comma, which the first Calc takes; and the message boxes with a large message font.
#   win32_e2e.sh PELLMORA_EXE [PROBE_EXE [WORK_DIR]]
# PROBE_EXE (form1_probe.cpp) reads the window's controls, focus and message box from inside
# Wine; by default the one the build left in win32/e2e/ beside PELLMORA_EXE's folder, where
# form1_dpi_test.cpp's program is taken from too. WORK_DIR
# (default a temporary folder, removed afterwards) holds the prefix, logs and a screenshot
# of the rejected p's message box.
# A DISPLAY or WINEPREFIX in the environment is not used. Exits 77 (skipped) when Wine, Xvfb,
# xdotool, xclip, the German locale's source or a C++ compiler with Xlib for the close-box
# helper is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=wine_session.bash
. "$here/wine_session.bash"
skip_without wine wineserver wineboot Xvfb xdotool xclip c++ import convert
e2e_arguments "$@"
dpi_test_exe=$(e2e_helper pellmora_form1_dpi_test.exe)
# The German locale for Wine's user locale in run 5.
"$here/../../cmake/wine-locale.sh" "$work/locales" de_DE.UTF-8 || exit $?

# The window manager's close box, which a bare Xvfb lacks: WM_DELETE_WINDOW from a client.
wm_close="$work/wm_close"
if ! c++ -O1 -o "$wm_close" "$here/../../window/e2e/wm_close.cpp" -lX11 2>"$work/wm_close.log"
then
  echo "SKIP: the close-box helper cannot be built (Xlib headers missing?)" >&2
  exit 77
fi

focus() { probe form | awk -F'\t' '$1 == "focus" { print $2 }'; }
focus_is() { [ "$(focus)" = "$1" ]; }
# Keys and clicks reach the window a moment after xdotool has sent them: checks of what they
# do wait a little for it.
fields_are() { [ "$(field textBox1)/$(field textBoxN)/$(field textBoxX)" = "$1" ]; }
log_is() {
  probe form >"$work/form.txt"
  # The log's text, as WM_GETTEXT gives it (CR LF), back to LF.
  sed -n '/^richTextBox1\t/,/^buttonExit\t/p' "$work/form.txt" | sed '$d' |
    tr -d '\r' | sed '1s/^richTextBox1\t[^\t]*\t[^\t]*\t//' >"$work/log.txt"
  printf '%b' "$1" >"$work/log-expected.txt"
  # sed ends the last line with a line feed of its own.
  [ "$(cat "$work/log.txt")" = "$(cat "$work/log-expected.txt")" ]
}
box_shown() { probe box >"$work/box.txt"; }
# box_is TEXT: the message box has an empty caption, that text and one button, OK.
box_is() {
  wait_for 10 box_shown || fail "no message box appeared for: $1"
  grep -qx 'caption	' "$work/box.txt" || fail "message box caption: $(head -n1 "$work/box.txt")"
  grep -qxF "Static	$1" "$work/box.txt" || fail "message box text: $(cat "$work/box.txt")"
  if [ "$(grep -c '^Button	' "$work/box.txt")" != 1 ] || ! grep -qx 'Button	OK' "$work/box.txt"
  then
    fail "message box buttons: $(grep '^Button' "$work/box.txt")"
  fi
}
# The X window of the message box: the program's visible window that is not Form1.
find_box_window() {
  box_window=$(xdotool search --onlyvisible --classname 'pellmora.exe' 2>/dev/null |
    grep -vx "$window" | head -n1)
  [ -n "$box_window" ]
}
dismiss_box() {
  wait_for 10 find_box_window || fail "no X window for the message box"
  # Its caption is empty, so X sees a window without a name.
  [ -z "$(xdotool getwindowname "$box_window")" ] ||
    fail "message box window name: $(xdotool getwindowname "$box_window")"
  xdotool windowfocus --sync "$box_window"
  xdotool key Return
  wait_for 10 no_box || fail "Return did not dismiss the message box"
}

block='\np = 0.3\nn = 20\nProb(Sn <= 7) = 0.7722718\nProb(Sn >= 7) = 0.3919902\n'

start_xvfb 2048x1536x24
start_wine 96

# The manifest that makes the window per-monitor DPI aware, without the version 6 controls,
# whose themed look the window does not have. Wine gives every program the display's DPI, so
# that the layout at 144 dpi below cannot tell whether the system read it.
probe manifest "$(winepath -w "$exe" 2>/dev/null)" >"$work/manifest.xml" ||
  fail "no manifest resource in $exe"
for declaration in '>true/pm<' '>PerMonitorV2'; do
  grep -qF "$declaration" "$work/manifest.xml" || fail "the manifest lacks $declaration"
done
! grep -qF 'Microsoft.Windows.Common-Controls' "$work/manifest.xml" ||
  fail "the manifest asks for the version 6 common controls"
ok "the embedded manifest declares per-monitor DPI awareness and no version 6 controls"

# Form1 in a process of the test's own, which can read its fonts: the design's at 96 dpi,
# then the layout and fonts after a change to 144 dpi.
wine "$dpi_test_exe" || fail "fonts or the layout after a change of DPI"

# Run 1: the whole round at 96 dpi.
open_form1
probe layout 96 || fail "layout at 96 dpi"
ok "layout at 96 dpi as the design table has it, stacking order the add order"
# The classic look: the Calc button raised (light top-left edge, dark bottom-right), the p
# field sunken (the other way round), where the version 6 controls draw both flat.
import -window "$window" "$work/classic.png" || fail "no screenshot of the window"
grey() {
  convert "$work/classic.png" -crop "1x1+$1+$2" -colorspace Gray -format '%[fx:int(255*p{0,0})]' info:
}
face=$(grey 430 92)
if ! [ "$(grey 415 88)" -gt "$face" ] || ! [ "$(grey 514 116)" -lt "$face" ] ||
  ! [ "$(grey 192 63)" -lt "$(grey 323 92)" ]; then
  fail "not the classic look: Calc edges $(grey 415 88)/$(grey 514 116) on $face, p field edges $(grey 192 63)/$(grey 323 92)"
fi
ok "the classic look: a raised Calc button, a sunken p field"
[ "$(probe face)" = "MS UI Gothic" ] || fail "Japanese face: $(probe face)"
status_is "値を設定してCalcボタンをクリック" || fail "initial status: $(field labelMsg)"
fields_are 0.5/10/5 ||
  fail "default fields: $(field textBox1)/$(field textBoxN)/$(field textBoxX)"
log_is '' || fail "the log is not empty at start"
wait_for 5 focus_is textBox1 || fail "focus at start: $(focus)"
ok "at start: status text, defaults, empty log, focus in the p field"

xdotool windowfocus --sync "$window"
# The p field's text is selected at start, and Tab selects the whole text of the next field.
xdotool type --delay 30 0.3
xdotool key Tab
xdotool type --delay 30 20
xdotool key Tab
xdotool type --delay 30 7
wait_for 5 fields_are 0.3/20/7 ||
  fail "typed fields: $(field textBox1)/$(field textBoxN)/$(field textBoxX)"
xdotool key Return Escape
sleep 0.3
no_box || fail "Return or Escape in a field showed a message"
find_form1 || fail "Escape closed the window"
wait_for 5 focus_is textBoxX || fail "Return or Escape moved the focus to $(focus)"
log_is '' || fail "Return or Escape in a field changed the log"
ok "typed inputs; Return and Escape in a field do nothing"

click_calc
click_calc
wait_for 10 status_is "計算を終了しました。" || fail "status after Calc: $(field labelMsg)"
wait_for 5 focus_is buttonExit || fail "focus after Calc: $(focus)"
log_is "$block$block" || fail "log after two Calc: $(od -c "$work/log.txt")"
ok "two Calc runs: the two blocks in the log, the finished status, the focus on Exit"

printf '%b' "$block$block" >"$work/expected"
clipboard_holds_expected() {
  xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null &&
    cmp -s "$work/clipboard" "$work/expected"
}
click_copy
wait_for 20 clipboard_holds_expected ||
  fail "X clipboard: expected $(od -c "$work/expected"), got $(od -c "$work/clipboard")"
ok "Copy: the X clipboard holds the log byte for byte, with LF line breaks"
# Windows programs get the text with CR LF, as the rich edit control copies it.
probe clipboard >"$work/clipboard-windows" ||
  fail "Windows clipboard: its block holds more than the text and its NUL"
sed 's/$/\r/' "$work/expected" | cmp -s - "$work/clipboard-windows" ||
  fail "Windows clipboard: $(od -c "$work/clipboard-windows")"
ok "Copy: Windows programs read the same text with CR LF, in a block of just that and its NUL"
box_is "Copied on the clipboard."
dismiss_box
ok "Copy shows \"Copied on the clipboard.\" with an empty caption and one OK button"

# The focus came back to Copy with the window; Tab goes round in the design's order.
wait_for 5 focus_is buttonCopy || fail "focus after the message: $(focus)"
for next in buttonExit richTextBox1 textBox1 textBoxN textBoxX buttonOK buttonCopy; do
  xdotool key Tab
  wait_for 5 focus_is "$next" || fail "Tab: expected $next, got $(focus)"
done
xdotool key shift+Tab
wait_for 5 focus_is buttonOK || fail "Shift+Tab: expected buttonOK, got $(focus)"
ok "Tab and Shift+Tab follow the focus order"

# A rejected p: Tab to the p field, which selects its text, then Space on Calc.
xdotool key Tab Tab Tab Tab
wait_for 5 focus_is textBox1 || fail "focus: expected textBox1, got $(focus)"
xdotool type --delay 30 1.5
xdotool key Tab Tab Tab
wait_for 5 focus_is buttonOK || fail "focus: expected buttonOK, got $(focus)"
xdotool key space
box_is "Invalid value for p...p = 1.5"
import -window root "$work/rejected-p.png" 2>/dev/null || true
status_is "計算中です。" || fail "status after a rejected p: $(field labelMsg)"
dismiss_box
log_is "$block$block" || fail "a rejected p changed the log"
ok "p = 1.5: its message box, the busy status stays, the log is unchanged"
# Return presses the focused button, which had the focus back with the window.
wait_for 5 focus_is buttonOK || fail "focus after the message: $(focus)"
xdotool key Return
box_is "Invalid value for p...p = 1.5"
dismiss_box
ok "Return presses the focused button"

# A message wider than the screen is cut to the box's width with an ellipsis, its box inside
# the work area.
long_p=$(printf 'x%.0s' $(seq 1200))
probe set textBox1 "$long_p" || fail "could not set the p field"
click_calc
wait_for 10 box_shown || fail "no message box for a long p"
shown=$(awk -F'\t' '$1 == "Static" && $2 != "" { print $2 }' "$work/box.txt")
case "$shown" in
  "Invalid value for p...p = xx"*x…) ;;
  *) fail "the long message shows: $shown" ;;
esac
probe boxfit >"$work/boxfit.txt" || fail "the box lies outside the work area: $(cat "$work/boxfit.txt")"
dismiss_box
ok "a message of $((26 + ${#long_p})) characters shows ${#shown}, cut to the box: $(cat "$work/boxfit.txt")"

# A right-to-left override would show "5.0" as "0.5": the box shows it as an escape.
probe set textBox1 "$(printf '\342\200\256')5.0" || fail "could not set the p field"
click_calc
box_is 'Invalid value for p...p = \u202e5.0'
dismiss_box
ok "p = U+202E 5.0: the message box shows the override as an escape"

click_exit
exits_zero "Exit"

# Run 2: the close box.
open_form1
"$wm_close" "$window" || fail "could not send WM_DELETE_WINDOW"
exits_zero "the close box (WM_DELETE_WINDOW)"

# Run 3: a click on Exit that waits behind a Calc, and reaches the window while the request
# processes pending events, still ends the program once the request is over.
open_form1
probe post buttonOK buttonExit || fail "could not queue the clicks"
exits_zero "Exit queued behind a Calc"

# Run 4: what the user types into the log stays and is added to; then Alt+F4, through XTEST
# to the focused window.
open_form1
xdotool windowfocus --sync "$window"
click 300 400
wait_for 5 focus_is richTextBox1 || fail "a click into the log left the focus on $(focus)"
xdotool type --delay 30 note
xdotool key Return
xdotool type --delay 30 more
click_calc
wait_for 10 status_is "計算を終了しました。" || fail "status after Calc: $(field labelMsg)"
log_is 'note\nmore\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n' ||
  fail "log after typing and Calc: $(od -c "$work/log.txt")"
ok "Return in the log breaks the line; a Calc adds its block after the typed text"
xdotool key alt+F4
exits_zero "Alt+F4"

# Run 5: a German user. The default p is written with the locale's comma, so that the first
# Calc gives the default block, written with it too.
# The locale goes to the program alone, not to this shell.
env LOCPATH="$work/locales" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 wine "$exe" 2>>"$work/pellmora.log" &
app_pid=$!
wait_for 60 find_form1 || fail "no Form1 window appeared in German"
wait_for 10 fields_are 0,5/10/5 ||
  fail "German default fields: $(field textBox1)/$(field textBoxN)/$(field textBoxX)"
click_calc
wait_for 10 status_is "計算を終了しました。" || fail "status after Calc in German: $(field labelMsg)"
log_is '\np = 0,5\nn = 10\nProb(Sn <= 5) = 0,6230469\nProb(Sn >= 5) = 0,6230469\n' ||
  fail "log after Calc in German: $(od -c "$work/log.txt")"
ok "German: the default p is 0,5, and the first Calc gives the default block"
click_exit
exits_zero "Exit in German"

# Run 6: a 26 pt message font (35 pixels at 96 dpi), as a user who needs large text sets it:
# the messages are shown whole, the box only as wide as they need; a message wider than the
# screen is still cut, its box inside the work area.
default_font=$(probe message-font -35) || fail "could not set the message font"
open_form1
probe set textBox1 0.25x || fail "could not set the p field"
click_calc
box_is "Invalid value for p...p = 0.25x"
dismiss_box
click_copy
box_is "Copied on the clipboard."
probe boxfit >"$work/boxfit.txt" || fail "the box lies outside the work area: $(cat "$work/boxfit.txt")"
dismiss_box
probe set textBox1 "$long_p" || fail "could not set the p field"
click_calc
wait_for 10 box_shown || fail "no message box for a long p"
case "$(awk -F'\t' '$1 == "Static" && $2 != "" { print $2 }' "$work/box.txt")" in
  "Invalid value for p...p = xx"*x…) ;;
  *) fail "the long message at 26 pt shows: $(cat "$work/box.txt")" ;;
esac
probe boxfit >"$work/boxfit.txt" || fail "the box lies outside the work area: $(cat "$work/boxfit.txt")"
dismiss_box
ok "26 pt message font: p = 0.25x and Copy shown whole, a long p cut: $(cat "$work/boxfit.txt")"
xdotool windowfocus --sync "$window"
xdotool key alt+F4
exits_zero "Alt+F4 with a 26 pt message font"
probe message-font "$default_font" >/dev/null || fail "could not set the message font back"

# Run 7: 150 % scale.
set_dpi 144
wine "$dpi_test_exe" || fail "fonts or the layout at 144 dpi or after a change from it"
open_form1
probe layout 144 || fail "layout at 144 dpi"
ok "layout at 144 dpi: the design table scaled by 1.5"
xdotool windowfocus --sync "$window"
xdotool key alt+F4
exits_zero "Alt+F4 at 144 dpi"

echo "win32 window e2e: all checks passed"
