#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# render-ico.sh SVG OUT.ico: the Windows icon of the programs and the installer, rendered from
# the launcher icon's SVG at each size Windows asks for at 100 % to 200 % scale. The 256 px
# image is kept as PNG, as Windows Vista and later read it; the smaller ones are bitmaps,
# which every reader of icons takes. Needs rsvg-convert and icotool (librsvg2-bin, icoutils).
set -eu
svg="$1"
out="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 16 20 24 32 40 48 64 256; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$work/$size.png" "$svg"
done
icotool --create --output="$work/icon.ico" "$work/16.png" "$work/20.png" "$work/24.png" \
  "$work/32.png" "$work/40.png" "$work/48.png" "$work/64.png" --raw="$work/256.png"
mv "$work/icon.ico" "$out"
