#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The engine and the calculator built for another processor and tested under its emulator:
#   cross.sh aarch64          installs what is missing and builds into build-aarch64/ with
#                             Debian's g++-aarch64-linux-gnu (no Qt there: the engine, the
#                             calculator and their tests)
#   cross.sh aarch64 --test   also runs those tests under qemu-aarch64: the engine's and the
#                             calculator's suites, the reference sweeps and the direct sums'
#                             bit test against their plain loops built for the same target
# Warnings are errors when CI is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$root/scripts/lib.sh"

usage() {
  echo "usage: cross.sh aarch64 [--test]" >&2
  exit 2
}
[ "${1:-}" = aarch64 ] || usage
test=0
case "${2:-}" in
  "") ;;
  --test) test=1 ;;
  *) usage ;;
esac
[ -n "${CI:-}" ] && export PELLMORA_NONINTERACTIVE=1

start=$SECONDS
install_missing cmake make g++-aarch64-linux-gnu googletest qemu-user
dir="$root/build-aarch64"
cmake_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DPELLMORA_TESTS=ON -DPELLMORA_QT=OFF -DPELLMORA_BENCH=OFF
if [ "$test" = 1 ]; then
  ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure
fi
echo "cross.sh aarch64: $((SECONDS - start)) s"
