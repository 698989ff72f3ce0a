#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# windows_user_locale_test.sh LOCALE_DIR TEST_EXE ROUND_TRIP_EXE RUNNER...: the user's number
# symbols and grouping under Wine, first those of the German locale, then with Control Panel
# overrides of several characters each, which the writers and readers must then take back
# (ROUND_TRIP_EXE).
# RUNNER runs a Windows program in the build's Wine prefix.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../scripts source=../../scripts/testlib.sh
. "$(dirname "$0")/../../scripts/testlib.sh"
wine_test 3 "$@"
locales=${args[0]} test_exe=${args[1]} round_trip_exe=${args[2]}
"$pellmora_root/cmake/wine-locale.sh" "$locales" de_DE.UTF-8 || exit $?
export LOCPATH="$locales" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8

key='HKCU\Control Panel\International'
# Without the key Wine writes it afresh from the locale, overrides gone.
reset() { "${runner[@]}" reg delete "$key" /f >/dev/null 2>&1 || true; }
trap 'reset; rm -rf "$work"' EXIT

hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
expect() {
  local joined="" symbol
  for symbol in "$@"; do joined+="${joined:+,}$(hex "$symbol")"; done
  PELLMORA_EXPECTED_FORMAT="$joined" PELLMORA_EXPECTED_GROUPS="$groups" "${runner[@]}" "$test_exe" \
    --gtest_filter=SystemNumberFormat.UserLocaleWithOverrides >"$work/run.out" 2>&1 || true
  if ! grep -q '^\[       OK \] SystemNumberFormat.UserLocaleWithOverrides' "$work/run.out"; then
    cat "$work/run.out"
    echo "FAILED: the user's symbols are not: $*" >&2
    exit 1
  fi
}

reset
# German has no positive sign of its own, and groups by three.
groups="3;3"
expect "," "." "+" "-" "NaN" "∞" "-∞"

"${runner[@]}" reg add "$key" /v sDecimal /d '·|' /f >/dev/null
"${runner[@]}" reg add "$key" /v sThousand /d "_'" /f >/dev/null
"${runner[@]}" reg add "$key" /v sPositiveSign /d 'plus' /f >/dev/null
"${runner[@]}" reg add "$key" /v sNegativeSign /d '~−' /f >/dev/null
# Control Panel's 123456,789: one group before the point.
"${runner[@]}" reg add "$key" /v sGrouping /d '3' /f >/dev/null
groups="3;0"
# The infinities are the locale's own: Control Panel has no override for them.
expect "·|" "_'" "plus" "~−" "NaN" "∞" "-∞"
"${runner[@]}" "$round_trip_exe" --gtest_filter=LocaleRoundTrip.UserLocale >"$work/run.out" 2>&1 ||
  true
if ! grep -q '^\[       OK \] LocaleRoundTrip.UserLocale' "$work/run.out"; then
  cat "$work/run.out"
  echo "FAILED: the overridden symbols do not read back" >&2
  exit 1
fi
echo "user locale and its overrides read as expected"
