#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# windows_console_test.sh LOCALE_DIR VERSION CALC_EXE TYPIST_EXE RUNNER...: pellmora-calc.exe under
# Wine, from a Unix shell as a user would run it: the exact bytes on stdout and stderr (no CR
# added), the exit codes, arguments beyond ASCII, and the locale; then, where a display is
# there for Wine's console windows, text typed into a console (TYPIST_EXE types it). RUNNER
# runs a Windows program in the build's Wine prefix.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../scripts source=../../scripts/testlib.sh
. "$(dirname "$0")/../../scripts/testlib.sh"
wine_test 4 "$@"
locales=${args[0]} version=${args[1]} calc=${args[2]} typist=${args[3]}

failures=0
# check NAME STATUS STDOUT STDERR -- ARGS... (stdin from $work/in)
check() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 5
  local got=0
  env "${locale[@]}" "${runner[@]}" "$calc" "$@" <"$work/in" >"$work/out" 2>"$work/err" || got=$?
  printf '%s' "$out" >"$work/out.want"
  printf '%s' "$err" >"$work/err.want"
  if [ "$got" != "$status" ] || ! cmp -s "$work/out" "$work/out.want" ||
    ! cmp -s "$work/err" "$work/err.want"; then
    echo "FAILED: $name: exit $got (want $status)"
    echo "  stdout:"; od -c "$work/out" | head -8
    echo "  stderr:"; od -c "$work/err" | head -8
    failures=$((failures + 1))
  fi
}

block=$'\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n'
# Wine converts the Unix arguments by the locale's character set: UTF-8 here.
locale=(LC_ALL=C.UTF-8 LANG=C.UTF-8)
: >"$work/in"
check "one request" 0 "$block" "" -- 0.5 10 5
check "rejected x" 1 "" $'Invalid value for x...x = 11\n' -- 0.5 10 11
check "infinity typed" 1 "" $'Invalid value for p...p = \xe2\x88\x9e\n' -- '∞' 10 5
check "Japanese text" 1 "" $'Invalid value for n...n = 十\n' -- 0.5 '十' 5
check "spaces in an argument" 1 "" $'Invalid value for p...p = 0.5 1\n' -- '0.5 1' 10 5
check "minus p" 1 "" $'Invalid value for p...p = -0.5\n' -- -- -0.5 10 5
printf '0.5 10 5\r\nx 1 1\n\n0.5 10\n0.5 10 5' >"$work/in"
check "lines" 1 "$block$block" \
  $'line 2: Invalid value for p...p = x\nline 4: expected three fields (p n x), found 2\n' --
: >"$work/in"
env "${locale[@]}" "${runner[@]}" "$calc" --help >"$work/usage" 2>/dev/null
check "help" 0 "$(cat "$work/usage")"$'\n' "" -- --help
grep -q $'\r' "$work/usage" && { echo "FAILED: CR in the usage"; failures=$((failures + 1)); }
check "wrong arguments" 2 "" \
  $'pellmora-calc: expected three operands P N X, or none to read standard input; found 2\nTry \'pellmora-calc --help\' for more information.\n' \
  -- 1 2
check "version" 0 "pellmora-calc $version"$'\n' "" -- --version

# A byte-order mark on the first line is skipped; control bytes in an echo are escaped.
printf '\xef\xbb\xbf0.5 10 5\n0.5 \x1b[2J 5\n0.5 10 \xff\n' >"$work/in"
check "BOM and escapes" 1 "$block" \
  $'line 2: Invalid value for n...n = \\x1b[2J\nline 3: Invalid value for x...x = \\xff\n' --
# A file that old tools ended with Ctrl+Z ends before it; anywhere else it is a byte of a line.
printf '0.5 10 5\r\n\x1a' >"$work/in"
check "Ctrl+Z as the last byte" 0 "$block" "" --
printf '0.5 10 5\r\n\x1a\r\n0.5 10 5\r\n' >"$work/in"
check "Ctrl+Z before a line" 1 "$block$block" $'line 2: expected three fields (p n x), found 1\n' --
: >"$work/in"
check "help as /?" 0 "$(cat "$work/usage")"$'\n' "" -- '/?'
check "help as -?" 0 "$(cat "$work/usage")"$'\n' "" -- -? 0.5
if ! grep -q 'Region settings' "$work/usage" || grep -q 'LC_' "$work/usage"; then
  echo "FAILED: the usage does not name the Region settings alone"
  failures=$((failures + 1))
fi

# The failures in the words the Linux build uses.
got=0
env "${locale[@]}" "${runner[@]}" "$calc" <&- >"$work/out" 2>"$work/err" || got=$?
if [ "$got" != 4 ] || [ "$(cat "$work/err")" != "pellmora-calc: cannot read the requests: Bad file descriptor" ]; then
  echo "FAILED: closed stdin: exit $got, $(cat "$work/err")"
  failures=$((failures + 1))
fi
for _ in $(seq 50000); do echo "0.5 10 5"; done >"$work/many"
(
  got=0
  env "${locale[@]}" "${runner[@]}" "$calc" <"$work/many" 2>"$work/err" || got=$?
  echo "$got" >"$work/status"
) | head -c 1 >/dev/null
if [ "$(cat "$work/status")" != 3 ] ||
  [ "$(cat "$work/err")" != "pellmora-calc: cannot write the results: Broken pipe" ]; then
  echo "FAILED: reader gone: exit $(cat "$work/status"), $(cat "$work/err")"
  failures=$((failures + 1))
fi

# A program that writes one request and waits for its report gets it.
coproc calc_pipe { env "${locale[@]}" "${runner[@]}" "$calc" 2>/dev/null; }
# shellcheck disable=SC2154 # set by coproc
calc_pid=$calc_pipe_PID
answer=""
for request in "0.5 10 5" "0.5 10 5"; do
  echo "$request" >&"${calc_pipe[1]}"
  for _ in 1 2 3 4 5; do
    IFS= read -r -t 60 line <&"${calc_pipe[0]}" || break
    answer+="$line"$'\n'
  done
done
calc_in=${calc_pipe[1]}
exec {calc_in}>&-
wait "$calc_pid" || true
if [ "$answer" != "$block$block" ]; then
  echo "FAILED: co-process: got $(printf '%q' "$answer")"
  failures=$((failures + 1))
fi

# Typed into a console: the UTF-16 it holds, with the grammar of a pipe (no digit folded into
# ASCII), and Ctrl+Z at the start of a line ends the input. Wine's console needs a display.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
if [ -n "${DISPLAY:-}" ]; then
  got=0
  env "${locale[@]}" "${runner[@]}" "$typist" \
    "0.5 10 5~０.５ １０ ５~0.5 10 ¹~é 1 1~٠٫٥ 10 5~"$'\x1a'"~0.5 10 5~" \
    "$(windows_path "$work/out")" "$(windows_path "$work/err")" "$(windows_path "$calc")" \
    </dev/null >/dev/null 2>&1 || got=$?
  printf '%s' "$block" >"$work/out.want"
  printf 'line 2: Invalid value for p...p = ０.５\nline 3: Invalid value for x...x = ¹\nline 4: Invalid value for p...p = é\nline 5: Invalid value for p...p = ٠٫٥\n' >"$work/err.want"
  if [ "$got" != 1 ] || ! cmp -s "$work/out" "$work/out.want" || ! cmp -s "$work/err" "$work/err.want"; then
    echo "FAILED: typed into a console: exit $got"
    od -c "$work/out" | head -8
    cat "$work/err"
    failures=$((failures + 1))
  fi
else
  echo "no display for Wine's console: the typed case skipped"
fi

if "$pellmora_root/cmake/wine-locale.sh" "$locales" de_DE.UTF-8; then
  locale=(LOCPATH="$locales" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8)
  check "German" 0 $'\np = 0,3\nn = 20\nProb(Sn <= 7) = 0,7722718\nProb(Sn >= 7) = 0,3919902\n' "" \
    -- 0,3 20 7
  # The full stop groups digits in German, in groups of three only: 0.5 is no number.
  check "German rejects 0.5 as typed" 1 "" $'Invalid value for p...p = 0.5\n' -- 0.5 10 5
else
  echo "no German locale: its cases skipped"
fi
[ "$failures" -eq 0 ] || exit 1
echo "pellmora-calc.exe: every case as expected"
