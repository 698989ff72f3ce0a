#!/usr/bin/env bash
# The window program end to end under Xvfb: typed inputs, Calc, Copy with the clipboard read
# by another process while the program runs, then Exit, and in a second run the close box;
# both runs must end with exit code 0.
#   window_e2e.sh PELLMORA_BINARY WM_CLOSE_HELPER
# Exits 77 (skipped) when Xvfb, xdotool or xclip is missing.
set -euo pipefail
binary=$1
wm_close=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
. "$here/xvfb_session.sh"

skip_without Xvfb xdotool xclip
start_xvfb

app_pid=
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$session_dir/pellmora.log" ]; then
    sed 's/^/  pellmora stderr: /' "$session_dir/pellmora.log" >&2
  fi
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  exit 1
}

# A child that has ended stays a zombie until it is waited for.
app_ended() {
  local state
  [ -r "/proc/$app_pid/stat" ] || return 0
  read -r _ _ state _ <"/proc/$app_pid/stat" || return 0
  [ "$state" = Z ]
}

expect_exit_zero() {
  wait_for 30 app_ended || fail "$1: the program is still running"
  local code=0
  wait "$app_pid" || code=$?
  [ "$code" -eq 0 ] || fail "$1: exit code $code"
  app_pid=
  echo "ok: $1 ends the program with exit code 0"
}

# Clicks at a point of Form1 given in its own coordinates (the centre of a button).
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
calc() { click 465 102; }
copy() { click 541 168; }
exit_button() { click 623 102; }

clipboard_holds_expected() {
  xclip -o -selection clipboard >"$session_dir/clipboard" 2>/dev/null &&
    cmp -s "$session_dir/clipboard" "$session_dir/expected"
}

find_message_box() {
  box=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$window" | head -n1)
  [ -n "$box" ]
}
no_message_box() { ! find_message_box; }

block='\np = 0.3\nn = 20\nProb(Sn <= 7) = 0.7722718\nProb(Sn >= 7) = 0.3919902\n'
printf '%b' "$block$block" >"$session_dir/expected"

start_pellmora "$binary"
wait_for 30 find_form1 || fail "no Form1 window appeared"
xdotool windowfocus --sync "$window"
# The p field has the focus at start; Tab selects the whole text of the next field.
xdotool key ctrl+a
xdotool type --delay 20 0.3
xdotool key Tab
xdotool type --delay 20 20
xdotool key Tab
xdotool type --delay 20 7
calc
calc
copy
wait_for 20 clipboard_holds_expected ||
  fail "clipboard: expected $(od -c "$session_dir/expected"), got $(od -c "$session_dir/clipboard" 2>/dev/null)"
echo "ok: the clipboard holds the log of two Calc runs, byte for byte"
wait_for 10 find_message_box || fail "Copy showed no message box"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_for 10 no_message_box || fail "Return did not dismiss the message box"
echo "ok: Return dismisses the Copy message"
exit_button
expect_exit_zero "Exit"

start_pellmora "$binary"
wait_for 30 find_form1 || fail "no Form1 window appeared in the second run"
"$wm_close" "$window" || fail "could not send WM_DELETE_WINDOW"
expect_exit_zero "the close box (WM_DELETE_WINDOW)"

echo "window e2e: all checks passed"
