#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# icon_test.sh ICO EXE...: the build's icon holds the Pellmora icon at 16, 20, 24, 32, 40, 48,
# 64 and 256 px, and each program's first icon group (the one Explorer, the Start menu and
# Apps & Features show) holds exactly these images, pixel for pixel.
set -euo pipefail
ico="$1"
shift
# shellcheck source-path=SCRIPTDIR source=../../../scripts/lib.sh
. "$(dirname "$0")/../../../scripts/lib.sh"
skip_without wrestool icotool
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}
sizes() {
  icotool --list "$1" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+).*/\1x\2/' | sort -n |
    tr '\n' ' '
}
expected="16x16 20x20 24x24 32x32 40x40 48x48 64x64 256x256 "
[ "$(sizes "$ico")" = "$expected" ] || fail "the icon holds $(sizes "$ico")"
mkdir "$work/built"
icotool --extract --output="$work/built" "$ico"

for exe in "$@"; do
  name="${exe##*/}"
  # The group that comes first in the resource directory, whatever its name.
  group="$(wrestool --list --type=14 "$exe" | head -n 1 | sed -E 's/.*--name=([^ ]+).*/\1/')"
  [ -n "$group" ] || fail "$name has no icon"
  wrestool --extract --type=14 --name="$group" "$exe" >"$work/$name.ico"
  [ "$(sizes "$work/$name.ico")" = "$expected" ] ||
    fail "$name's icon holds $(sizes "$work/$name.ico")"
  mkdir "$work/$name"
  icotool --extract --output="$work/$name" "$work/$name.ico"
  # Extracted images are named NAME_INDEX_WxHxDEPTH.png; the order differs between files.
  for image in "$work/built"/*.png; do
    size="${image##*_}"
    copies=("$work/$name"/*_"$size")
    [ ${#copies[@]} -eq 1 ] && cmp -s "$image" "${copies[0]}" ||
      fail "$name's ${size%.png} image is not the Pellmora icon's"
  done
  echo "$name: the Pellmora icon, $expected"
done
