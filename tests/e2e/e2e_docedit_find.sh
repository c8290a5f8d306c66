#!/usr/bin/env bash
# Find in the topic document editor, under a window manager: a map of Root,
# Alpha and Beta; a click on Alpha and Ctrl+Y open its document editor,
# "one two one two" is typed; Ctrl+F opens the Find dialog, "two" typed and
# Enter twice find the first and then the second "two" while the dialog stays
# open; Esc closes it and "X" typed replaces the selected match; Ctrl+Y
# hides the editor, Ctrl+S saves.
# The saved document of Alpha reads "one X one two". The screen with the
# dialog is saved as e2e_docedit_find.png in the work folder.
# Usage: e2e_docedit_find.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_enter_xvfb "$0" "$@"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_private_session "$WORK" docfind
MAP="$T/finding.vbrk"
openbox --sm-disable >"$T/openbox.log" 2>&1 &
WM=$!
trap 'kill "$WM" 2>/dev/null' EXIT
sleep 1

key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }
find_window() { xdotool search --onlyvisible --name '^Find$' 2>/dev/null | head -n1; }

"$CHECK" --make "$MAP" || fail "cannot write $MAP"
"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[finding] - Brindlecove" 20 || fail "the map did not open: $(xdotool getwindowname "$WID")"
sleep 1

at=$(BRC_E2E_SHOT="$WORK/e2e_docfind_locate.png" "$CHECK" --locate 00ffff) || fail "Alpha is not on the screen"
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
sleep 0.6
key ctrl+y
xdotool type --delay 60 "one two one two"
sleep 0.4
key ctrl+Home
key ctrl+f
for _ in $(seq 1 20); do [ -n "$(find_window)" ] && break; sleep 0.3; done
DLG=$(find_window)
[ -n "$DLG" ] || fail "Ctrl+F in the document editor opened no Find dialog"
xdotool type --delay 60 "two"
sleep 0.4
key Return
[ -n "$(find_window)" ] || fail "Enter in the Find box closed the dialog"
key Return
[ -n "$(find_window)" ] || fail "a second Enter closed the dialog"
"$CHECK" --shot "$WORK/e2e_docedit_find.png"
# Close pressed from the keyboard (Tab to it, Space); opened again, Enter
# still finds, from the start again past the last match.
key Tab Tab Tab Tab
key space
[ -z "$(find_window)" ] || fail "Close did not close the Find dialog"
key ctrl+f
for _ in $(seq 1 20); do [ -n "$(find_window)" ] && break; sleep 0.3; done
[ -n "$(find_window)" ] || fail "Ctrl+F did not open the Find dialog again"
key Return
[ -n "$(find_window)" ] || fail "Enter closed the dialog opened again"
key Escape
[ -z "$(find_window)" ] || fail "Esc did not close the Find dialog"
xdotool type --delay 60 "X"
sleep 0.4
# Ctrl+Y with nothing to redo hides the editor and gives the map the keys;
# Ctrl+S saves the map with the document written into Alpha.
key ctrl+y
key ctrl+s
for _ in $(seq 1 30); do
    [ "$("$CHECK" --doc "$MAP" Alpha 2>/dev/null)" == "one X one two" ] && break
    sleep 0.5
done
TEXT=$("$CHECK" --doc "$MAP" Alpha)
[ "$TEXT" == "one X one two" ] || fail "Alpha's saved document reads \"$TEXT\", not \"one X one two\""
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: document editor find passed"
