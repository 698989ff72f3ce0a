# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the end-to-end test, the screenshot script and the package test: a scratch
# folder, the private Xvfb display and test helpers of scripts/testlib.sh, the program's
# start and lookup, and fail for a test that fails with its output.
# Needs bash; removes everything it made on exit.
# shellcheck source-path=SCRIPTDIR/../.. source=scripts/testlib.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/testlib.sh"

session_dir=$(mktemp -d)
end_session() {
  stop_xvfb
  rm -rf "$session_dir"
}
trap end_session EXIT

app_pid=
# fail MESSAGE...: the test fails with the program's stderr, the program stopped.
fail() { fail_test "$session_dir/pellmora.log" "pellmora stderr" "$app_pid" "$@"; }

# The program as a user starts it: on the X display, in a locale with a full stop.
start_pellmora() {
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE LC_ALL=C.UTF-8 "$1" \
    2>>"$session_dir/pellmora.log" &
  app_pid=$!
}

# exits_zero WHAT: the program ends with exit code 0; its process id is then forgotten.
exits_zero() {
  expect_exit_zero "$1" "$app_pid" "$session_dir/pellmora.log" "pellmora stderr"
  app_pid=
}

# Sets window to the id of the visible Form1 window of the program.
find_form1() {
  window=$(xdotool search --onlyvisible --pid "$app_pid" --name '^Form1$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}

# Sets box to the id of the program's visible window that is not Form1: its message box.
find_message_box() {
  box=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$window" | head -n1)
  [ -n "$box" ]
}
