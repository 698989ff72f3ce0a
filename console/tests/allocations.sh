#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# allocations.sh VALGRIND CALC: a batch costs pellmora-calc no heap allocation per line, in the
# default form and with full precision, logarithms and the point probability: the count
# valgrind gives for 3000 request lines is that for 1000. Both runs pass the output buffer's
# first flush, where it may grow once.
set -euo pipefail
valgrind="$1"
calc="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# allocs LINES [OPTION...]: the allocations of one run over LINES requests of both engine paths.
allocs() {
  local lines=$1
  shift
  for ((i = 0; i < lines; ++i)); do
    echo "0.3 $((2000000 + i)) $((600000 + i))"
    echo "0.5 $((100 + i)) 50"
  done >"$work/in"
  LC_ALL=C "$valgrind" "$calc" "$@" <"$work/in" 2>&1 >/dev/null |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p'
}
status=0
for form in "" "--digits 17" "--log" "--point --digits 17"; do
  # shellcheck disable=SC2086 # the form's options are separate words
  few="$(allocs 1000 $form)"
  # shellcheck disable=SC2086
  many="$(allocs 3000 $form)"
  if [ -z "$few" ] || [ "$few" != "$many" ]; then
    echo "FAILED: pellmora-calc ${form:-(default form)}: $few allocations for 2000 requests, $many for 6000"
    status=1
  else
    echo "pellmora-calc ${form:-(default form)}: $few allocations for 2000 requests and for 6000"
  fi
done
exit "$status"
