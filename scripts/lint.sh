#!/usr/bin/env bash
# Style and static checks over the project's own C++ sources.
#   lint.sh format             clang-format, no changes allowed
#   lint.sh tidy BUILD_DIR     clang-tidy with the checked-in .clang-tidy
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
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
    # Fuzz targets are built by clang with other flags; they are checked in their own build.
    run-clang-tidy -p "$build" -quiet -j "$(nproc)" \
      "$root/(engine|calculator|numberformat|console|window)/" >"$build/clang-tidy.log" 2>&1 || {
      sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "(warning|error):" | sort -u
      exit 1
    }
    echo "clang-tidy: clean"
    ;;
  *)
    echo "usage: lint.sh format | tidy BUILD_DIR" >&2
    exit 2
    ;;
esac
