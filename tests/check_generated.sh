#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Runs a generator in its folder and checks that it gives its committed output byte for byte.
#   check_generated.sh [--sample] FOLDER GENERATOR OUTPUT [PYTHON_MODULE...]
# --sample: the generator takes minutes, and `GENERATOR --check OUTPUT` recomputes a sample
# of the output's lines and compares them itself.
# Exit status 77 (skipped) without python3 or one of the Python modules the generator needs.
set -euo pipefail
sample=
if [ "${1:-}" = --sample ]; then
  sample=1
  shift
fi
folder=$1
generator=$2
output=$3
shift 3

# shellcheck source-path=SCRIPTDIR/.. source=scripts/lib.sh
. "$(cd "$(dirname "$0")/.." && pwd)/scripts/lib.sh"
skip_without python3
for module in "$@"; do
  python3 -c "import $module" 2>/dev/null || {
    echo "SKIP: $generator needs the Python module $module" >&2
    exit 77
  }
done

cd "$folder"
if [ -n "$sample" ]; then
  PYTHONDONTWRITEBYTECODE=1 exec python3 "$generator" --check "$output"
fi
made=$(mktemp)
trap 'rm -f "$made"' EXIT
PYTHONDONTWRITEBYTECODE=1 python3 "$generator" >"$made"
if ! cmp -s "$made" "$output"; then
  diff -u "$output" "$made" | head -n 40 >&2
  echo "FAIL: $generator no longer gives $output (- committed, + made);" \
    "rerun in $folder: python3 $generator > $output" >&2
  exit 1
fi
echo "ok: $generator gives $output ($(wc -c <"$output") bytes)"
