#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those missing: deps.sh build|run|test|bench
set -euo pipefail

build=(cmake make g++ pkg-config qt6-base-dev libboost-dev libgtest-dev libgmock-dev dpkg-dev file)
run=(libqt6widgets6 fonts-ipafont-gothic)
test=(xvfb xauth xdotool xclip x11-utils fonts-noto-cjk clang libclang-rt-14-dev
      libbenchmark-dev valgrind python3 libx11-dev desktop-file-utils appstream man-db
      librsvg2-bin clang-format clang-tidy)
bench=(gnuplot-nox)

wanted=("${build[@]}")
for task in "$@"; do
  case "$task" in
    build) ;;
    run) wanted+=("${run[@]}") ;;
    test) wanted+=("${run[@]}" "${test[@]}") ;;
    bench) wanted+=("${run[@]}" "${test[@]}" "${bench[@]}") ;;
    *) echo "deps.sh: unknown task '$task' (build, run, test or bench)" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
