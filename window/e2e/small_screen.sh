#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The window program at scale 3 on a 1920 x 1080 screen under Xvfb, where its design size
# (2121 x 1512 pixels) does not fit: the window must lie within the screen, and Calc, Copy
# and Exit must work from the keyboard, the clipboard holding the report.
#   small_screen.sh PELLMORA_BINARY [SCREENSHOT.png]
# Exits 77 (skipped) when Xvfb, xdotool or xclip is missing.
set -euo pipefail
binary=$1
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
. "$here/xvfb_session.sh"

skip_without Xvfb xdotool xclip
start_xvfb 1920x1080x24

QT_SCALE_FACTOR=3 start_pellmora "$binary"
wait_for 30 find_form1 || fail "no Form1 window appeared"
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window: ${WIDTH}x${HEIGHT}+${X}+${Y}"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1920 ] && [ $((Y + HEIGHT)) -le 1080 ] ||
  fail "the window ${WIDTH}x${HEIGHT}+${X}+${Y} does not lie within the 1920x1080 screen"
echo "ok: the window lies within the screen"

# Tab to Calc, then from Exit (focused after Calc) back to Copy.
xdotool key Tab Tab Tab space
xdotool key shift+Tab space
copied() { xclip -o -selection clipboard 2>/dev/null | grep -qx 'Prob(Sn >= 5) = 0.6230469'; }
wait_for 20 copied || fail "Copy did not put the report on the clipboard"
echo "ok: Calc and Copy from the keyboard"
if [ -n "$screenshot" ]; then
  import -window root "$screenshot"
fi
wait_for 10 find_message_box || fail "Copy showed no message box"
xdotool windowfocus --sync "$box"
xdotool key Return
sleep 0.3
xdotool key Tab Return
exits_zero "Exit from the keyboard at scale 3"
