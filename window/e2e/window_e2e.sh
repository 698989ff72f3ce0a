#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The window program end to end under Xvfb, without a window manager: typed inputs, Calc,
# Ctrl+V into the log while no program owns the clipboard, Copy with the clipboard read by
# another process while the program runs, the message box's empty window names, the keyboard
# focus back in the window after the Copy message, then Exit from the keyboard, and in a
# second run the close box; both runs must end with exit code 0. Then the log's frame on
# screenshots at the fractional scales 1.25, 1.5 and 1.75.
#   window_e2e.sh PELLMORA_BINARY WM_CLOSE_HELPER
# Exits 77 (skipped) when Xvfb, xdotool, xclip, xprop or ImageMagick is missing.
set -euo pipefail
binary=$1
wm_close=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
. "$here/xvfb_session.sh"

skip_without Xvfb xdotool xclip xprop import convert
# Room for the window at 1.75 times its size.
start_xvfb 1600x1200x24

# Clicks at a point of Form1 given in its own coordinates (the centre of a button).
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
calc() { click 465 102; }
copy() { click 541 168; }

clipboard_holds_expected() {
  xclip -o -selection clipboard >"$session_dir/clipboard" 2>/dev/null &&
    cmp -s "$session_dir/clipboard" "$session_dir/expected"
}

no_message_box() { ! find_message_box; }

block='\np = 0.3\nn = 20\nProb(Sn <= 7) = 0.7722718\nProb(Sn >= 7) = 0.3919902\n'
printf '%b' "$block$block" >"$session_dir/expected"

start_pellmora "$binary"
wait_for 30 find_form1 || fail "no Form1 window appeared"
xdotool windowfocus --sync "$window"
# The p field has the focus at start with its text selected, and Tab selects the whole text
# of the next field: typing replaces each.
xdotool type --delay 20 0.3
xdotool key Tab
xdotool type --delay 20 20
xdotool key Tab
xdotool type --delay 20 7
calc
calc
# Nothing owns the clipboard on this display yet: Ctrl+V in the log must paste nothing.
xdotool key Tab ctrl+v
sleep 0.5
kill -0 "$app_pid" 2>/dev/null && ! process_ended "$app_pid" || fail "Ctrl+V with no clipboard owner ended the program"
echo "ok: Ctrl+V into the log with no clipboard owner leaves the program running"
copy
wait_for 20 clipboard_holds_expected ||
  fail "clipboard: expected $(od -c "$session_dir/expected"), got $(od -c "$session_dir/clipboard" 2>/dev/null)"
echo "ok: the clipboard holds the log of two Calc runs, byte for byte"
wait_for 10 find_message_box || fail "Copy showed no message box"
# An empty caption: Qt would name the box after the program.
names=$(xprop -id "$box" WM_NAME _NET_WM_NAME)
[ "$(grep -c ' = $' <<<"$names")" -eq 2 ] || fail "the message box is named: $names"
echo "ok: the message box's window names are empty"
# Off the window: with no window manager and no focus given back, keys would go to the
# window under the pointer, which must not hide the fault.
xdotool mousemove 1590 1190
xdotool windowfocus --sync "$box"
xdotool key Return
wait_for 10 no_message_box || fail "Return did not dismiss the message box"
echo "ok: Return dismisses the Copy message"
# With no window manager to do it, the program itself gives the focus back to the window and
# to Copy, so Tab reaches Exit and Return presses it.
focus_in_form1() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
wait_for 10 focus_in_form1 || fail "the keyboard focus did not come back to Form1"
echo "ok: the keyboard focus is back in Form1 after the message"
xdotool key Tab
xdotool key Return
exits_zero "Tab to Exit and Return after the Copy message"

start_pellmora "$binary"
wait_for 30 find_form1 || fail "no Form1 window appeared in the second run"
"$wm_close" "$window" || fail "could not send WM_DELETE_WINDOW"
exits_zero "the close box (WM_DELETE_WINDOW)"

# The log's frame at fractional scales: on a screenshot of the window each of its four edges
# must be a line of frame pixels, darker than both the window and the log, along the middle
# eight tenths of its length. The frame is 1 px at the design scale, so the line lies within
# two pixels of the scaled design rectangle's edge.
frame_dark=$((0xD0 * 257))
# dark_strip IMAGE X Y WIDTH HEIGHT: no pixel of the strip is as light as the window or the log.
dark_strip() {
  local max
  max=$(convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[max]' info:)
  [ "${max%.*}" -lt "$frame_dark" ]
}
# edge_found IMAGE EDGE POSITION START LENGTH: a row (top, bottom) or column (left, right) near
# POSITION that is dark from START over the middle of LENGTH.
edge_found() {
  local image=$1 edge=$2 at=$3 from=$(($4 + $5 / 10)) span=$(($5 * 8 / 10)) line
  for line in $((at - 2)) $((at - 1)) "$at" $((at + 1)) $((at + 2)); do
    case "$edge" in
      top | bottom) dark_strip "$image" "$from" "$line" "$span" 1 && return 0 ;;
      left | right) dark_strip "$image" "$line" "$from" 1 "$span" && return 0 ;;
    esac
  done
  return 1
}
for scale in 1.25 1.5 1.75; do
  QT_SCALE_FACTOR=$scale start_pellmora "$binary"
  wait_for 30 find_form1 || fail "no Form1 window appeared at scale $scale"
  sleep 1
  shot="$session_dir/scale-$scale.png"
  import -window "$window" "$shot"
  # The log's design rectangle, 75, 251, 567 x 204, in device pixels.
  read -r left top right bottom < <(awk -v s="$scale" \
    'BEGIN { printf "%d %d %d %d\n", 75 * s, 251 * s, (75 + 567) * s - 1, (251 + 204) * s - 1 }')
  for edge in top bottom left right; do
    case "$edge" in
      top) edge_found "$shot" top "$top" "$left" $((right - left)) ;;
      bottom) edge_found "$shot" bottom "$bottom" "$left" $((right - left)) ;;
      left) edge_found "$shot" left "$left" "$top" $((bottom - top)) ;;
      right) edge_found "$shot" right "$right" "$top" $((bottom - top)) ;;
    esac || {
      kept="${TMPDIR:-/tmp}/pellmora-frame-$scale.png"
      cp "$shot" "$kept" 2>/dev/null || true
      fail "scale $scale: the log's $edge edge is missing (screenshot: $kept)"
    }
  done
  echo "ok: the log's frame is whole at scale $scale"
  "$wm_close" "$window" || fail "could not close the window at scale $scale"
  exits_zero "the close box at scale $scale"
done

echo "window e2e: all checks passed"
