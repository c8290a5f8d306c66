#!/usr/bin/env bash
# A Markdown file of 19 bytes ("|", "---|", "<r><td </li>": a table whose
# second cell holds a table of raw HTML) put into the topic document editor
# by Insert > File, under a window manager (openbox). It ended the program
# within a second (the clean-up of Qt's Markdown tables used a table its own
# join had taken apart). A map of Root, Alpha and Beta; a click on Alpha and
# Ctrl+Y open its document editor, "Start" is typed; Insert > File (Alt+I,
# F) with the file's path typed into the dialog; "End" is typed after what
# went in; Ctrl+Y hides the editor, Ctrl+S saves.
# The program goes on, and Alpha's saved document reads "Start", the tables'
# empty paragraphs, then "End". The screen with the tables is kept as
# e2e_docedit_markdown.png in the work folder.
# Usage: e2e_docedit_markdown.sh <program> <checker> <markdown file> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
MD=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start docmarkdown -- "$0" "$@"
MAP="$T/cells.vbrk"


[ "$(wc -c <"$MD")" -eq 19 ] || fail "$MD is not the 19-byte file"
FILE="$T/cells.md"
cp "$MD" "$FILE" || fail "cannot copy $MD"
"$CHECK" --make "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"

click_colour 00ffff
key ctrl+y
type_text "Start" 60
key alt+i
key f
DLG=$(wait_shown '^File\.\.\.' 20) || fail "Insert > File opened no file dialog"
xdotool type --delay 20 "$FILE"
e2e_sync "$DLG" 60 || fail "the file dialog did not take the name within 60 s"
key Return
wait_gone '^File\.\.\.' 20 || fail "the file dialog stayed open"
# The program went on: it answers (a crash takes its window with it) and shows no crash report.
e2e_sync "$WID" 60 || fail "the program did not answer after the Markdown file went in"
e2e_running || {
    grep -m3 -E "SUMMARY|ERROR: AddressSanitizer" "$T/program.log" >&2
    fail "the program ended or crashed after the Markdown file went in (see $T/program.log)"
}
type_text "End" 60
e2e_fb_shot "$WORK/e2e_docedit_markdown.png"
key ctrl+y
save_and_wait "$MAP"
want=$'Start\n\n\n\n\nEnd'
TEXT=$("$CHECK" --doc "$MAP" Alpha)
[ "$TEXT" == "$want" ] || fail "Alpha's saved document reads \"$TEXT\", not the file between Start and End"
e2e_running || fail "the program ended (see $T/program.log)"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: the 19-byte Markdown file by Insert > File passed"
