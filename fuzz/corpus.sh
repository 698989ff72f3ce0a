#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The committed fuzz corpus, fuzz/corpus/TARGET/: the seeds every run starts from, kept small
# (at most 256 inputs and 64 KiB a target) and grown only by inputs that reach new code.
#   corpus.sh check                      every target's corpus within the cap
#   corpus.sh keep TARGET FUZZER FOUND   adds the inputs of the folder FOUND that reach code
#                                        TARGET's corpus does not (libFuzzer's merge, with the
#                                        fuzzer program FUZZER), smallest first, to the cap
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
max_inputs=256
max_bytes=$((64 * 1024))

inputs() { find "$1" -type f | wc -l; }
bytes() { find "$1" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum + 0 }'; }

check() {
  local folder failed=0
  for folder in "$root"/fuzz/corpus/*/; do
    folder=${folder%/}
    if [ "$(inputs "$folder")" -gt "$max_inputs" ] || [ "$(bytes "$folder")" -gt "$max_bytes" ]; then
      echo "FAIL: ${folder#"$root"/} holds $(inputs "$folder") inputs, $(bytes "$folder") bytes:" \
           "more than $max_inputs inputs or $max_bytes bytes" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] && echo "fuzz corpus: every target within $max_inputs inputs and $max_bytes bytes"
  return "$failed"
}

keep() {
  local target=$1 fuzzer=$2 found=$3
  local corpus="$root/fuzz/corpus/$target"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$corpus" "$scratch/merged"
  cp -pR "$corpus"/. "$scratch/merged/"
  if ! "$fuzzer" -set_cover_merge=1 "$scratch/merged" "$found" >"$scratch/merge.log" 2>&1; then
    echo "corpus.sh: the merge of $found failed:" >&2
    tail -20 "$scratch/merge.log" >&2
    return 1
  fi
  local count bytes added=0 left=0 input size
  count=$(inputs "$corpus")
  bytes=$(bytes "$corpus")
  # The merge adds the new inputs under the hash of their content.
  while read -r size input; do
    [ -e "$corpus/$input" ] && continue
    if [ "$count" -lt "$max_inputs" ] && [ $((bytes + size)) -le "$max_bytes" ]; then
      cp "$scratch/merged/$input" "$corpus/"
      count=$((count + 1))
      bytes=$((bytes + size))
      added=$((added + 1))
    else
      left=$((left + 1))
    fi
  done < <(find "$scratch/merged" -type f -printf '%s %f\n' | sort -n)
  echo "fuzz corpus $target: $added inputs added, $left left out by the cap;" \
       "now $count inputs, $bytes bytes"
}

case "${1:-}" in
  check) check ;;
  keep)
    [ $# -eq 4 ] || { echo "usage: corpus.sh keep TARGET FUZZER FOUND" >&2; exit 2; }
    keep "$2" "$3" "$4"
    ;;
  *)
    echo "usage: corpus.sh check | keep TARGET FUZZER FOUND" >&2
    exit 2
    ;;
esac
