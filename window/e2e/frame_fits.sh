#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The window program at scale 2 on a 1600 x 1000 screen under Xvfb with the openbox window
# manager, where the design size (1414 x 1008 pixels) is taller than the screen: the window's
# frame, title bar included, must lie within the screen, and so must the frame around its
# minimum size. Then Calc from the keyboard, which leaves the focus on Exit, so that Return
# closes the window with exit code 0.
#   frame_fits.sh PELLMORA_BINARY
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop or xwininfo is missing.
set -euo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
. "$here/xvfb_session.sh"

skip_without Xvfb openbox xdotool xprop xwininfo
screen_width=1600
screen_height=1000
start_xvfb "${screen_width}x${screen_height}x24"

wm_pid=
stop_wm() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=
  fi
}
trap 'stop_wm; end_session' EXIT
# Its settings and caches in the scratch folder, away from the user's.
mkdir -p "$session_dir/home"
HOME="$session_dir/home" XDG_CONFIG_HOME="$session_dir/home/.config" \
  XDG_CACHE_HOME="$session_dir/home/.cache" openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 30 wm_running || fail "openbox did not start: $(cat "$session_dir/openbox.log")"

QT_SCALE_FACTOR=2 start_pellmora "$binary"
wait_for 30 find_form1 || fail "no Form1 window appeared"

# Sets frame to the window's frame (x y width height) and min_height to the height of the
# frame around the window's minimum size; fails until the window manager has framed it.
read_frame() {
  local extents geometry hints
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null) || return 1
  [[ $extents =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]] || return 1
  local left=${BASH_REMATCH[1]} right=${BASH_REMATCH[2]} top=${BASH_REMATCH[3]}
  local bottom=${BASH_REMATCH[4]}
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
    END { print x, y, w, h }')
  local x y w h
  read -r x y w h <<<"$geometry"
  frame="$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
  hints=$(xprop -id "$window" WM_NORMAL_HINTS)
  [[ $hints =~ minimum\ size:\ ([0-9]+)\ by\ ([0-9]+) ]] || return 1
  min_height=$((BASH_REMATCH[2] + top + bottom))
}
frame_fits() {
  read_frame || return 1
  local x y w h
  read -r x y w h <<<"$frame"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_width" ] &&
    [ $((y + h)) -le "$screen_height" ] && [ "$min_height" -le "$screen_height" ]
}
if ! wait_for 20 frame_fits; then
  read_frame || true
  fail "the frame (x y width height: ${frame:-none}) or the frame's minimum height" \
    "(${min_height:-none}) does not fit the ${screen_width}x${screen_height} screen"
fi
echo "ok: the frame ($frame) and its minimum height ($min_height) lie within the screen"

xdotool windowfocus --sync "$window"
xdotool key Tab Tab Tab Return
sleep 0.5
xdotool key Return
exits_zero "Return after Calc, on Exit,"
