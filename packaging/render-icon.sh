#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Renders the 256 px launcher icon from the SVG; run after editing the SVG and commit both.
# Needs rsvg-convert (Debian librsvg2-bin).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/icons/256x256/org.pellmora.Pellmora.png}"
mkdir -p "$(dirname "$out")"
rsvg-convert --width 256 --height 256 --format png \
  --output "$out" "$here/icons/org.pellmora.Pellmora.svg"
