#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and runs every test.
#   test.sh              the normal build, in build/
#   test.sh --quick      the same build, without the tests labelled long (the quick loop)
#   test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer, in build-sanitize/,
#                        without the checks that run no product code
# Warnings are errors when CI is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$root/scripts/lib.sh"
dir="$root/build"
# With the benchmarks, so that each of them also runs briefly among the tests.
options=(-DPELLMORA_TESTS=ON -DPELLMORA_BENCH=ON)
selection=()
case "${1:-}" in
  "") ;;
  --quick) selection=(-LE long) ;;
  --sanitize)
    dir="$root/build-sanitize"
    options+=(-DPELLMORA_SANITIZE=ON)
    selection=("${sanitize_ctest_selection[@]}")
    ;;
  *)
    lib_error "usage: test.sh [--quick | --sanitize]"
    exit 2
    ;;
esac
"$root/scripts/deps.sh" build run test
cmake_build "$dir" "${options[@]}"
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure "${selection[@]}"
