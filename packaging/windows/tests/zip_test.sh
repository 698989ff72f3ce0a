#!/usr/bin/env bash
# zip_test.sh ZIP DIST_DIR OBJDUMP WINDRES VERSION: the zip holds exactly the two shipped
# programs, at its top level, byte for byte; each needs no DLL beyond those of Windows itself
# and carries its version resource.
set -euo pipefail
zip="$1"
dist="$2"
objdump="$3"
windres="$4"
version="$5"
# shellcheck source-path=SCRIPTDIR source=../../../scripts/lib.sh
. "$(dirname "$0")/../../../scripts/lib.sh"
skip_without unzip
listing="$(unzip -Z1 "$zip" | sort | tr '\n' ' ')"
[ "$listing" = "pellmora-calc.exe pellmora.exe " ] || { echo "FAILED: the zip holds: $listing"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
system_dlls='^(ADVAPI32|COMCTL32|GDI32|KERNEL32|msvcrt|ole32|SHELL32|USER32|UxTheme|IMM32|COMDLG32)\.dll$'
for program in pellmora.exe pellmora-calc.exe; do
  cmp "$work/$program" "$dist/$program"
  dlls="$("$objdump" -p "$work/$program" | awk '/DLL Name:/ {print $3}')"
  if others="$(grep -viE "$system_dlls" <<<"$dlls")"; then
    echo "FAILED: $program needs $others"
    exit 1
  fi
  resources="$("$windres" -i "$work/$program" -O rc 2>/dev/null)"
  for value in "\"ProductName\", \"Pellmora\"" "\"ProductVersion\", \"$version\"" \
    "\"OriginalFilename\", \"$program\""; do
    grep -qF "VALUE $value" <<<"$resources" || { echo "FAILED: $program has no $value"; exit 1; }
  done
  echo "$program: version $version; $(tr '\n' ' ' <<<"$dlls")"
done
