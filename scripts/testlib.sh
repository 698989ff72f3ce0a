# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The test scripts' helpers, with the set-up of lib.sh (sourced from here, so that a test
# sources only this file). Sourced from bash:
#   . scripts/testlib.sh
# It offers, besides what lib.sh offers:
#   wait_for SECONDS COMMAND...          runs the command until it succeeds, bounded
#   fail_test LOG LABEL PID MESSAGE...   ends a test as failed, with the program's output
#   expect_exit_zero WHAT PID [LOG LABEL]   the program ends with exit code 0, or the test fails
#   wine_test COUNT ARGUMENT...          the start of a test of Windows programs under Wine

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# wait_for SECONDS COMMAND...: runs the command every 0.05 s until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# fail_test LOG LABEL PID MESSAGE...: ends a test as failed: the message, the program's own
# output from LOG (none when LOG is empty) with each line marked LABEL, and the program (PID,
# none when empty) stopped.
fail_test() {
  local log=$1 label=$2 pid=$3
  shift 3
  echo "FAIL: $*" >&2
  if [ -n "$log" ] && [ -s "$log" ]; then
    sed "s/^/  $label: /" "$log" >&2
  fi
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}

# process_ended PID: whether the child PID has ended (it stays a zombie until waited for).
process_ended() {
  local state
  [ -r "/proc/$1/stat" ] || return 0
  read -r _ _ state _ <"/proc/$1/stat" || return 0
  [ "$state" = Z ]
}

# expect_exit_zero WHAT PID [LOG LABEL]: waits, 30 s at most, for the program PID (a child of
# the caller) to end, and reaps it. Exit code 0 prints an ok line; otherwise the test fails
# through fail_test with LOG and LABEL, and a program still running is stopped. Once this
# returns, PID is no longer the program's: the caller forgets it.
expect_exit_zero() {
  local what=$1 pid=$2 log=${3:-} label=${4:-}
  wait_for 30 process_ended "$pid" ||
    fail_test "$log" "$label" "$pid" "$what: the program is still running"
  local code=0
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || fail_test "$log" "$label" "" "$what: exit code $code"
  echo "ok: $what ends the program with exit code 0"
}

# wine_test COUNT ARGUMENT...: the start of a test that ctest runs with COUNT arguments of its
# own and then the command that runs a Windows program in the build's Wine prefix
# (cmake/wine-run.sh and the prefix). Sets `args` to the test's arguments, `runner` to that
# command and `work` to a temporary folder removed on exit (a test that sets a trap of its
# own removes it there); exits 77 (skipped) without Wine.
# shellcheck disable=SC2034 # args and runner are the caller's
wine_test() {
  local count=$1
  shift
  args=("${@:1:count}")
  runner=("${@:count+1}")
  skip_without wine
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
