#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks that exactly the expected files arrive,
# and that the launcher, metainfo and icon fit together.
#   install_tree.sh BUILD_DIR EXPECTED_FILES SCRATCH_DIR window|console-only
set -euo pipefail
build_dir="$1"
expected="$2"
scratch="$3"
with_window="$4"

# shellcheck source-path=SCRIPTDIR/../.. source=scripts/lib.sh
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib.sh"
[ "$with_window" = window ] && skip_without appstreamcli

rm -rf "$scratch"
mkdir -p "$scratch"
prefix="$scratch/prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  exit 1
}

(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed.txt"
LC_ALL=C sort "$expected" >"$scratch/expected.txt"
if ! diff -u "$scratch/expected.txt" "$scratch/installed.txt"; then
  echo "FAIL: the installed files differ from the expected list (- expected, + installed)" >&2
  exit 1
fi

programs=(pellmora-calc)
[ "$with_window" = window ] && programs+=(pellmora)
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || {
    echo "FAIL: bin/$program is not executable" >&2
    exit 1
  }
done

if [ "$with_window" = window ]; then
  # Cross-checks the metainfo against the desktop entry it launches and the icons beside it.
  appstreamcli validate-tree --no-net --explain "$prefix"
fi
echo "installed $(wc -l <"$scratch/installed.txt") files as expected"
