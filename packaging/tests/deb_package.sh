#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Builds the Debian package, checks its metadata and contents, runs lintian on it, installs
# it and runs both programs from the installed place.
#   deb_package.sh BUILD_DIR EXPECTED_FILES SCRATCH_DIR VERSION window|console-only
# As root with CI set, the package is installed for real with apt-get and removed again;
# otherwise it is unpacked into a scratch root with dpkg -x.
set -euo pipefail
build_dir="$1"
expected="$2"
scratch="$3"
version="$4"
with_window="$5"
desktop_entry=usr/share/applications/org.pellmora.Pellmora.desktop

rm -rf "$scratch"
mkdir -p "$scratch"
installed_for_real=no
# The private X server and the program's start and lookup, as in the window's own tests.
# shellcheck source-path=SCRIPTDIR/../.. source=window/e2e/xvfb_session.sh
. "$(cd "$(dirname "$0")/../.." && pwd)/window/e2e/xvfb_session.sh"
skip_without cpack dpkg-deb lintian
[ "$with_window" = window ] && skip_without Xvfb xdotool xprop
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  if [ "$installed_for_real" = yes ]; then
    run_apt_get remove pellmora >"$scratch/remove.log" 2>&1 ||
      cat "$scratch/remove.log" >&2
  fi
  end_session
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  {
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB failed"
  }
shopt -s nullglob
debs=("$scratch"/out/pellmora_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one pellmora_*.deb, found ${#debs[@]}"
deb="${debs[0]}"
echo "built $(basename "$deb")"

dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = pellmora ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "architecture is '$(field Architecture)'"
depends="$(field Depends)"
# One dependency per line, without version constraints.
dependency_names="$(tr ',' '\n' <<<"$depends" | sed 's/([^)]*)//g; s/^ *//; s/ *$//; s/  */ /g')"
grep -qx 'libc6' <<<"$dependency_names" || fail "Depends lacks libc6: $depends"
grep -qx 'libstdc++6' <<<"$dependency_names" || fail "Depends lacks libstdc++6: $depends"
if [ "$with_window" = window ]; then
  grep -qx 'libqt6widgets6' <<<"$dependency_names" || fail "Depends lacks libqt6widgets6: $depends"
  grep -qx 'fonts-ipafont-gothic | fonts-noto-cjk' <<<"$dependency_names" ||
    fail "Depends lacks the Japanese font: $depends"
fi
if [ "$with_window" = window ]; then
  [ "$(field Recommends)" = qt6-wayland ] || fail "Recommends is '$(field Recommends)', not qt6-wayland"
else
  [ -z "$(field Recommends)" ] || fail "a package without the window recommends '$(field Recommends)'"
fi
if grep -E -e '-dev$|gtest|gmock|benchmark' <<<"$dependency_names"; then
  fail "Depends names build-only packages: $depends"
fi

# Regular files and links only; every entry must belong to root.
dpkg-deb --contents "$deb" >"$scratch/contents.txt"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$scratch/contents.txt" ||
  fail "entries above are not owned by root/root"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$scratch/contents.txt" | LC_ALL=C sort \
  >"$scratch/packaged.txt"
sed 's|^|usr/|' "$expected" | LC_ALL=C sort >"$scratch/expected.txt"
diff -u "$scratch/expected.txt" "$scratch/packaged.txt" ||
  fail "the packaged files differ from the expected list (- expected, + packaged)"

# Every error and warning fails; lintian's informational tags are shown.
if ! lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log" >&2
  fail "lintian reports on $(basename "$deb")"
fi
grep -v 'running with root privileges' "$scratch/lintian.log" || true
echo "lintian: no errors or warnings"

case "${CI:-}" in
  true | 1 | yes) ci=yes ;;
  *) ci=no ;;
esac
if [ "$ci" = yes ] && [ "$(id -u)" -eq 0 ] &&
  ! dpkg-query -W -f='${Status}' pellmora 2>/dev/null | grep -q 'install ok installed'; then
  echo "installing with apt-get"
  installed_for_real=yes
  run_apt_get install --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log" >&2
    fail "apt-get install $deb failed"
  }
  root=/
else
  echo "unpacking into $scratch/root"
  dpkg-deb --extract "$deb" "$scratch/root"
  root="$scratch/root"
fi
bin="$root/usr/bin"

# Report block of the default request; 638/1024 = 0.623046875, rounded to seven decimals.
printf '\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n' \
  >"$scratch/expected-report.txt"
LC_ALL=C.UTF-8 "$bin/pellmora-calc" 0.5 10 5 >"$scratch/report.txt" ||
  fail "installed pellmora-calc 0.5 10 5 exited with $?"
diff -u "$scratch/expected-report.txt" "$scratch/report.txt" ||
  fail "installed pellmora-calc 0.5 10 5 wrote another report"
echo "installed pellmora-calc gives the expected report"

[ "$with_window" = window ] || exit 0

# The window maps once under a private X server. It must not carry an icon of its own (the
# launcher supplies it), and its WM_CLASS must match the launcher's StartupWMClass so that
# the menu entry and the running window are grouped.
start_xvfb || fail "Xvfb did not start"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_pellmora "$bin/pellmora"
wait_for 30 find_form1 || {
  cat "$session_dir/pellmora.log" >&2
  fail "installed pellmora mapped no window titled Form1"
}
window_id=$window
echo "installed pellmora mapped window $window_id titled Form1"

icon="$(xprop -id "$window_id" _NET_WM_ICON)"
echo "$icon"
grep -q 'not found' <<<"$icon" || fail "the window sets an icon of its own"
wm_class="$(xprop -id "$window_id" WM_CLASS)"
startup_class="$(sed -n 's/^StartupWMClass=//p' "$root/$desktop_entry")"
echo "$wm_class"
grep -qF "\"$startup_class\"" <<<"$wm_class" ||
  fail "$wm_class does not match StartupWMClass=$startup_class"

kill "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
# Ended by the signal (128 + SIGTERM) or by a handler that exits cleanly.
[ "$status" -eq 143 ] || [ "$status" -eq 0 ] || fail "pellmora ended with status $status"
echo "installed pellmora closed"
