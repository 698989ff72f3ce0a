#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# A burst of Calc clicks on the window program under Xvfb, then Copy: the clipboard must hold
# one report block per click, and the program must still answer and end with exit code 0.
#   click_burst.sh PELLMORA_BINARY CLICKS stopped|running|spaced
# stopped: the program is stopped while the clicks and Copy are sent, so that all of them wait
# in its queue when the first Calc processes pending events; running: they are sent at full
# speed while it runs; spaced: 4 ms apart, so that many a press lands in one request's pass
# over pending events and its release after that request. Prints the stack size (VmStk)
# before and after, which must not grow with the number of clicks. Exits 77 (skipped) when
# Xvfb, xdotool or xclip is missing.
set -euo pipefail
binary=$1
clicks=$2
mode=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
. "$here/xvfb_session.sh"

skip_without Xvfb xdotool xclip
start_xvfb 1024x768x24

stack_kb() { awk '/^VmStk:/ { print $2 }' "/proc/$app_pid/status"; }

block='\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n'
for _ in $(seq "$clicks"); do printf '%b' "$block"; done >"$session_dir/expected"
# blocks FILE: how many report blocks the file holds.
blocks() { grep -c '^Prob(Sn >= ' "$1" 2>/dev/null || true; }

start_pellmora "$binary"
wait_for 30 find_form1 || fail "no Form1 window appeared"
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 465 102
sleep 0.5
before=$(stack_kb)
started=$SECONDS
[ "$mode" = stopped ] && kill -STOP "$app_pid"
delay=0
[ "$mode" = spaced ] && delay=4
xdotool click --repeat "$clicks" --delay "$delay" 1
# Copy, queued behind the Calcs.
xdotool mousemove --window "$window" 541 168 click 1
[ "$mode" = stopped ] && kill -CONT "$app_pid"
sent=$((SECONDS - started))
alive() { kill -0 "$app_pid" 2>/dev/null && ! process_ended "$app_pid"; }
# Copy is the last action: once the program holds the clipboard, every Calc has run.
copied() {
  ! alive || { xclip -o -selection clipboard >"$session_dir/clipboard" 2>/dev/null &&
    [ -s "$session_dir/clipboard" ]; }
}
wait_for 900 copied || true
alive || fail "$clicks clicks ($mode): the program ended (a crash loses the log)"
cmp -s "$session_dir/clipboard" "$session_dir/expected" ||
  fail "$clicks clicks ($mode): the clipboard holds $(blocks "$session_dir/clipboard") blocks"
after=$(stack_kb)
echo "ok: $clicks Calc clicks ($mode, sent in ${sent} s) gave $clicks blocks through Copy" \
  "in $((SECONDS - started)) s; VmStk ${before} kB before, ${after} kB after"
# One request's stack, whatever the number of clicks: 2,000 nested requests took 7.8 MB.
[ "$after" -lt 2048 ] || fail "the stack grew to $after kB"

# The Copy message, then Exit.
wait_for 10 find_message_box || fail "Copy showed no message box"
xdotool windowfocus --sync "$box"
xdotool key Return
xdotool mousemove --window "$window" 623 102 click 1
exits_zero "Exit after $clicks clicks"
