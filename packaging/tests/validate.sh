#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Runs the freedesktop, AppStream and man validators on what the package ships, and checks
# that the committed PNG icon is the one the SVG renders to.
#   validate.sh SOURCE_DIR BUILD_DIR PELLMORA_CALC
set -uo pipefail
source_dir="$1"
build_dir="$2"
calc="$3"
app_id=org.pellmora.Pellmora
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shellcheck source-path=SCRIPTDIR/../.. source=scripts/lib.sh
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib.sh"
skip_without desktop-file-validate appstreamcli man file rsvg-convert

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Hints too: two main categories would list the launcher twice in a menu.
desktop="$source_dir/$app_id.desktop"
if ! desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1; then
  fail "desktop-file-validate rejects $desktop"
fi
if [ -s "$work/desktop.log" ]; then
  cat "$work/desktop.log" >&2
  fail "desktop-file-validate reports on $desktop"
fi
for key in Name Comment Exec Icon; do
  grep -q "^$key=." "$desktop" || fail "$desktop has no $key"
done
grep -qx 'Exec=pellmora' "$desktop" || fail "$desktop does not start pellmora"
grep -qx 'Terminal=false' "$desktop" || fail "$desktop does not say Terminal=false"
grep -qx 'Categories=Utility;Calculator;' "$desktop" ||
  fail "$desktop has other categories"
grep -qx "Icon=$app_id" "$desktop" || fail "$desktop names another icon"

metainfo="$build_dir/$app_id.metainfo.xml"
if ! appstreamcli validate --no-net --explain "$metainfo"; then
  fail "appstreamcli rejects $metainfo"
fi

for page in pellmora-calc pellmora; do
  man_page="$build_dir/$page.1.gz"
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" >"$work/$page.txt" \
    2>"$work/$page.err"; then
    fail "man cannot render $man_page"
  fi
  if [ -s "$work/$page.err" ]; then
    cat "$work/$page.err" >&2
    fail "man warns about $man_page"
  fi
  grep -q "^NAME" "$work/$page.txt" || fail "$man_page renders without a NAME section"
done

# Every option that pellmora-calc --help lists must be documented in its man page.
"$calc" --help >"$work/help.txt" || fail "pellmora-calc --help failed"
options="$(grep -oE '^  (-[a-z], )?--[a-z]*' "$work/help.txt" | grep -oE -- '--?[a-z]*')"
[ -n "$options" ] || fail "found no options in pellmora-calc --help"
for option in $options; do
  grep -qE -- "^ {7}(.*, )?$option( |,|$)" "$work/pellmora-calc.txt" ||
    fail "option $option of pellmora-calc --help is not in its man page"
done

png="$source_dir/icons/256x256/$app_id.png"
file "$png" | grep -q 'PNG image data, 256 x 256' || fail "$png is not a 256 x 256 PNG"
if sh "$source_dir/render-icon.sh" "$work/rendered.png"; then
  cmp -s "$png" "$work/rendered.png" ||
    fail "$png is not the rendering of the SVG: run packaging/render-icon.sh"
else
  fail "packaging/render-icon.sh failed"
fi

[ "$failures" -eq 0 ] || exit 1
echo "all validators pass"
