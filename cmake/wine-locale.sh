#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# wine-locale.sh DIR NAME...: compiles the glibc locales NAME (such as de_DE.UTF-8) into DIR,
# where LOCPATH=DIR makes them visible without root. Wine takes the Windows user locale from
# LANG and LC_ALL, and only from a locale that glibc has. Exits 77 when the locale sources
# (Debian's locales package) are missing, so that a test can skip.
set -euo pipefail
dir="$1"
shift
mkdir -p "$dir"
for name in "$@"; do
  [ -e "$dir/$name/LC_NUMERIC" ] && continue
  source_name="${name%%.*}"
  charmap="${name#*.}"
  if ! command -v localedef >/dev/null || [ ! -e "/usr/share/i18n/locales/$source_name" ]; then
    echo "no locale source for $name (Debian package locales)" >&2
    exit 77
  fi
  # localedef exits 1 on mere warnings; the compiled files tell whether it worked.
  localedef -i "$source_name" -f "$charmap" "$dir/$name" 2>/dev/null || true
  [ -e "$dir/$name/LC_NUMERIC" ] || { echo "localedef could not make $name" >&2; exit 1; }
done
