#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Takes the picture of the Win32 window after one Calc with the defaults, under Wine on a
# private Xvfb display with a Wine prefix of its own.
#   screenshot.sh PELLMORA_EXE OUTPUT.png [DPI]
# Without a window manager the window has no frame: the picture shows its client area.
set -euo pipefail
exe=$(realpath "$1")
output=$2
dpi=${3:-96}
here=$(cd "$(dirname "$0")" && pwd)
work=
# shellcheck source-path=SCRIPTDIR source=e2e/wine_session.bash
. "$here/e2e/wine_session.bash"
skip_without wine wineserver wineboot Xvfb xdotool import
use_work ""

start_xvfb 2048x1536x24
start_wine "$dpi"
start_pellmora "$exe"
wait_for 60 find_form1 || { echo "no Form1 window appeared" >&2; exit 1; }
xdotool windowfocus --sync "$window"
# The Calc button's centre, then a point off the buttons so that none is drawn hovered.
xdotool mousemove --window "$window" $((465 * dpi / 96)) $((102 * dpi / 96)) click 1
xdotool mousemove --window "$window" $((700 * dpi / 96)) $((500 * dpi / 96))
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
xdotool key alt+F4
wait "$app_pid"
echo "wrote $output"
