#!/usr/bin/env bash
# installer_test.sh SETUP_EXE DIST_DIR WORK_DIR VERSION: installs silently into a fresh Wine
# prefix in WORK_DIR, checks the installed files, the Start-menu entry and the Apps & Features
# key, starts both installed programs (the window on a private Xvfb, closed with Alt+F4), then
# uninstalls silently and checks that everything is gone.
set -euo pipefail
setup="$1"
dist="$2"
work="$3"
version="$4"
# shellcheck source-path=SCRIPTDIR source=../../../scripts/lib.sh
. "$(dirname "$0")/../../../scripts/lib.sh"
skip_without wine wineserver Xvfb xdotool strings

rm -rf "$work"
mkdir -p "$work/prefix"
wine_env "$work/prefix"
# Wine reads the Unix side in the locale's character set.
export LC_ALL=C.UTF-8
window_pid=""
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
  stop_wineserver
  stop_xvfb
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
  echo "FAILED: $*"
  exit 1
}

# The display first: Wine's desktop process, started with the prefix, keeps the one it saw.
start_xvfb 1280x1024x24 </dev/null || fail "Xvfb did not start"

# One server for the whole test. Wine's services, started with the prefix, keep the output of
# the program that started them: here nothing's.
wineserver -p </dev/null >/dev/null 2>&1 || fail "the Wine server did not start"
wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || fail "wineboot exited with $?: $(tail -5 "$work/wineboot.log")"
# The window's Japanese face, as a user's Windows has it.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d IPAPGothic /f \
  >/dev/null || fail "the font replacement could not be set"

wine "$setup" /S </dev/null || fail "the silent install exited with $?"

program_dir="$WINEPREFIX/drive_c/Program Files/Pellmora"
for program in pellmora.exe pellmora-calc.exe; do
  cmp -s "$program_dir/$program" "$dist/$program" || fail "$program not installed as built"
done
[ -f "$program_dir/uninstall.exe" ] || fail "no uninstaller"

shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pellmora.lnk"
[ -f "$shortcut" ] || fail "no Start-menu entry Pellmora"
strings "$shortcut" | grep -qxF 'C:\Program Files\Pellmora\pellmora.exe' ||
  fail "the Start-menu entry does not start the installed pellmora.exe"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellmora'
wine reg query "$key" >"$work/key.txt" 2>&1 || fail "no Apps & Features entry"
tr -d '\r' <"$work/key.txt" >"$work/key"
for value in "DisplayName    REG_SZ    Pellmora" "DisplayVersion    REG_SZ    $version" \
  'UninstallString    REG_SZ    "C:\Program Files\Pellmora\uninstall.exe"' \
  'InstallLocation    REG_SZ    C:\Program Files\Pellmora'; do
  grep -qF "    $value" "$work/key" || { cat "$work/key"; fail "the uninstall key lacks $value"; }
done

block=$'\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n'
out="$(wine 'C:\Program Files\Pellmora\pellmora-calc.exe' 0.5 10 5; echo .)"
[ "${out%.}" = "$block" ] || fail "the installed pellmora-calc.exe printed: ${out%.}"

wine 'C:\Program Files\Pellmora\pellmora.exe' </dev/null &
window_pid=$!
window=""
for _ in $(seq 300); do
  window="$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1)" || true
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "the installed pellmora.exe showed no window"
xdotool windowfocus --sync "$window"
# Through XTEST, as a user's keyboard: Wine turns it into the window's close command.
xdotool key alt+F4
status=0
wait "$window_pid" || status=$?
window_pid=""
[ "$status" -eq 0 ] || fail "the installed pellmora.exe exited with $status"

wine 'C:\Program Files\Pellmora\uninstall.exe' /S </dev/null
# The uninstaller runs on from a copy of itself and returns at once.
for _ in $(seq 100); do
  [ -e "$program_dir" ] || break
  sleep 0.2
done
[ ! -e "$program_dir" ] || fail "the uninstaller left $(ls "$program_dir")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
if wine reg query "$key" >/dev/null 2>&1; then
  fail "the uninstaller left the Apps & Features entry"
fi

cleanup
trap - EXIT
rm -rf "$work"
echo "installed, started and uninstalled in a fresh prefix"
