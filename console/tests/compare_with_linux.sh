#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# compare_with_linux.sh LINUX_CALC LOCALE_DIR WINDOWS_CALC RUNNER...: the same requests through
# the Linux pellmora-calc and through pellmora-calc.exe under Wine (RUNNER runs it in the
# build's Wine prefix); stdout, stderr and the exit status must be the same bytes. The
# requests are those of the reference sweep (every n range, both engine paths), a table of
# rejected and edge inputs and the console's ranges, quantiles and intervals, in the C locale
# and, a part of them, in German.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../scripts source=../../scripts/testlib.sh
. "$(dirname "$0")/../../scripts/testlib.sh"
wine_test 3 "$@"
linux_calc=${args[0]} locales=${args[1]} windows_calc=${args[2]}
if [ ! -x "$linux_calc" ]; then
  echo "no Linux pellmora-calc to compare with (configure with -DPELLMORA_LINUX_CALC=...)" >&2
  exit 77
fi

sweep="$pellmora_root/tests/reference/sweep_cases.txt"
grep -v '^#' "$sweep" | cut -f1-3 | tr '\t' ' ' >"$work/requests"
cat >>"$work/requests" <<'LINES'
NaN 10 5
∞ 10 5
-∞ 10 5
1e400 10 5
1e-400 10 5
4.9e-324 3 1
0,5 10 5
1,000 10 5
0.5 5.0 1
0.5 1,000 1
0.5 2147483647 1073741823
0.5 2147483648 1
0.5 -1 0
0.5 10 -1
0.5 10 11
+0.5 +10 +5
  0.5	10   5   
0.5 10
0.5 10 5 5
x y z
0.5 10 5
0.5 十 5
1 1029 1029
0 1029 0
0.5 1029 514
0.5 1030 515
LINES
# A CR LF line end; control bytes and bytes that are not UTF-8, echoed as escapes.
printf '0.5 10 5\r\n0.5 \x1b]0;x\x07 5\n\xff 10 5\n0.5 10 \x7f\n' >>"$work/requests"
# Some sweep lines again with a decimal comma, for the German run.
head -n 500 "$work/requests" | tr '.' ',' >"$work/requests.de"

# run NAME INPUT ARGUMENTS -- ENVIRONMENT...: both programs; sets the two exit statuses.
run() {
  local input="$1"
  shift
  local args=()
  while [ "$1" != -- ]; do
    args+=("$1")
    shift
  done
  shift
  linux_status=0
  windows_status=0
  env "$@" "$linux_calc" "${args[@]}" <"$input" >"$work/linux.out" 2>"$work/linux.err" ||
    linux_status=$?
  env "$@" "${runner[@]}" "$windows_calc" "${args[@]}" <"$input" >"$work/windows.out" \
    2>"$work/windows.err" || windows_status=$?
}

# compare NAME INPUT ARGUMENTS -- ENVIRONMENT...: every byte the same.
compare() {
  local name="$1"
  shift
  run "$@"
  local lines
  lines=$(wc -l <"$1")
  if [ "$linux_status" != "$windows_status" ] || ! cmp -s "$work/linux.out" "$work/windows.out" ||
    ! cmp -s "$work/linux.err" "$work/windows.err"; then
    echo "FAILED: $name ($lines requests): exit $linux_status on Linux, $windows_status on Windows"
    diff "$work/linux.out" "$work/windows.out" | head -20 || true
    diff "$work/linux.err" "$work/windows.err" | head -20 || true
    return 1
  fi
  echo "$name: $lines requests, $(wc -l <"$work/linux.out") report lines and" \
    "$(wc -l <"$work/linux.err") messages byte-identical (exit $linux_status)"
}

# compare_digits NAME INPUT ARGUMENTS -- ENVIRONMENT...: the tails in 17 significant digits,
# which are correctly rounded: the same bytes, although the fast path underneath rests in places
# on log and log1p, which the C runtime of Windows and glibc round differently on some inputs.
# A difference is named with its size in units in the last place.
compare_digits() {
  local name="$1"
  shift
  run "$@"
  if [ "$linux_status" != "$windows_status" ] || ! cmp -s "$work/linux.err" "$work/windows.err"; then
    echo "FAILED: $name: exit $linux_status on Linux, $windows_status on Windows, or other messages"
    return 1
  fi
  paste -d '\t' "$work/linux.out" "$work/windows.out" | awk -F '\t' -v name="$name" '
    BEGIN { ulp = 2.220446049250313e-16; kUlps = 0 }
    /^n = / { split($1, w, " = "); n = w[2] + 0 }
    $1 != $2 {
      split($1, a, " = "); split($2, b, " = ")
      d = (a[2] - b[2]) / (a[2] != 0 ? a[2] : 1); if (d < 0) d = -d
      if ($1 !~ /^Prob/ || a[1] != b[1] || d > kUlps * ulp) {
        if (++bad <= 20) printf "FAILED: %s: %s | %s (%.1f ulp)\n", name, $1, $2, d / ulp
        next
      }
      if (n > 1029) large++; else small++
      if (d > worst) worst = d
    }
    END {
      printf "%s: %d lines; tails differing in the last bits: %d up to n = 1029, %d above;" \
             " at most %.1f ulp\n", name, NR, small, large, worst / ulp
      exit bad > 0
    }'
}

# The console's own forms: ranges, quantiles and intervals, up to the largest n, and their
# rejections.
cat >"$work/ranges" <<'LINES'
0.5 10 3..7
0.5 10 5..5
0.3 1029 300..320
0.3 1030 300..320
1e-6 2147483648 0..3
0.5 9007199254740991 4503599627370495..4503599627370600
0.5 9007199254740991 0..4503599627370495
0.5 10 7..3
0.5 10 3..11
0.5 9007199254740992 0..1
0.5 10 3..x
LINES
cat >"$work/quantiles" <<'LINES'
0.5 100 0.95
0.5 10 0.623046875
0.5 10 0
0.5 10 1
0.3 1030 0.5
0.3 9007199254740991 0.05
0.5 10 1.5
0.5 10 3..5
LINES
cat >"$work/intervals" <<'LINES'
100 7
10 0
10 10
1030 500
9007199254740991 3
10 11
10 3..5
LINES

failed=0
c_locale=(LC_ALL=C.UTF-8 LANG=C.UTF-8)
compare "ranges" "$work/ranges" -- "${c_locale[@]}" || failed=1
compare "quantiles" "$work/quantiles" --quantile -- "${c_locale[@]}" || failed=1
compare "intervals" "$work/intervals" --interval 0.95 -- "${c_locale[@]}" || failed=1
compare "a rejected level" "$work/intervals" --interval 1 -- "${c_locale[@]}" || failed=1
compare "C locale" "$work/requests" -- "${c_locale[@]}" || failed=1
# The tails in significant digits, which show the last bits of the engine's results.
compare_digits "C locale, 17 digits" "$work/requests" --digits 17 -- "${c_locale[@]}" || failed=1
compare "C locale, 6 digits" "$work/requests" --digits 6 -- "${c_locale[@]}" || failed=1
if "$pellmora_root/cmake/wine-locale.sh" "$locales" de_DE.UTF-8; then
  compare "German" "$work/requests.de" -- LOCPATH="$locales" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ||
    failed=1
else
  echo "no German locale: the German run skipped"
fi
exit "$failed"
