#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Without a reachable display the window program prints its message and exits with 1,
# whatever display the environment names.
#   no_display.sh PELLMORA_BINARY
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' \
  "pellmora: no display is reachable, so the window cannot open." \
  "Pellmora needs a graphical X11 or Wayland session: DISPLAY or WAYLAND_DISPLAY must name a running display server." \
  >"$work/expected"

# An X display number with no server behind it.
unused=4242
while [ -e "/tmp/.X$unused-lock" ] || [ -e "/tmp/.X11-unix/X$unused" ]; do
  unused=$((unused + 1))
done

failed=0
check() {
  local label=$1 code=0
  shift
  env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE "$@" "$binary" \
    </dev/null >"$work/out" 2>"$work/err" || code=$?
  # Qt's own lines about the failed connection may come first; the message ends stderr.
  if [ "$code" -ne 1 ] || [ -s "$work/out" ] || ! tail -n 2 "$work/err" | cmp -s - "$work/expected"; then
    echo "FAIL: $label: exit code $code, stderr:" >&2
    sed 's/^/  /' "$work/err" >&2
    failed=1
  else
    echo "ok: $label"
  fi
}
check "no display named"
check "an X display without a server" DISPLAY=":$unused"
check "a Wayland display without a server" XDG_SESSION_TYPE=wayland \
  WAYLAND_DISPLAY=pellmora-no-such-display
exit "$failed"
