# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034,SC2154  # $work, $probe_exe, $exe for the sourcing script; app_pid and window for it
# Sourced by the Win32 window's end-to-end tests and screenshot script, which set $work to a
# folder of their own (use_work): a private Xvfb display and a Wine prefix and server inside
# $work. Everything it starts is stopped by its process id (Wine's server by its prefix) on
# exit, and $work is removed then when remove_work is 1. The tests' checks at the end read
# the window through the probe program in $probe_exe.

# Xvfb, the Wine settings, wait_for and skip_without come from the scripts' test helpers.
# shellcheck source-path=SCRIPTDIR source=../../scripts/testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/testlib.sh"

wineserver_started=0
remove_work=0
end_session() {
  if [ "$wineserver_started" = 1 ]; then
    stop_wineserver
  fi
  stop_xvfb
  if [ "$remove_work" = 1 ]; then
    rm -rf "$work"
  fi
}
trap end_session EXIT

# Keeps one Wine server running for the prefix, so that each program starts quickly. Without
# -f the command returns only once the server listens, so no program of ours can start a
# second one for the prefix in the meantime.
start_wineserver() {
  wineserver -p </dev/null >/dev/null 2>&1
  wineserver_started=1
  # The first program starts Wine's services, which keep its output open for as long as the
  # server runs: let that be a program whose output goes nowhere, not one read through a pipe.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# start_wine DPI: a prefix of its own under $work, with the Japanese design font mapped to
# an installed one and the display at DPI.
start_wine() {
  wine_env "$work/prefix"
  export LC_ALL=C.UTF-8
  mkdir -p "$WINEPREFIX"
  start_wineserver
  wineboot -i >"$work/wineboot.log" 2>&1
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d IPAPGothic /f \
    >/dev/null
  set_dpi "$1"
}

# set_dpi DPI: the display's DPI for the programs started from now on.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
  # The server and the desktop process read it when they start.
  stop_wineserver
  start_wineserver
}

# start_pellmora EXE: the program as a user starts it; sets app_pid.
start_pellmora() {
  wine "$1" 2>>"$work/pellmora.log" &
  app_pid=$!
}

# Sets window to the X window of the visible Form1.
find_form1() {
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}

# e2e_arguments PELLMORA_EXE [PROBE_EXE [WORK_DIR]]: an end-to-end test's arguments. Sets exe,
# probe_exe (by default the build's, in win32/e2e/ beside PELLMORA_EXE's folder) and work
# (use_work); the test fails without the probe.
e2e_arguments() {
  exe=$(realpath "$1")
  probe_exe=$(realpath -m "${2:-$(dirname "$exe")/win32/e2e/pellmora_form1_probe.exe}")
  e2e_helper "$(basename "$probe_exe")" >/dev/null || exit 1
  use_work "${3:-}"
}

# e2e_helper NAME: the path of the program NAME of the probe's folder; fails without it, so
# that a test under set -e that takes the path (helper=$(e2e_helper NAME)) fails.
e2e_helper() {
  local path
  path="$(dirname "$probe_exe")/$1"
  [ -f "$path" ] || { echo "FAIL: no $path" >&2; return 1; }
  echo "$path"
}

# use_work DIR: $work is DIR, without the prefix an earlier run left there, or a temporary
# folder removed on exit when DIR is empty.
use_work() {
  work=$1
  if [ -z "$work" ]; then
    work=$(mktemp -d)
    remove_work=1
  else
    mkdir -p "$work"
    rm -rf "$work/prefix"
  fi
  work=$(realpath "$work")
}

app_pid=
fail() { fail_test "$work/pellmora.log" "wine" "$app_pid" "$@"; }
# exits_zero WHAT: the program ends with exit code 0; its process id is then forgotten.
exits_zero() {
  expect_exit_zero "$1" "$app_pid" "$work/pellmora.log" "wine"
  app_pid=
}
ok() { echo "ok: $*"; }

probe() { wine "$probe_exe" "$@" 2>/dev/null; }

# open_form1: starts the program ($exe) and waits until the probe sees its window, which then
# has the keyboard.
open_form1() {
  start_pellmora "$exe"
  wait_for 60 find_form1 || fail "no Form1 window appeared"
  wait_for 10 probe form >/dev/null || fail "the probe does not see Form1"
  xdotool windowfocus --sync "$window"
}
# click X Y [BUTTON]: a click at a point of Form1's client area; the buttons' centres at 96 dpi.
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; }
click_calc() { click 465 102; }
click_copy() { click 541 168; }
click_exit() { click 623 102; }
# field NAME: the text of a control as the probe lists it (a one-line text only).
field() { probe form | awk -F'\t' -v name="$1" '$1 == name { print $4 }'; }
status_is() { [ "$(field labelMsg)" = "$1" ]; }
no_box() { ! probe box >/dev/null; }
