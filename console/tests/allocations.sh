#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# allocations.sh VALGRIND CALC: a batch costs pellmora-calc no heap allocation per line in the
# default form: the count valgrind gives for 300 request lines is that for 100.
set -euo pipefail
valgrind="$1"
calc="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# allocs LINES: the allocations of one run over LINES requests of both engine paths.
allocs() {
  for ((i = 0; i < $1; ++i)); do
    echo "0.3 $((2000000 + i)) $((600000 + i))"
    echo "0.5 $((100 + i)) 50"
  done >"$work/in"
  LC_ALL=C "$valgrind" "$calc" <"$work/in" 2>&1 >/dev/null |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p'
}
few="$(allocs 100)"
many="$(allocs 300)"
if [ -z "$few" ] || [ "$few" != "$many" ]; then
  echo "FAILED: $few allocations for 200 requests, $many for 600"
  exit 1
fi
echo "pellmora-calc: $few allocations for 200 requests and for 600"
