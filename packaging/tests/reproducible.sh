#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Builds the Debian package twice from one state of the sources, copied into two folders of
# different names and depths, and checks that the two packages are the same byte for byte.
#   reproducible.sh SOURCE_DIR SCRATCH_DIR
# The copies hold the files git tracks or would track, as they are in SOURCE_DIR.
# SOURCE_DATE_EPOCH defaults to the last commit's time.
set -euo pipefail
source_dir=$(realpath "$1")
scratch=$2

# shellcheck source-path=SCRIPTDIR/../.. source=scripts/lib.sh
. "$source_dir/scripts/lib.sh"
skip_without git cmake cpack dpkg-deb
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || {
  echo "SKIP: $source_dir is no git checkout" >&2
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# The files git tracks or would track, without those deleted since the last commit.
source_files() {
  local file
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      [ -e "$source_dir/$file" ] && printf '%s\0' "$file"
    done
}

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
debs=()
for copy in one second/copy; do
  dir="$scratch/$copy"
  mkdir -p "$dir/source"
  source_files | tar -c -C "$source_dir" --null -T - | tar -x -C "$dir/source"
  {
    cmake -S "$dir/source" -B "$dir/build" -DPELLMORA_TESTS=OFF -DPELLMORA_WERROR=OFF &&
      cmake --build "$dir/build" -j 4 &&
      cpack --config "$dir/build/CPackConfig.cmake" -G DEB -B "$dir/out"
  } >"$dir/build.log" 2>&1 || {
    tail -n 40 "$dir/build.log" >&2
    fail "the build in $dir failed"
  }
  debs+=("$(echo "$dir"/out/pellmora_*.deb)")
done

if cmp "${debs[0]}" "${debs[1]}"; then
  echo "ok: the two builds give the same $(basename "${debs[0]}") ($(stat -c %s "${debs[0]}") bytes)"
  exit 0
fi
# Which entries differ, for the report.
for i in 0 1; do
  dpkg-deb --contents "${debs[$i]}" >"$scratch/contents-$i.txt"
  dpkg-deb --raw-extract "${debs[$i]}" "$scratch/tree-$i"
done
diff -u "$scratch/contents-0.txt" "$scratch/contents-1.txt" >&2 || true
diff -r "$scratch/tree-0" "$scratch/tree-1" >&2 || true
fail "the packages built in $scratch/one and $scratch/second/copy differ"
