#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The Win32 window's log and buttons under a user's paste and a burst of clicks, end to end
# under Wine on a private Xvfb with a Wine prefix and server of its own: Copy on an empty
# log, Ctrl+V into the log with no clipboard owner and with no text on the clipboard, paste
# at the end, in the middle and over a selection by Ctrl+V, Shift+Insert, WM_PASTE and the
# context menu, Copy and Ctrl+A with Ctrl+C after a paste, undo, a 1 MB paste, 100 queued
# Calc clicks counted through Copy, message boxes inside the work area (also for lines the
# box breaks at their spaces), a press and release split by a Calc, and the window's minimum
# size (also on a screen smaller than the design), growing log and newest lines kept in view.
#   win32_paste_burst_e2e.sh PELLMORA_EXE [PROBE_EXE [WORK_DIR]]
# Exits 77 (skipped) when Wine, Xvfb, xdotool or xclip is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=wine_session.bash
. "$here/wine_session.bash"
skip_without wine wineserver wineboot Xvfb xdotool xclip
e2e_arguments "$@"
block_exe=$(e2e_helper pellmora_clipboard_block.exe)

box_shown() { probe box >/dev/null; }
# Dismisses the message box through its OK button, as the keyboard would.
dismiss_box() {
  wait_for 30 box_shown || fail "no message box appeared"
  local box
  box=$(xdotool search --onlyvisible --classname 'pellmora.exe' 2>/dev/null | grep -vx "$window" |
    head -n1)
  xdotool windowfocus --sync "$box"
  xdotool key Return
  wait_for 10 no_box || fail "Return did not dismiss the message box"
}
# log_is TEXT (printf %b): the log's text as the probe reads it.
log_is() {
  probe log >"$work/log.txt"
  printf '%b' "$1" >"$work/log-expected.txt"
  cmp -s "$work/log.txt" "$work/log-expected.txt"
}
log_fail() { fail "$1: log $(head -c 400 "$work/log.txt" | od -c | head -n 12)"; }
clipboard_is() {
  xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null || return 1
  printf '%b' "$1" | cmp -s - "$work/clipboard"
}
put() {
  printf '%b' "$1" >"$work/put.txt"
  probe put "$(winepath -w "$work/put.txt" 2>/dev/null)" || fail "could not fill the clipboard"
}
click_log() { click 300 400; }

block='\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n'

start_xvfb 1280x1024x24
start_wine 96

# Run 1: the paste. No program owns the clipboard in a new session.
open_form1
click_copy
dismiss_box
! xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null ||
  fail "Copy on an empty log changed the clipboard: $(od -c "$work/clipboard")"
ok "Copy on an empty log leaves the clipboard as it was (no owner)"

click_calc
wait_for 20 status_is "計算を終了しました。" || fail "status after Calc: $(field labelMsg)"
click_log
xdotool key ctrl+End ctrl+v
sleep 0.5
log_is "$block" || log_fail "Ctrl+V with no clipboard owner changed the log"
click_copy
dismiss_box
wait_for 20 clipboard_is "$block" || fail "clipboard after Copy: $(od -c "$work/clipboard")"
ok "no clipboard owner: Ctrl+V into the log pastes nothing, Copy then puts the log on it unchanged"

probe put-other || fail "could not fill the clipboard"
click_log
xdotool key ctrl+End ctrl+v
sleep 0.5
log_is "$block" || log_fail "Ctrl+V with no text on the clipboard changed the log"
ok "no text on the clipboard: Ctrl+V pastes nothing"

put 'one\r\ntwo\nthree'
click_log
xdotool key ctrl+End ctrl+v
wait_for 5 log_is "${block}one\ntwo\nthree" || log_fail "Ctrl+V at the end"
ok "Ctrl+V at the end adds the text, each line break as the log keeps it"
# Copy after a paste at the end, by the button and by Ctrl+A and Ctrl+C in the log: the text,
# and no character after it, on the clipboard.
copied_exactly() {
  wait_for 20 clipboard_is "${block}one\ntwo\nthree" ||
    fail "$1 after a paste at the end: X clipboard $(od -c "$work/clipboard" | tail -n 4)"
  probe clipboard >/dev/null || fail "$1 after a paste at the end: the clipboard's block holds more than the text and its NUL"
}
click_copy
dismiss_box
copied_exactly Copy
put 'other'
click_log
xdotool key ctrl+a ctrl+c
copied_exactly "Ctrl+A, Ctrl+C"
ok "Copy, and Ctrl+A then Ctrl+C, after a paste at the end put the log on the clipboard and nothing after it"
# Where the characters after the text came from before: the rich edit control's copy of a
# selection of all (0, -1), which Ctrl+A makes too, leaves characters after the text's NUL in
# the clipboard's block, and Wine's X clipboard passes on what follows the NUL.
wine "$block_exe" richedit >"$work/richedit.txt" ||
  fail "a rich edit control's copy of its text's range: $(cat "$work/richedit.txt")"
wine "$block_exe" after-nul || fail "could not put a block with text after its NUL"
wait_for 20 clipboard_is 'text\0X' ||
  xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null || true
echo "note: Wine's rich edit control, $(cat "$work/richedit.txt"); a block \"text\", NUL, \"X\" reaches X as $(od -An -c "$work/clipboard" | tr -s ' ')"
xdotool key ctrl+End ctrl+z
wait_for 5 log_is "$block" || log_fail "Ctrl+Z after the paste"
ok "Ctrl+Z takes the paste back"

put 'mid'
probe select 1 1
xdotool key shift+Insert
wait_for 5 log_is "\nmidp = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n" ||
  log_fail "Shift+Insert in the middle"
ok "Shift+Insert in the middle inserts at the caret"

put 'P'
# "p = 0.5" after the inserted "mid".
probe select 4 11
probe paste >/dev/null
wait_for 5 log_is "\nmidP\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n" ||
  log_fail "WM_PASTE over a selection"
ok "WM_PASTE over a selection replaces the selection"

put 'menu'
probe select 0 0
# The context menu at the pointer, its Paste by its access key.
click 300 400 3
sleep 0.5
xdotool key p
wait_for 5 log_is "menu\nmidP\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n" ||
  log_fail "the context menu's Paste"
ok "the context menu's Paste inserts at the caret"

# 1 MB in lines of 100 characters.
head -c 1048576 /dev/zero | tr '\0' '7' | fold -w 99 >"$work/mb.txt"
probe put "$(winepath -w "$work/mb.txt" 2>/dev/null)" || fail "could not fill the clipboard"
probe select 0 -1
paste_ms=$(timeout 120 wine "$probe_exe" paste 2>/dev/null) || fail "a 1 MB paste did not end"
probe log >"$work/log.txt"
cmp -s "$work/log.txt" "$work/mb.txt" || fail "the log after a 1 MB paste differs from it"
ok "a 1 MB paste ($(wc -l <"$work/mb.txt") lines) in the log, laid out and answering in $paste_ms ms"
xdotool key alt+F4
exits_zero "Alt+F4"

# Run 2: a burst of 100 Calc clicks queued while the first runs, then Copy: one report per
# click, in order.
open_form1
start=$SECONDS
clicks=()
for _ in $(seq 100); do clicks+=(buttonOK); done
probe post "${clicks[@]}" buttonCopy || fail "could not queue the clicks"
wait_for 240 box_shown || fail "no Copy message after 100 queued Calc clicks: $(field labelMsg)"
burst=$((SECONDS - start))
dismiss_box
expected=''
for _ in $(seq 100); do expected+=$block; done
wait_for 20 clipboard_is "$expected" ||
  fail "100 queued Calc clicks: $(grep -c '^p = ' "$work/clipboard") report blocks on the clipboard"
ok "100 queued Calc clicks: 100 report blocks through Copy, in ${burst} s"

# Message boxes inside the work area: a p of 32767 digits (a paste of more is cut to what the
# field keeps), and one of 400 lines.
head -c 40000 /dev/zero | tr '\0' '7' >"$work/p.txt"
probe put "$(winepath -w "$work/p.txt" 2>/dev/null)" || fail "could not fill the clipboard"
probe set textBox1 '' || fail "could not empty p"
click 258 78
xdotool key ctrl+v
sleep 0.5
kept=$(field textBox1 | tr -d '\n' | wc -c)
[ "$kept" = 32767 ] || fail "the p field keeps $kept characters"
click_calc
wait_for 20 box_shown || fail "no message for a p of 32767 digits"
probe boxfit >"$work/boxfit.txt" || fail "the box lies outside the work area: $(cat "$work/boxfit.txt")"
ok "a p of 32767 digits (the field keeps as many): $(cat "$work/boxfit.txt")"
dismiss_box
# box_fits_p WHAT: Calc with p the text of $work/p.txt; its message box inside the work area.
box_fits_p() {
  probe set-file textBox1 "$(winepath -w "$work/p.txt" 2>/dev/null)" || fail "could not set p"
  click_calc
  wait_for 20 box_shown || fail "no message for a p of $1"
  probe boxfit >"$work/boxfit.txt" ||
    fail "a p of $1: the box lies outside the work area: $(cat "$work/boxfit.txt")"
  ok "a p of $1: $(cat "$work/boxfit.txt")"
  dismiss_box
}
seq 400 | sed 's/^/9/' >"$work/p.txt"
box_fits_p "400 lines"
# Lines of words, which the box itself breaks at their spaces into more lines: 50 lines of
# 600 characters, as many as the field keeps.
words=$(printf '99 %.0s' $(seq 200))
for _ in $(seq 50); do echo "$words"; done >"$work/p.txt"
box_fits_p "50 lines of 200 words"

# The minimum size is the design's; a larger window gives the log its extra room.
frame=$(probe resize 100 100)
design_window=$(probe form | awk -F'\t' '$1 == "client" { print $2 }')
case "$frame" in
  *" client 707x504 log 75,251 567x204") ;;
  *) fail "the smallest window: $frame (design client area $design_window)" ;;
esac
wide=$(probe resize 1100 900)
[[ $wide =~ client\ ([0-9]+)x([0-9]+) ]] || fail "a larger window: $wide"
client_w=${BASH_REMATCH[1]}
client_h=${BASH_REMATCH[2]}
case "$wide" in
  *" log 75,251 $((567 + client_w - 707))x$((204 + client_h - 504))") ;;
  *) fail "a larger window: $wide" ;;
esac
ok "minimum size: $frame; larger: $wide"
# A log that shows its newest lines keeps them in view when it shrinks with the window; one
# scrolled back keeps its top line.
probe scroll-end
wide_top=$(probe top-line)
probe resize 100 100 >/dev/null
shrunk_top=$(probe top-line)
probe scroll-end
end_top=$(probe top-line)
if [ "$shrunk_top" -le "$wide_top" ] || [ "$shrunk_top" != "$end_top" ]; then
  fail "the log at its end, shrunk: top line $wide_top, then $shrunk_top; at its end $end_top"
fi
probe select 0 0
probe resize 1100 900 >/dev/null
probe resize 100 100 >/dev/null
[ "$(probe top-line)" = 0 ] || fail "the log at its start, resized: top line $(probe top-line)"
ok "the log at its end keeps its newest lines in view when it shrinks (top line $wide_top, then $shrunk_top); at its start it stays there"
xdotool key alt+F4
exits_zero "Alt+F4"

# Run 3: a click whose press reaches the window while a Calc processes pending events and
# whose release comes after that Calc has ended (and moved the focus to Exit) is one click.
# The program is stopped while the first click and the second press queue up.
open_form1
pid=$(xdotool getwindowpid "$window") || fail "no process id for Form1's window"
xdotool mousemove --window "$window" 465 102
kill -STOP "$pid"
xdotool click 1 mousedown 1
kill -CONT "$pid"
wait_for 20 status_is "計算を終了しました。" || fail "status after the first click"
sleep 1
xdotool mouseup 1
wait_for 10 status_is "計算を終了しました。" || fail "status after the split click"
reports=0
two_reports() {
  reports=$(probe log | grep -c '^p = ')
  [ "$reports" = 2 ]
}
wait_for 10 two_reports ||
  fail "a click, then a press during its Calc and the release after it: $reports reports"
ok "a press during a Calc and its release after that Calc make one click: 2 reports"
# 100 real clicks queued while the program is stopped: one report each.
kill -STOP "$pid"
xdotool click --repeat 100 --delay 0 1
kill -CONT "$pid"
many_reports() {
  reports=$(probe log | grep -c '^p = ')
  [ "$reports" = 102 ]
}
wait_for 240 many_reports || fail "100 queued mouse clicks on Calc: $((reports - 2)) reports"
ok "100 mouse clicks queued on Calc: 100 reports"
xdotool key alt+F4
exits_zero "Alt+F4"

# Run 4: a screen smaller than the design: the minimum size is the work area.
stop_wineserver
stop_xvfb
start_xvfb 640x480x24
start_wineserver
open_form1
small=$(probe resize 100 100)
case "$small" in
  "window 640x480 "*) ;;
  *) fail "the smallest window on a 640x480 screen: $small" ;;
esac
ok "on a 640x480 screen the smallest window is the work area: $small"
xdotool key alt+F4
exits_zero "Alt+F4"

echo "win32 paste and burst e2e: all checks passed"
