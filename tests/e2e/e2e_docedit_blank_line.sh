#!/usr/bin/env bash
# A blank line typed in the topic document editor, under a window manager: a
# map of Root, Alpha and Beta; a click on Alpha and Ctrl+Y open its document
# editor; Ctrl+E centres the paragraph, "alpha beta" is typed, Enter twice
# leaves a blank line and "one two" is typed; Ctrl+Y hides the editor,
# Ctrl+S saves. Alpha's saved document holds three centred paragraphs: the
# blank line stays, and the words after it keep the alignment. The screen
# with the editor is saved as e2e_docedit_blank_line.png in the work folder.
# Usage: e2e_docedit_blank_line.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start docblank -- "$0" "$@"
MAP="$T/blank.vbrk"

"$CHECK" --make "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"

click_colour 00ffff
key ctrl+y
key ctrl+e
type_text "alpha beta" 60
key Return
key Return
type_text "one two" 60
e2e_sync || fail "the program did not handle the typing"
"$CHECK" --shot "$WORK/e2e_docedit_blank_line.png"
key ctrl+y
save_and_wait "$MAP"
GOT=$("$CHECK" --doc-aligned "$MAP" Alpha)
WANT=$'c|alpha beta\nc|\nc|one two'
[ "$GOT" == "$WANT" ] || fail "Alpha's saved document reads
$GOT
not
$WANT"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: document editor blank line passed"
