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
e2e_start docfind -- "$0" "$@"
MAP="$T/finding.vbrk"

find_window() { xdotool search --onlyvisible --name '^Find$' 2>/dev/null | head -n1; }

"$CHECK" --make "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"

click_colour 00ffff
key ctrl+y
type_text "one two one two" 60
key ctrl+Home
key ctrl+f
wait_shown '^Find$' 30 >/dev/null || fail "Ctrl+F in the document editor opened no Find dialog"
type_text "two" 60
key Return
[ -n "$(find_window)" ] || fail "Enter in the Find box closed the dialog"
key Return
[ -n "$(find_window)" ] || fail "a second Enter closed the dialog"
"$CHECK" --shot "$WORK/e2e_docedit_find.png"
# Close pressed from the keyboard (Tab to it, Space); opened again, Enter
# still finds, from the start again past the last match.
key Tab Tab Tab Tab
key space
wait_gone '^Find$' 30 || fail "Close did not close the Find dialog"
key ctrl+f
wait_shown '^Find$' 30 >/dev/null || fail "Ctrl+F did not open the Find dialog again"
key Return
[ -n "$(find_window)" ] || fail "Enter closed the dialog opened again"
key Escape
wait_gone '^Find$' 30 || fail "Esc did not close the Find dialog"
type_text "X" 60
# Ctrl+Y with nothing to redo hides the editor and gives the map the keys;
# Ctrl+S saves the map with the document written into Alpha.
key ctrl+y
save_and_wait "$MAP"
TEXT=$("$CHECK" --doc "$MAP" Alpha)
[ "$TEXT" == "one X one two" ] || fail "Alpha's saved document reads \"$TEXT\", not \"one X one two\""
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: document editor find passed"
