#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# installer_test.sh SETUP_EXE DIST_DIR WORK_DIR VERSION ICO PROBE_EXE: the setup program's
# version resource, then the installer in both of its modes, each into a fresh Wine prefix in
# WORK_DIR on one private Xvfb; PROBE_EXE (win32/e2e/form1_probe.cpp) reads the uninstaller's
# message boxes:
# - for all users (Wine runs every program as administrator): the installed files, the
#   Start-menu entry, the Apps & Features key with its icon and size, the uninstaller's icon;
#   with pellmora.exe running, setup and the uninstaller (silent, and with its message)
#   refuse with exit code 2 and leave everything, also when Pellmora starts on the
#   uninstaller's confirmation page; files that stay (a pellmora-calc.exe that runs, a file
#   of the user's) are named once each and keep the uninstaller and its entry; once they are
#   gone it removes everything.
# - for the current user (/CurrentUser, as a standard user gets it): the same files under the
#   user's own programs folder, the key in HKCU, and a clean silent uninstall; then through
#   its pages with the keyboard, whose last runs Pellmora.
set -euo pipefail
setup="$1"
dist="$2"
work="$3"
version="$4"
ico="$5"
probe_exe="$6"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source-path=SCRIPTDIR source=../../../scripts/testlib.sh
. "$here/../../../scripts/testlib.sh"
skip_without wine wineserver winepath Xvfb xdotool xprop import md5sum strings wrestool icotool \
  python3

rm -rf "$work"
mkdir -p "$work"
# Wine reads the Unix side in the locale's character set.
export LC_ALL=C.UTF-8
# Only the servers of this test's own prefixes are stopped, never the caller's.
unset WINEPREFIX
window_pid=""
uninstaller_pid=""
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
  [ -n "$uninstaller_pid" ] && kill "$uninstaller_pid" 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && stop_wineserver
  stop_xvfb
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
  echo "FAILED: $*"
  exit 1
}

# The setup program's own version resource, in UTF-16.
for value in "The Pellmora developers" "Pellmora setup" \
  "Copyright (c) 2026 The Pellmora developers"; do
  strings -el "$setup" | grep -xF "$value" >/dev/null ||
    fail "the setup program's version resource lacks $value"
done

# The display first: Wine's desktop process, started with the prefix, keeps the one it saw.
start_xvfb 1280x1024x24 </dev/null || fail "Xvfb did not start"

# fresh_prefix NAME: a new prefix with its own server. Wine's services, started with the
# prefix, keep the output of the program that started them: here nothing's.
fresh_prefix() {
  [ -n "${WINEPREFIX:-}" ] && stop_wineserver
  mkdir -p "$work/$1"
  wine_env "$work/$1"
  wineserver -p </dev/null >/dev/null 2>&1 || fail "the Wine server did not start"
  wineboot -i </dev/null >"$work/wineboot.log" 2>&1 ||
    fail "wineboot exited with $?: $(tail -5 "$work/wineboot.log")"
}

# run_uninstaller [ARG...]: runs a copy of the installed uninstaller, as it runs itself, but
# waited for: the uninstaller started from its folder hands over to a copy of itself and
# returns at once. _?= names the folder; it must stand last and unquoted, so its words go as
# separate arguments, which Wine joins with one space.
run_uninstaller() {
  local words
  cp "$program_dir/uninstall.exe" "$work/uninstall-copy.exe"
  read -ra words <<<"_?=$location"
  wine "$work/uninstall-copy.exe" "$@" "${words[@]}" </dev/null
}

# check_installed ROOT: the files, the Start-menu entry and the uninstall key of an install
# whose key is under ROOT (HKLM or HKCU); sets location, program_dir, shortcut and key.
check_installed() {
  key="$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pellmora"
  wine reg query "$key" >"$work/key.txt" 2>&1 || fail "no Apps & Features entry in $1"
  tr -d '\r' <"$work/key.txt" >"$work/key"
  location="$(sed -nE 's/^ +InstallLocation +REG_SZ +//p' "$work/key")"
  [ -n "$location" ] || fail "the uninstall key names no InstallLocation"
  program_dir="$(winepath -u "$location")"
  program_dir="${program_dir%/}"
  for file in pellmora.exe pellmora-calc.exe LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    cmp -s "$program_dir/$file" "$dist/$file" || fail "$file not installed as built"
  done
  listing="$(cd "$program_dir" && ls | tr '\n' ' ')"
  [ "$listing" = "LICENSE.txt THIRD-PARTY-NOTICES.txt pellmora-calc.exe pellmora.exe uninstall.exe " ] ||
    fail "the install folder holds $listing"

  shortcut="$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Pellmora.lnk' | head -n 1)"
  [ -n "$shortcut" ] || fail "no Start-menu entry Pellmora"
  strings "$shortcut" | grep -xF "$location\\pellmora.exe" >/dev/null ||
    fail "the Start-menu entry does not start $location\\pellmora.exe"

  for value in "DisplayName    REG_SZ    Pellmora" "DisplayVersion    REG_SZ    $version" \
    "Publisher    REG_SZ    The Pellmora developers" \
    "DisplayIcon    REG_SZ    $location\\pellmora.exe,0" \
    "UninstallString    REG_SZ    \"$location\\uninstall.exe\"" \
    "QuietUninstallString    REG_SZ    \"$location\\uninstall.exe\" /S"; do
    grep -qxF "    $value" "$work/key" || { cat "$work/key"; fail "the uninstall key lacks $value"; }
  done
  # Every installed file and the Start-menu entry, in KiB rounded up.
  local bytes size
  bytes="$(cat "$program_dir"/* "$shortcut" | wc -c)"
  size="$(sed -nE 's/^ +EstimatedSize +REG_DWORD +//p' "$work/key")"
  [ -n "$size" ] && [ "$((size))" -eq $(((bytes + 1023) / 1024)) ] ||
    fail "EstimatedSize is ${size:-missing}, the installed files take $bytes bytes"
}

check_removed() {
  [ ! -e "$program_dir" ] || fail "the uninstaller left $(ls "$program_dir")"
  [ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
  if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstaller left the Apps & Features entry"
  fi
}

# For all users.
fresh_prefix all-users
# The window's Japanese face, as a user's Windows has it.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d IPAPGothic /f \
  >/dev/null || fail "the font replacement could not be set"
wine "$setup" /S </dev/null || fail "the silent install exited with $?"
check_installed HKLM
[ "$location" = 'C:\Program Files\Pellmora' ] || fail "installed for all users into $location"
bash "$here/icon_test.sh" "$ico" "$program_dir/uninstall.exe" || fail "the uninstaller's icon"

block=$'\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n'
out="$(wine "$location\\pellmora-calc.exe" 0.5 10 5; echo .)"
[ "${out%.}" = "$block" ] || fail "the installed pellmora-calc.exe printed: ${out%.}"

# find_window NAME [VARIABLE]: sets VARIABLE (window by default) to the id of a visible
# window whose name matches NAME; fails while there is none.
window=""
box=""
uninstall_window=""
find_window() {
  local found
  found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)" || true
  printf -v "${2:-window}" '%s' "$found"
  [ -n "$found" ]
}

# A page has shown once its picture has changed from BEFORE, then stays (page_window).
page_window=""
picture() {
  import -window "$page_window" rgb:- 2>/dev/null | md5sum
}
shown_after() {
  local now
  now="$(picture)"
  [ "$now" != "$1" ] || return 1
  sleep 0.5
  [ "$(picture)" = "$now" ]
}

wine "$location\\pellmora.exe" </dev/null &
window_pid=$!
wait_for 60 find_window '^Form1$' || fail "the installed pellmora.exe showed no window"

status=0
wine "$setup" /S </dev/null || status=$?
[ "$status" -eq 2 ] || fail "setup over a running Pellmora exited with $status, not 2"
status=0
run_uninstaller /S || status=$?
[ "$status" -eq 2 ] || fail "the silent uninstaller exited with $status while Pellmora ran"
check_installed HKLM
# Not silent, it says why in a message box, and ends when that is closed.
run_uninstaller &
uninstaller_pid=$!
wait_for 30 find_window '^Pellmora Uninstall$' box ||
  { kill "$uninstaller_pid"; fail "the uninstaller showed no message while Pellmora ran"; }
xdotool windowfocus --sync "$box"
xdotool key Return
status=0
wait "$uninstaller_pid" || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller exited with $status after its message"
check_installed HKLM
echo "ok: setup and the uninstaller refuse while Pellmora runs"

close_form1() {
  xdotool windowfocus --sync "$window"
  # Through XTEST, as a user's keyboard: Wine turns it into the window's close command.
  xdotool key alt+F4
  local status=0
  wait "$window_pid" || status=$?
  window_pid=""
  [ "$status" -eq 0 ] || fail "the installed pellmora.exe exited with $status"
}
close_form1

# The uninstaller through its pages: its confirmation page shown, then Uninstall by its
# access key. Its message boxes are read through the probe.
probe() { wine "$probe_exe" "$@" 2>/dev/null; }
# box_says TEXT: the visible message box shows TEXT (line breaks as LF).
box_says() {
  probe box >"$work/box.txt" || return 1
  # The text is the static control's that is not empty (the icon's is), over several lines.
  tr -d '\r' <"$work/box.txt" | awk '
    /^(caption|Static|Button)\t/ { text = /^Static\t./; if (text) print substr($0, 8); next }
    text { print }' >"$work/box-text.txt"
  [ "$(cat "$work/box-text.txt")" = "$1" ]
}
start_uninstaller() {
  run_uninstaller &
  uninstaller_pid=$!
  # Its pages' title ends in a space, its message boxes' does not.
  wait_for 30 find_window '^Pellmora Uninstall $' uninstall_window ||
    fail "the uninstaller showed no window"
  page_window=$uninstall_window
  wait_for 30 shown_after "" || fail "the uninstaller's confirmation page did not settle"
}
# A click into the window first, at its bottom left corner, which no window started since
# covers: it makes the uninstaller the active window again.
press_uninstall() {
  local height
  height="$(xdotool getwindowgeometry --shell "$uninstall_window" | sed -n 's/^HEIGHT=//p')"
  xdotool mousemove --window "$uninstall_window" 10 "$((height - 10))" click 1
  xdotool windowfocus --sync "$uninstall_window"
  xdotool key alt+u
}
# dismiss_box: Return on the uninstaller's message box.
uninstall_box=""
dismiss_box() {
  wait_for 10 find_window '^Pellmora Uninstall$' uninstall_box ||
    fail "no window for the uninstaller's message box"
  xdotool windowfocus --sync "$uninstall_box"
  xdotool key Return
}
# uninstaller_exits STATUS: the uninstaller ends, soon, with that status.
uninstaller_exits() {
  wait_for 30 process_ended "$uninstaller_pid" || fail "the uninstaller did not end"
  local status=0
  wait "$uninstaller_pid" || status=$?
  uninstaller_pid=""
  [ "$status" -eq "$1" ] || fail "the uninstaller exited with $status, not $1"
}

# Pellmora started while the confirmation page shows: Uninstall then removes nothing.
start_uninstaller
wine "$location\\pellmora.exe" </dev/null &
window_pid=$!
wait_for 60 find_window '^Form1$' || fail "the installed pellmora.exe showed no window"
# Shown and active, its p field focused, so that it takes the activation back no more.
form1_ready() { probe form | grep -qx $'focus\ttextBox1'; }
wait_for 30 form1_ready || fail "the installed pellmora.exe did not get ready"
press_uninstall
wait_for 30 box_says "Pellmora is running. Close it, then uninstall it again." ||
  fail "Uninstall with Pellmora started on the confirmation page: $(cat "$work/box-text.txt")"
dismiss_box
uninstaller_exits 2
check_installed HKLM
close_form1
echo "ok: Pellmora started on the uninstaller's confirmation page: the uninstaller refuses and leaves everything"

# A pellmora-calc.exe that runs and a file of the user's stay, each named once; they keep the
# uninstaller and its entry.
coproc calc { wine "$location\\pellmora-calc.exe" 2>/dev/null; }
# shellcheck disable=SC2154 # set by coproc
calc_pid=$calc_PID
echo "0.5 10 5" >&"${calc[1]}"
IFS= read -r -t 60 _ <&"${calc[0]}" || fail "the installed pellmora-calc.exe did not answer"
echo "notes" >"$program_dir/notes.txt"
start_uninstaller
press_uninstall
left="Pellmora could not be removed completely. Close any program that uses these files, or move your own files out of the folder, then uninstall it again:

$location\\pellmora-calc.exe
$location\\notes.txt"
wait_for 30 box_says "$left" || fail "files left: the message says $(cat "$work/box-text.txt")"
dismiss_box
# The progress page stays, with the message in its details, until it is cancelled. Escape
# reaches it only once it is active again after the box, a moment after the box has gone.
no_box() { ! probe box >/dev/null; }
wait_for 10 no_box || fail "Return did not dismiss the uninstaller's message box"
for _ in 1 2 3; do
  xdotool windowfocus --sync "$uninstall_window"
  xdotool key Escape
  wait_for 10 process_ended "$uninstaller_pid" && break
done
uninstaller_exits 2
[ -f "$program_dir/pellmora-calc.exe" ] && [ -f "$program_dir/notes.txt" ] &&
  [ -f "$program_dir/uninstall.exe" ] ||
  fail "the uninstaller took a file in use, the user's file or itself: $(ls "$program_dir")"
wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller dropped its entry with files left"
calc_in=${calc[1]}
exec {calc_in}>&-
wait "$calc_pid" || fail "pellmora-calc.exe exited with $?"
echo "ok: the uninstaller names each file it leaves once and keeps its entry"

# Silent, with a file of the user's left: exit code 2, nothing of it taken.
status=0
run_uninstaller /S || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller exited with $status with a file of the user's left"
[ -f "$program_dir/notes.txt" ] && [ -f "$program_dir/uninstall.exe" ] ||
  fail "the uninstaller took the user's file or itself: $(ls "$program_dir")"
wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller dropped its entry with files left"
rm "$program_dir/notes.txt"
echo "ok: silent, the uninstaller keeps its entry while a file of the user's stays"

wine "$location\\uninstall.exe" /S </dev/null || fail "the uninstaller exited with $?"
# The uninstaller runs on from a copy of itself and returns at once.
for _ in $(seq 100); do
  [ -e "$program_dir" ] || break
  sleep 0.2
done
check_removed
echo "ok: installed for all users, started and uninstalled"

# For the current user.
fresh_prefix current-user
wine "$setup" /S /CurrentUser </dev/null || fail "the silent install for the user exited with $?"
check_installed HKCU
case "$location" in
  'C:\users\'*'\AppData\Local\Programs\Pellmora') ;;
  *) fail "installed for the current user into $location" ;;
esac
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellmora' \
  >/dev/null 2>&1; then
  fail "the install for the current user wrote a key for all users"
fi
run_uninstaller /S || fail "the uninstaller for the current user exited with $?"
check_removed
echo "ok: installed for the current user and uninstalled"

# The pages, through the keyboard as a user goes through them: Return takes each page's
# default button (Next, Install, then Finish with "Run Pellmora" ticked), the licence page's
# I Agree its access key (its text box may hold the focus and take Return for itself). Each
# page is known by its Next button's text, read through the probe; on a loaded two-core
# machine a key now and then reaches no page, and is pressed again once the page has stood
# unchanged for 15 s.
press_key() {
  xdotool windowfocus --sync "$setup_window"
  xdotool key "$1"
}
page_button() {
  probe button 'Pellmora Setup' | tr -d '&\r'
}
page_is() {
  [ "$(page_button)" = "$1"$'\tenabled' ]
}
page_is_not() {
  ! page_is "$1"
}
go_on() {
  local label="$1" key="$2"
  wait_for 60 page_is "$label" ||
    fail "setup showed no page with $label; its windows: $(probe windows | tr '\n' ';')"
  for _ in 1 2 3 4; do
    press_key "$key"
    wait_for 15 page_is_not "$label" && return 0
  done
  fail "setup did not go on from its page with $label"
}
wine "$setup" /CurrentUser </dev/null &
setup_pid=$!
wait_for 60 find_window '^Pellmora Setup$' || fail "setup showed no window"
setup_window="$window"
go_on "Next >" Return
go_on "I Agree" alt+a
go_on Install Return
# The progress page goes on to the finish page by itself once the files are in.
key_written() {
  wine reg query "$key" >/dev/null 2>&1
}
wait_for 60 key_written || fail "setup installed nothing from its pages"
go_on Finish Return
wait_for 60 find_window '^Form1$' || fail "the finish page did not run Pellmora"
status=0
wait "$setup_pid" || status=$?
[ "$status" -eq 0 ] || fail "setup from its pages exited with $status"
check_installed HKCU
xdotool windowfocus --sync "$window"
xdotool key alt+F4
form1_closed() {
  ! find_window '^Form1$'
}
wait_for 30 form1_closed || fail "Pellmora run from the finish page did not close"
echo "ok: installed for the current user through the pages, which ran Pellmora"

cleanup
trap - EXIT
rm -rf "$work"
