#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Without a reachable display the window program prints its message and exits with 1,
# whatever display the environment names; without the Qt platform plugin it is to start with
# (one that does not exist, or Wayland's in a Wayland session) it names the plugin instead.
#   no_display.sh PELLMORA_BINARY [XCB_PLUGIN]
# XCB_PLUGIN is Qt's libqxcb.so: the Wayland session without Wayland's plugin is a copy of the
# program whose qt.conf points Qt to a plugin folder that holds only that one. Without it the
# cases that need to know Qt's plugins are left out.
set -euo pipefail
binary=$1
xcb_plugin=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' \
  "pellmora: no display is reachable, so the window cannot open." \
  "Pellmora needs a graphical X11 or Wayland session: DISPLAY or WAYLAND_DISPLAY must name a running display server." \
  >"$work/no-display"
# no_plugin NAME: the message for a plugin that is not installed.
no_plugin() {
  printf '%s\n' \
    "pellmora: the Qt platform plugin \"$1\" is not installed, so the window cannot open." \
    "Pellmora opens its window through the plugin \"xcb\" (X11, and XWayland) or \"wayland\" (Debian package qt6-wayland); QT_QPA_PLATFORM, when set, must name one that is installed." \
    >"$work/no-plugin-$1"
  echo "$work/no-plugin-$1"
}

# An X display number with no server behind it.
unused=4242
while [ -e "/tmp/.X$unused-lock" ] || [ -e "/tmp/.X11-unix/X$unused" ]; do
  unused=$((unused + 1))
done
# A runtime folder of its own, where no Wayland display runs.
mkdir -m 700 "$work/runtime"

failed=0
# check LABEL EXPECTED PROGRAM [VARIABLE=VALUE...]
check() {
  local label=$1 expected=$2 program=$3 code=0
  shift 3
  env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$work/runtime" "$@" "$program" </dev/null >"$work/out" 2>"$work/err" ||
    code=$?
  # Qt's own lines about the failed start may come first; the message ends stderr.
  if [ "$code" -ne 1 ] || [ -s "$work/out" ] || ! tail -n 2 "$work/err" | cmp -s - "$expected"; then
    echo "FAIL: $label: exit code $code, stderr:" >&2
    sed 's/^/  /' "$work/err" >&2
    failed=1
  else
    echo "ok: $label"
  fi
}
check "no display named" "$work/no-display" "$binary"
check "an X display without a server" "$work/no-display" "$binary" DISPLAY=":$unused"
check "a platform plugin that does not exist" "$(no_plugin bogus)" "$binary" QT_QPA_PLATFORM=bogus
if [ -z "$xcb_plugin" ]; then
  echo "skipped: the Wayland cases (Qt's plugin folder is not known)"
  exit "$failed"
fi
mkdir -p "$work/without-wayland/platforms" "$work/app"
ln -s "$xcb_plugin" "$work/without-wayland/platforms/"
cp "$binary" "$work/app/pellmora"
printf '[Paths]\nPlugins = %s\n' "$work/without-wayland" >"$work/app/qt.conf"
check "a Wayland session without Wayland's plugin" "$(no_plugin wayland)" "$work/app/pellmora" \
  XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0
if [ -e "$(dirname "$xcb_plugin")/libqwayland-generic.so" ]; then
  check "a Wayland display without a server" "$work/no-display" "$binary" \
    XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=pellmora-no-such-display
else
  echo "skipped: a Wayland display without a server (Qt's Wayland plugin, qt6-wayland, is missing)"
fi
exit "$failed"
