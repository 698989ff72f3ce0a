#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   fuzz/run.sh [--keep] [seconds per target]     (default 30)
# Each target starts from the committed corpus (fuzz/corpus/TARGET/) and the work folder's,
# and from a fresh seed, which is printed with its result. --keep then adds to the committed
# corpus what the run found that reaches new code, within its cap (fuzz/corpus.sh).
# Environment:
#   PELLMORA_FUZZ_BUILD    build folder (default build-fuzz/ in the repository)
#   PELLMORA_FUZZ_WORK     corpus growth, logs and failing inputs (default fuzz/corpus-work/)
#   PELLMORA_FUZZ_JOBS     fuzzing processes per target, run in parallel (default 1)
#   PELLMORA_FUZZ_TARGETS  which targets, e.g. "read_count writers" (default all)
#   PELLMORA_FUZZ_SEED     the seed of every target instead of a fresh one (one job only):
#                          from a work folder as the printed run had it (an empty one for
#                          a run of .ci/run), it takes the same course again
# Exits with 1 when a target crashes or finds a broken property; the input is kept in
# the work folder and its path printed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
keep=0
if [ "${1:-}" = --keep ]; then
  keep=1
  shift
fi
seconds="${1:-30}"
build="${PELLMORA_FUZZ_BUILD:-$root/build-fuzz}"
work="${PELLMORA_FUZZ_WORK:-$root/fuzz/corpus-work}"
jobs="${PELLMORA_FUZZ_JOBS:-1}"
read -r -a targets <<<"${PELLMORA_FUZZ_TARGETS:-read_probability read_count writers calc_request}"
seed="${PELLMORA_FUZZ_SEED:-}"
if [ -n "$seed" ] && [ "$jobs" -gt 1 ]; then
  echo "fuzz/run.sh: PELLMORA_FUZZ_SEED runs one job (the jobs would all take the same course)" >&2
  exit 2
fi

# shellcheck source-path=SCRIPTDIR/.. source=scripts/lib.sh
. "$root/scripts/lib.sh"
"$root/scripts/deps.sh" build test
# The compilers count only when the folder is first configured.
CC=clang CXX=clang++ cmake_build "$build" -DPELLMORA_FUZZ=ON -DPELLMORA_WINDOW=OFF \
  -DPELLMORA_TESTS=OFF -- "${targets[@]/#/fuzz_}"

work="$(mkdir -p "$work" && cd "$work" && pwd)"
run="$work/runs/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run"
failed=0
for target in "${targets[@]}"; do
  corpus="$work/$target"
  logs="$run/$target"
  mkdir -p "$corpus" "$logs"
  args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=25
        -artifact_prefix="$run/$target-")
  if [ "$target" != writers ]; then
    args+=(-dict="$root/fuzz/numbers.dict")
  fi
  if [ "$jobs" -gt 1 ]; then
    args+=(-jobs="$jobs" -workers="$jobs")
  fi
  if [ -n "$seed" ]; then
    args+=(-seed="$seed")
  fi
  # New inputs go to the first corpus folder only: the seeds stay as committed.
  status=0
  (cd "$logs" && "$build/fuzz/fuzz_$target" "${args[@]}" "$corpus" "$root/fuzz/corpus/$target" \
    >"$logs/fuzz.log" 2>&1) || status=$?
  stats=("$logs/fuzz.log")
  if [ "$jobs" -gt 1 ]; then
    stats=("$logs"/fuzz-*.log)  # one per job; fuzz.log repeats them all
  fi
  executions=$(cat "${stats[@]}" | sed -n 's/^stat::number_of_executed_units: *//p' |
               awk '{ sum += $1 } END { print sum + 0 }')
  found=$(find "$run" -maxdepth 1 -name "$target-*" ! -name "$target-slow-unit-*" | sort)
  seeds=$(cat "${stats[@]}" | sed -n 's/^INFO: Seed: //p' | sort -u | paste -sd ' ')
  echo "fuzz_$target: $executions executions in ${seconds} s x $jobs job(s) from seed" \
       "${seeds:-unknown}, corpus $(find "$corpus" -type f | wc -l) inputs"
  if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    failed=1
    echo "fuzz_$target FAILED (exit $status); logs in $logs" >&2
    if [ -n "$found" ]; then
      while IFS= read -r input; do
        echo "  failing input: $input" >&2
      done <<<"$found"
    fi
    grep -h -E '^\*\*\* [^ N]|ERROR:|runtime error' "${stats[@]}" | head -40 >&2 || true
  elif [ "$keep" -eq 1 ]; then
    "$root/fuzz/corpus.sh" keep "$target" "$build/fuzz/fuzz_$target" "$corpus"
  fi
done
exit "$failed"
