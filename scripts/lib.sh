#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The set-up that the scripts share (the tests' own helpers are in testlib.sh, which
# sources this file). Sourced from bash:
#   . scripts/lib.sh
# It offers:
#   lib_error MESSAGE...            a message on stderr, named after the script
#   as_root WHAT COMMAND...         the command as root, through sudo when needed
#   run_apt_get ARGUMENT...         apt-get as root, never asking
#   install_missing PACKAGE...      installs the Debian packages not installed yet
#   cmake_build DIR [OPTION...] [-- TARGET...]   configures and builds a folder
#   skip_without COMMAND...         exits 77 (skipped) when a command is missing
#   start_xvfb [WxHxD], stop_xvfb   a private Xvfb display, exported as DISPLAY
#   wine_env PREFIX, stop_wineserver   the Wine settings of a prefix; its server stopped
#   sanitize_ctest_selection        the ctest options of the sanitizer run
# Run as a program it starts one command on a private Xvfb (for the Python benchmarks):
#   scripts/lib.sh with-xvfb [--screen WxHxD] COMMAND...

pellmora_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

lib_error() {
  echo "${0##*/}: $*" >&2
}

# as_root WHAT COMMAND...: runs the command as root, through sudo otherwise (WHAT names it in
# the messages). sudo asks for a password only when PELLMORA_NONINTERACTIVE is empty, and
# fails at once when it is set.
as_root() {
  local what=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
    return
  fi
  if ! command -v sudo >/dev/null 2>&1; then
    lib_error "$what needs root, and sudo is not installed: run this as root"
    return 1
  fi
  if [ -z "${PELLMORA_NONINTERACTIVE:-}" ]; then
    sudo "$@"
    return
  fi
  if ! sudo -n true 2>/dev/null; then
    lib_error "$what needs root, and sudo asks for a password (non-interactive mode):" \
      "run this as root or allow sudo without a password"
    return 1
  fi
  sudo -n "$@"
}

# apt-get as root (as_root). Never asks apt's questions.
run_apt_get() {
  if ! command -v apt-get >/dev/null 2>&1; then
    lib_error "apt-get is missing: this script installs Debian packages"
    return 1
  fi
  # Waits for another apt or dpkg run to finish instead of failing on its lock.
  as_root apt-get env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}

# install_missing PACKAGE...: installs the packages that are not installed yet.
install_missing() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  if ! run_apt_get update || ! run_apt_get install --no-install-recommends "${missing[@]}"; then
    lib_error "could not install: ${missing[*]}"
    return 1
  fi
}

# cmake_build DIR [CONFIGURE OPTION...] [-- TARGET...]: configures DIR from the repository
# and builds the targets (default all). Warnings are errors when CI is set.
cmake_build() {
  local dir=$1 configure=() targets=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    configure+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  targets=("$@")
  # Stated either way, so a folder configured once under CI does not keep the switch.
  if [ -n "${CI:-}" ]; then
    configure+=(-DPELLMORA_WERROR=ON)
  else
    configure+=(-DPELLMORA_WERROR=OFF)
  fi
  cmake -S "$pellmora_root" -B "$dir" "${configure[@]}" >/dev/null || return
  cmake --build "$dir" -j "$(nproc)" ${targets[@]+--target "${targets[@]}"}
}

# The sanitizer run leaves out the checks that run none of the product's code (lint, the
# generators, the package builds), labelled in CMake by pellmora_runs_no_product_code.
# shellcheck disable=SC2034  # used by the scripts that source this file
sanitize_ctest_selection=(-LE no_product_code)

# skip_without COMMAND...: a test's first step. Ends the test as skipped (exit 77) when a
# command is missing; the test command's deps.sh installs them.
skip_without() {
  local missing=() command
  for command in "$@"; do
    command -v "$command" >/dev/null 2>&1 || missing+=("$command")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "SKIP: missing ${missing[*]} (./scripts/deps.sh test installs what the tests need)" >&2
  exit 77
}

# wine_env PREFIX: the Wine prefix, and what every run here keeps out of Wine: its menu
# entries, the install prompts of its .NET and HTML engines, and its debug output.
wine_env() {
  export WINEPREFIX="$1"
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  export WINEDEBUG=-all
}

# stop_wineserver: stops the server of $WINEPREFIX (found through the prefix, not by name)
# and waits, bounded, for it to end, so that its files can be removed after it.
stop_wineserver() {
  wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
}

xvfb_pid=
xvfb_dir=

# start_xvfb [WxHxD]: starts Xvfb on a display number no other server holds (the server
# picks the first free one and reports it) and exports DISPLAY. stop_xvfb ends it.
start_xvfb() {
  local screen=${1:-1024x768x24} _
  xvfb_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi 96 -nolisten tcp -noreset \
    3>"$xvfb_dir/display" 2>"$xvfb_dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    if [ -s "$xvfb_dir/display" ]; then
      DISPLAY=":$(head -n1 "$xvfb_dir/display")"
      export DISPLAY
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  lib_error "Xvfb did not start:"
  cat "$xvfb_dir/xvfb.log" >&2
  stop_xvfb
  return 1
}

# Ends the Xvfb that start_xvfb started, by its PID; does nothing when none runs.
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  fi
  [ -n "$xvfb_dir" ] && rm -rf "$xvfb_dir"
  xvfb_dir=
  return 0
}

# with-xvfb [--screen WxHxD] COMMAND...: COMMAND on a private Xvfb display, which ends
# with it; exits with COMMAND's status, or 77 when Xvfb is missing.
lib_with_xvfb() {
  local screen=
  if [ "${1:-}" = --screen ]; then
    screen=$2
    shift 2
  fi
  [ $# -gt 0 ] || {
    lib_error "usage: lib.sh with-xvfb [--screen WxHxD] COMMAND..."
    exit 2
  }
  skip_without Xvfb
  local child=
  trap '[ -n "$child" ] && kill "$child" 2>/dev/null; stop_xvfb' EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  start_xvfb "$screen" || exit 1
  export PELLMORA_PRIVATE_DISPLAY="$DISPLAY"
  # In the background so that a TERM reaches the trap at once; stdin stays the caller's.
  "$@" <&0 &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=
  exit "$status"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    with-xvfb)
      shift
      lib_with_xvfb "$@"
      ;;
    *)
      lib_error "usage: lib.sh with-xvfb [--screen WxHxD] COMMAND...  (or source it from bash)"
      exit 2
      ;;
  esac
fi
