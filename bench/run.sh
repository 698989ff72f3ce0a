#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Runs every benchmark and writes the figures: the engine (Google Benchmark and callgrind
# counts), the console and, when it is built, the window; then the budget table and the
# chart. Results go to BUILD_DIR/results; docs/performance.md and docs/engine-time.png are
# rewritten from them.
#   bench/run.sh [--no-docs] [BUILD_DIR]   (a build folder of its own; default build-bench)
# Exit status 3 when a budget is missed. Takes about fifteen minutes.
# PELLMORA_BENCH_CPU=N pins the engine and console runs to core N (taskset) on a busy machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
docs=1
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  # The comment block under the first line, without a licence header.
  awk 'NR == 1 || /SPDX-/ { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0"
  exit 0
fi
if [ "${1:-}" = "--no-docs" ]; then
  docs=0
  shift
fi
dir="$(realpath -m "${1:-$root/build-bench}")"
results="$dir/results"

# shellcheck source-path=SCRIPTDIR/.. source=scripts/lib.sh
. "$root/scripts/lib.sh"
"$root/scripts/deps.sh" bench
# The commit the programs are built from, before a long run gives it time to move.
commit="$(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)"
cmake_build "$dir" -DPELLMORA_BENCH=ON -DPELLMORA_TESTS=OFF >/dev/null
rm -rf "$results"
mkdir -p "$results/callgrind"

load() { cut -d' ' -f1-3 /proc/loadavg; }
pin=()
[ -n "${PELLMORA_BENCH_CPU:-}" ] && pin=(taskset -c "$PELLMORA_BENCH_CPU")
load_before="$(load)"
compiler="$(grep '^CMAKE_CXX_COMPILER:' "$dir/CMakeCache.txt" | cut -d= -f2)"

echo "Engine: Google Benchmark" >&2
"${pin[@]}" "$dir/bench/engine_bench" --benchmark_repetitions=5 --benchmark_min_time=0.05 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out_format=json --benchmark_out="$results/engine.json" >/dev/null
echo "Engine: the random set against R's pair" >&2
"${pin[@]}" "$dir/bench/engine_bench" --random-set "$results/random.tsv"
echo "Engine: the grid against R's pair, the same way" >&2
"${pin[@]}" "$dir/bench/engine_bench" --grid-set "$results/grid.tsv"
echo "Engine: the correctly rounded functions against the fast ones, on each copy" >&2
mkdir -p "$results/accurate"
for copy in portable fma; do
  for function in lower upper loglower logupper point logpoint; do
    for set in random typed; do
      "${pin[@]}" "$dir/bench/engine_bench" --accurate "$function" "$set" \
        "$results/accurate/$function-$set-$copy.tsv" "$copy" ||
        rm -f "$results/accurate/$function-$set-$copy.tsv"
    done
  done
done
echo "Engine: callgrind instruction counts" >&2
valgrind --tool=callgrind --callgrind-out-file="$results/callgrind/engine.out" \
  "$dir/bench/engine_count" >/dev/null 2>"$results/callgrind/valgrind.log"

echo "Console" >&2
"${pin[@]}" python3 "$root/bench/console_bench.py" --calc "$dir/console/pellmora-calc" \
  --bare "$dir/bench/bare_calc" --bare-r "$dir/bench/bare_r_calc" --out "$results/console.json"

if [ -x "$dir/window/pellmora" ] && [ -x "$dir/bench/window_click" ]; then
  echo "Window" >&2
  python3 "$root/bench/window_bench.py" --window "$dir/window/pellmora" \
    --bare "$dir/bench/bare_dialog" --launch "$dir/bench/window_launch" \
    --click "$dir/bench/window_click" --out "$results/window.json"
fi

cat >"$results/meta.json" <<JSON
{"date": "$(date -u '+%Y-%m-%d %H:%M UTC')",
 "commit": "$commit",
 "cpu": "$(lscpu | sed -n 's/^Model name: *//p' | head -1)",
 "cores": $(nproc),
 "compiler": "$("$compiler" --version | head -1)",
 "build_type": "$(grep '^CMAKE_BUILD_TYPE:' "$dir/CMakeCache.txt" | cut -d= -f2)",
 "pinned": "${PELLMORA_BENCH_CPU:-no}",
 "load_before": "$load_before", "load_after": "$(load)"}
JSON

page=()
[ "$docs" = 1 ] && page=(--docs "$root/docs/performance.md")
status=0
python3 "$root/bench/summarize.py" "$results" "${page[@]}" || status=$?
gnuplot -e "data='$results/engine-time.dat'; out='$results/engine-time.png'" \
  "$root/bench/engine-chart.gp"
[ "$docs" = 1 ] && cp "$results/engine-time.png" "$root/docs/engine-time.png"
echo "Figures in $results" >&2
exit "$status"
