#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The window's random action test for longer than the test command runs it, in the
# AddressSanitizer build (build-sanitize/, as ./scripts/test.sh --sanitize makes it).
#   random_actions.sh [SECONDS] [SEED]     (default 300 s from a fresh seed)
# Each run without SEED explores new sequences from a seed of its own, which it prints;
# given that seed it runs the same sequences again. A failure names the seed of its own
# sequence, which PELLMORA_RANDOM_SEQUENCES=1 replays alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds=${1:-300}
seed=${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
echo "random_actions.sh: seed $seed (\"random_actions.sh $seconds $seed\" runs it again)"
# shellcheck source-path=SCRIPTDIR/../.. source=scripts/lib.sh
. "$root/scripts/lib.sh"
"$root/scripts/deps.sh" build run test
dir="$root/build-sanitize"
cmake_build "$dir" -DPELLMORA_TESTS=ON -DPELLMORA_BENCH=ON -DPELLMORA_SANITIZE=ON -- window_test
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 PELLMORA_RANDOM_SEED="$seed" \
  PELLMORA_RANDOM_SEQUENCES=1000000 PELLMORA_RANDOM_SECONDS="$seconds" \
  LSAN_OPTIONS="suppressions=$root/window/tests/lsan.supp:print_suppressions=0" \
  "$dir/window/tests/window_test" --gtest_filter='Form1RandomActions.*' || {
  status=$?
  echo "random_actions.sh: failed in the run from seed $seed" >&2
  exit "$status"
}
