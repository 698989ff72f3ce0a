#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# zip_test.sh ZIP DIST_DIR OBJDUMP WINDRES VERSION LICENSE: the zip holds exactly the two
# shipped programs, the licence and the third-party notice, at its top level, byte for byte;
# the licence is the repository's with Windows line breaks; each program needs no DLL beyond
# those of Windows itself and carries its version resource.
set -euo pipefail
zip="$1"
dist="$2"
objdump="$3"
windres="$4"
version="$5"
license="$6"
# shellcheck source-path=SCRIPTDIR source=../../../scripts/lib.sh
. "$(dirname "$0")/../../../scripts/lib.sh"
skip_without unzip
fail() {
  echo "FAILED: $*"
  exit 1
}
listing="$(unzip -Z1 "$zip" | sort | tr '\n' ' ')"
[ "$listing" = "LICENSE.txt THIRD-PARTY-NOTICES.txt pellmora-calc.exe pellmora.exe " ] ||
  fail "the zip holds: $listing"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
for file in LICENSE.txt THIRD-PARTY-NOTICES.txt pellmora.exe pellmora-calc.exe; do
  cmp "$work/$file" "$dist/$file" || fail "$file is not the built one"
done
sed 's/$/\r/' "$license" | cmp -s - "$work/LICENSE.txt" ||
  fail "LICENSE.txt is not the repository's LICENSE with CRLF line breaks"
for part in "MinGW-w64 run time" winpthreads "libstdc++ and libgcc" \
  "GCC RUNTIME LIBRARY EXCEPTION"; do
  grep -qF "$part" "$work/THIRD-PARTY-NOTICES.txt" || fail "the notice does not cover $part"
done

system_dlls='^(ADVAPI32|COMCTL32|GDI32|KERNEL32|msvcrt|ole32|SHELL32|USER32|UxTheme|IMM32|COMDLG32)\.dll$'
declare -A description=([pellmora.exe]="Pellmora binomial tail calculator"
                        [pellmora-calc.exe]="Pellmora binomial tail calculator, console")
for program in pellmora.exe pellmora-calc.exe; do
  dlls="$("$objdump" -p "$work/$program" | awk '/DLL Name:/ {print $3}')"
  if others="$(grep -viE "$system_dlls" <<<"$dlls")"; then
    fail "$program needs $others"
  fi
  resources="$("$windres" -i "$work/$program" -O rc 2>/dev/null)"
  for value in "\"ProductName\", \"Pellmora\"" "\"ProductVersion\", \"$version\"" \
    "\"OriginalFilename\", \"$program\"" "\"CompanyName\", \"The Pellmora developers\"" \
    "\"FileDescription\", \"${description[$program]}\"" \
    "\"LegalCopyright\", \"Copyright (c) 2026 The Pellmora developers\""; do
    grep -qF "VALUE $value" <<<"$resources" || fail "$program has no $value"
  done
  echo "$program: version $version; $(tr '\n' ' ' <<<"$dlls")"
done
