#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The window program on Wayland, under a private headless weston: its window must map with the
# title Form1 and the app_id that names its desktop entry, so that shells match the running
# window to its launcher. The requests are read from libwayland's own trace (WAYLAND_DEBUG).
#   wayland_app_id.sh PELLMORA_BINARY DESKTOP_ENTRY QT_PLATFORM_PLUGIN_DIR
# Exits 77 (skipped) when weston or Qt's Wayland plugin (qt6-wayland) is missing.
set -euo pipefail
binary=$1
desktop_entry=$2
plugin_dir=$3
# shellcheck source-path=SCRIPTDIR/../.. source=scripts/testlib.sh
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/testlib.sh"
skip_without weston
if [ ! -e "$plugin_dir/libqwayland-generic.so" ]; then
  echo "SKIP: Qt's Wayland plugin is missing (./scripts/deps.sh test installs qt6-wayland)" >&2
  exit 77
fi
app_id=$(basename "$desktop_entry" .desktop)

work=$(mktemp -d)
weston_pid=
app_pid=
stop() {
  local pid
  for pid in "$app_pid" "$weston_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  app_pid=
  weston_pid=
  rm -rf "$work"
}
trap stop EXIT
# The program's own lines, without the trace.
fail() {
  grep -v '^\[ *[0-9.]*\] ' "$work/pellmora.log" >"$work/messages.log" || true
  fail_test "$work/messages.log" "pellmora stderr" "" "$@"
}

# Its own runtime folder, so the socket name is free and no other compositor is reached.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=pellmora-test
# The kiosk shell and no input method: weston then starts no programs of its own, which would
# outlive it when it is stopped by its process id.
printf '[core]\nshell=kiosk-shell.so\n\n[input-method]\npath=\n' >"$work/weston.ini"
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --config="$work/weston.ini" >"$work/weston.log" 2>&1 &
weston_pid=$!
weston_ready() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }
wait_for 30 weston_ready || fail "weston did not start: $(cat "$work/weston.log")"

env -u DISPLAY -u QT_SCALE_FACTOR QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
  WAYLAND_DEBUG=client LC_ALL=C.UTF-8 "$binary" 2>"$work/pellmora.log" &
app_pid=$!
# Each request a line: [time]  -> xdg_toplevel@15.set_app_id("pellmora")
mapped() {
  grep -q 'xdg_toplevel@[0-9]*\.set_title("Form1")' "$work/pellmora.log" &&
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id(' "$work/pellmora.log"
}
wait_for 30 mapped || fail "no toplevel titled Form1 with an app_id appeared"
set_app_id=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$work/pellmora.log" | sort -u)
echo "$set_app_id"
[ "$set_app_id" = "$(grep -o 'xdg_toplevel@[0-9]*' <<<"$set_app_id").set_app_id(\"$app_id\")" ] ||
  fail "the window's app_id is not $app_id, the name of its desktop entry"
echo "ok: the window maps on Wayland with the app_id $app_id"
