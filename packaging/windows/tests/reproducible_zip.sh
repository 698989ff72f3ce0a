#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# reproducible_zip.sh SOURCE_DIR WORK_DIR [JOBS]: builds the Windows zip of SOURCE_DIR's last
# commit twice, from two clones in different folders, one after the other, with different
# time zones and umasks and SOURCE_DATE_EPOCH unset, and checks that the two zips are the
# same bytes.
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
work="$2"
jobs="${3:-4}"
# shellcheck source-path=SCRIPTDIR source=../../../scripts/lib.sh
. "$(dirname "$0")/../../../scripts/lib.sh"
skip_without git cmake zip
git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null 2>&1 ||
  { echo "SKIP: $source_dir is no git checkout with a commit"; exit 77; }
unset SOURCE_DATE_EPOCH
rm -rf "$work"
mkdir -p "$work"
build() {
  local dir="$work/$1"
  git clone -q --no-hardlinks "$source_dir" "$dir"
  cmake -S "$dir" -B "$dir/build" -DCMAKE_TOOLCHAIN_FILE="$dir/cmake/mingw-w64-x86_64.cmake" \
    -DPELLMORA_TESTS=OFF >"$work/$1.log" 2>&1 &&
    cmake --build "$dir/build" -j "$jobs" --target windows_zip >>"$work/$1.log" 2>&1 || {
    tail -20 "$work/$1.log"
    echo "FAILED: the build in $dir"
    exit 1
  }
}
start=$SECONDS
(umask 022 && TZ=UTC0 build first)
(umask 002 && TZ=Asia/Tokyo build second)
zip_name="$(cd "$work/first/build" && ls ./*-windows-x64.zip)"
if ! cmp "$work/first/build/$zip_name" "$work/second/build/$zip_name"; then
  echo "FAILED: two builds of $(git -C "$source_dir" rev-parse --short HEAD) give different zips"
  exit 1
fi
echo "${zip_name#./}: the same bytes from two folders ($((SECONDS - start)) s)"
rm -rf "$work"
