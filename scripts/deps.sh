#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Installs the Debian packages a task needs, only those missing:
#   deps.sh [--non-interactive] build|run|test|bench|screenshot...
# --non-interactive (or CI set): never waits for a password; without root or password-free
# sudo it fails with a message instead.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

build=(cmake make g++ pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev dpkg-dev file)
run=(libqt6widgets6 fonts-ipafont-gothic)
# The benchmarks' libraries (Boost is a peer they measure against) are here, not in build:
# the test command builds the benchmarks to run each briefly.
test=(xvfb xauth xdotool xclip x11-utils fonts-noto-cjk clang libclang-rt-14-dev
      libbenchmark-dev libboost-dev valgrind python3 python3-mpmath libx11-dev
      desktop-file-utils appstream man-db librsvg2-bin clang-format clang-tidy shellcheck locales
      qt6-base-private-dev imagemagick r-mathlib reuse lintian openbox weston qt6-wayland)
bench=(gnuplot-nox)
screenshot=(xvfb xdotool imagemagick fonts-ipafont-gothic)

if [ "${1:-}" = --non-interactive ]; then
  export PELLMORA_NONINTERACTIVE=1
  shift
elif [ -n "${CI:-}" ]; then
  export PELLMORA_NONINTERACTIVE=1
fi

wanted=("${build[@]}")
for task in "$@"; do
  case "$task" in
    build) ;;
    run) wanted+=("${run[@]}") ;;
    test) wanted+=("${run[@]}" "${test[@]}") ;;
    bench) wanted+=("${run[@]}" "${test[@]}" "${bench[@]}") ;;
    screenshot) wanted+=("${screenshot[@]}") ;;
    *)
      echo "deps.sh: unknown task '$task' (build, run, test, bench or screenshot)" >&2
      exit 2
      ;;
  esac
done
install_missing "${wanted[@]}"

# The console and locale tests read and write these locales and skip those not generated:
# a Latin-1 one, those whose signs are the Unicode minus or carry direction marks, and one
# that groups digits with U+2019.
test_locales() {
  local name
  for name in sv_SE.ISO-8859-1 sv_SE.UTF-8 fa_IR.UTF-8 ar_SA.UTF-8 he_IL.UTF-8 de_CH.UTF-8; do
    # locale -a lists them normalised: sv_SE.iso88591, sv_SE.utf8.
    locale -a 2>/dev/null | grep -qix "$(normalised_locale "$name")" && continue
    as_root localedef localedef -i "${name%%.*}" -f "${name#*.}" "$name"
  done
}
normalised_locale() {
  local charmap="${1#*.}"
  charmap="${charmap//-/}"
  echo "${1%%.*}.${charmap,,}"
}
case " $* " in *" test "* | *" bench "*) test_locales ;; esac
