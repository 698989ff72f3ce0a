#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The sanitizer run's selection of tests, applied to a build's tests, must leave out every
# check that runs no product code (lint, the generators, the package build and the
# reproducibility builds, these checks of the tests themselves) and keep all the others.
#   sanitizer_selection_test.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C
build=$1
# shellcheck source-path=SCRIPTDIR/.. source=scripts/lib.sh
. "$(cd "$(dirname "$0")/.." && pwd)/scripts/lib.sh"

no_product_code='^(lint_.*|generated_.*|packaging_deb|packaging_reproducible|tests_.*|fuzz_corpus_.*)$'

names() {
  ctest --test-dir "$build" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}
mapfile -t all < <(names)
mapfile -t kept < <(names "${sanitize_ctest_selection[@]}")
[ ${#all[@]} -gt 0 ] || {
  echo "FAIL: no tests in $build" >&2
  exit 1
}

mapfile -t wrongly_kept < <(printf '%s\n' "${kept[@]}" | grep -E "$no_product_code" || true)
mapfile -t wrongly_left < <(comm -23 <(printf '%s\n' "${all[@]}" | grep -vE "$no_product_code") \
                                     <(printf '%s\n' "${kept[@]}"))
status=0
if [ ${#wrongly_kept[@]} -gt 0 ]; then
  echo "FAIL: the sanitizer run keeps checks that run no product code: ${wrongly_kept[*]}" >&2
  status=1
fi
if [ ${#wrongly_left[@]} -gt 0 ]; then
  echo "FAIL: the sanitizer run leaves out: ${wrongly_left[*]}" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "the sanitizer run keeps ${#kept[@]} of ${#all[@]} tests"
exit "$status"
