#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Style and static checks over the project's own C++ sources, and the licence of every file.
#   lint.sh format             clang-format, no changes allowed
#   lint.sh tidy BUILD_DIR     clang-tidy with the checked-in .clang-tidy, on what the build
#                              compiles (the Windows build's win32/ too)
#   lint.sh reuse              reuse lint: each file's copyright and licence (header or
#                              .reuse/dep5); exit status 77 without reuse
#   lint.sh shell              shellcheck at warning level on every tracked shell script;
#                              exit status 77 without shellcheck
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$root/scripts/lib.sh"
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' 2>/dev/null ||
                       find engine calculator numberformat console window fuzz bench \
                            -name '*.cpp' -o -name '*.hpp')
case "${1:-}" in
  format)
    clang-format --dry-run -Werror "${sources[@]}"
    echo "clang-format: ${#sources[@]} files clean"
    ;;
  tidy)
    build="${2:?lint.sh tidy BUILD_DIR}"
    folders="engine|calculator|numberformat|console|window"
    extra=()
    # The Windows build (MinGW-w64's g++, x86_64-w64-mingw32-g++-posix) with win32/ besides:
    # clang-tidy takes its target, and its GCC's C++ headers, which clang does not find in
    # Debian's folder for them (12-posix); the compiler names them.
    compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' \
      "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
    case "${compiler##*/}" in
      *-w64-mingw32-*)
        name=${compiler##*/}
        extra+=(-extra-arg=--target="${name%%-g++*}" -extra-arg=-nostdinc++)
        while read -r dir; do
          extra+=(-extra-arg=-isystem"$dir")
        done < <("$compiler" -xc++ -E -v - </dev/null 2>&1 |
          sed -n '/^#include <\.\.\.>/,/^End of search/s|^ \(/.*/c++.*\)$|\1|p')
        folders+="|win32"
        ;;
    esac
    # Fuzz targets are built by clang with other flags; they are checked in their own build.
    run-clang-tidy -p "$build" -quiet -j "$(nproc)" "${extra[@]}" \
      "$root/($folders)/" >"$build/clang-tidy.log" 2>&1 || {
      sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "(warning|error):" | sort -u
      exit 1
    }
    echo "clang-tidy: clean"
    ;;
  reuse)
    skip_without reuse
    reuse lint
    ;;
  shell)
    skip_without shellcheck
    mapfile -t scripts < <(git ls-files '*.sh' '*.bash' .ci/run packaging/bash-completion/)
    shellcheck -x -S warning "${scripts[@]}"
    echo "shellcheck: ${#scripts[@]} scripts clean"
    ;;
  *)
    echo "usage: lint.sh format | tidy BUILD_DIR | reuse | shell" >&2
    exit 2
    ;;
esac
