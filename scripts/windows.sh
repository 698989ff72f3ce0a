#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The Windows build, cross-compiled with MinGW-w64 and tested under Wine:
#   windows.sh          installs what is missing, builds into build-windows/: pellmora.exe,
#                       pellmora-calc.exe, the setup program and the zip
#   windows.sh --test   also the Linux pellmora-calc (build-linux/) to compare with, every
#                       Windows test under Wine on a private Xvfb, clang-tidy on what the
#                       Windows build compiles, and two builds of the last commit's zip in
#                       other folders, which must be the same bytes
# Warnings are errors when CI is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$root/scripts/lib.sh"

test=0
case "${1:-}" in
  "") ;;
  --test) test=1 ;;
  *)
    echo "usage: windows.sh [--test]" >&2
    exit 2
    ;;
esac
[ -n "${CI:-}" ] && export PELLMORA_NONINTERACTIVE=1

start=$SECONDS
build=(cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
       nsis zip librsvg2-bin icoutils)
tests=(wine wine64 xvfb xauth xdotool x11-utils imagemagick python3 xclip unzip binutils locales
       fonts-ipafont-gothic g++ libx11-dev clang-tidy)
if [ "$test" = 1 ]; then
  # The Linux pellmora-calc that the .exe is compared with.
  "$root/scripts/deps.sh" build
  install_missing "${build[@]}" "${tests[@]}"
else
  install_missing "${build[@]}"
fi

windows="$root/build-windows"
# The tests are built either way, so that the folder does not switch between two set-ups.
options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DPELLMORA_TESTS=ON)
if [ "$test" = 1 ]; then
  linux="$root/build-linux"
  cmake_build "$linux" -DPELLMORA_WINDOW=OFF -DPELLMORA_TESTS=OFF -- pellmora-calc
  options+=(-DPELLMORA_LINUX_CALC="$linux/console/pellmora-calc")
fi
cmake_build "$windows" "${options[@]}"
echo "built in $((SECONDS - start)) s: $(cd "$windows" && ls pellmora.exe pellmora-calc.exe ./*-setup.exe ./*.zip | tr '\n' ' ')"
[ "$test" = 1 ] || exit 0

# The build's Wine prefix (the one ctest's emulator uses), without menu entries or install
# prompts, on a display of its own.
wine_env "$windows/wine-prefix"
stop_wine() {
  stop_wineserver
  stop_xvfb
}
trap stop_wine EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# The display first: Wine's desktop process, started with the prefix, keeps the one it saw.
start_xvfb 1280x1024x24
# One server for the whole run (a server left by an interrupted run is stopped first), so
# that each program starts at once. The first program starts
# Wine's services, which keep its output open while the server runs: one whose output goes
# nowhere, not a test read through a pipe.
mkdir -p "$WINEPREFIX"
stop_wineserver
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

status=0
ctest --test-dir "$windows" -j "$(nproc)" --output-on-failure || status=1
for e2e in "$root"/win32/e2e/*.sh; do
  [ -e "$e2e" ] || continue
  echo "== ${e2e#"$root"/}"
  e2e_status=0
  # Bounded, so that a window that never shows fails the run instead of holding it.
  timeout -k 10 300 bash "$e2e" "$windows/pellmora.exe" || e2e_status=$?
  case "$e2e_status" in
    0) ;;
    77) echo "skipped: ${e2e#"$root"/}" ;;
    *) status=1 ;;
  esac
done
# Two more builds of the last commit, in folders of their own: the zip is the same bytes.
echo "== packaging/windows/tests/reproducible_zip.sh"
repro_status=0
timeout -k 10 900 bash "$root/packaging/windows/tests/reproducible_zip.sh" "$root" \
  "$windows/reproducible-zip" "$(nproc)" || repro_status=$?
case "$repro_status" in
  0) ;;
  77) echo "skipped: packaging/windows/tests/reproducible_zip.sh" ;;
  *) status=1 ;;
esac
echo "windows.sh --test: $([ "$status" = 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s"
exit "$status"
