#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Takes the picture of the window after one Calc with the defaults, under Xvfb.
#   screenshot.sh PELLMORA_BINARY OUTPUT.png
# Without a window manager the window has no frame: the picture shows its client area.
set -euo pipefail
binary=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
. "$here/xvfb_session.sh"

# A tool, not a test: it installs what it needs, the status line's font among them.
"$here/../../scripts/deps.sh" screenshot
start_xvfb
start_pellmora "$binary"
wait_for 30 find_form1 || { echo "no Form1 window appeared" >&2; exit 1; }
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 465 102 click 1
# Off the button, so that it is not drawn hovered.
xdotool mousemove --window "$window" 700 500
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
xdotool mousemove --window "$window" 623 102 click 1
wait "$app_pid"
echo "wrote $output"
