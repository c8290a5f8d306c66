#!/usr/bin/env bash
# A long selection typed over and taken back in the document editor, under a
# window manager: a map of Root, Alpha (a document of 3,000 paragraphs, about
# 130 KB) and Beta opens; a click on Alpha and Ctrl+Y show Alpha's document;
# once its second paragraph (marked yellow) shows, a click into it, Ctrl+A
# and "ñ" typed over the whole document; a click on Alpha and Ctrl+S. The
# saved Alpha reads "ñ" alone. Then a click back into the document, one
# Ctrl+Z, a click on Alpha and Ctrl+S: the saved Alpha holds its 3,000
# paragraphs again, first and last as they were, and no "ñ"; the keys stay
# with the main window throughout. The screen after the undo is saved as
# e2e_docedit_long_undo.png in the work folder.
# Usage: e2e_docedit_long_undo.sh <program> <checker> <doc map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start longundo --need setxkbmap -- "$0" "$@"
MAP="$T/longundo.vbrk"

"$DOCMAP" "$MAP" 3000 2 || fail "cannot write $MAP"
e2e_open_map "$MAP"

click_colour 00ffff
key ctrl+y
wait_colour ffff00 60 || fail "the second paragraph of Alpha's document does not show"
at=$(BRC_E2E_SHOT="$WORK/e2e_longundo_locate.png" "$CHECK" --locate ffff00) || fail "the second paragraph is not on the screen"
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
e2e_sync || fail "the program did not handle the click into the document"
in_doc=$at

# The window's shortcuts do not reach its menus from the document editor:
# the map is saved from the map, after a click on Alpha gave it the keys.
save_from_map() {
    local alpha
    alpha=$(BRC_E2E_SHOT="$WORK/e2e_longundo_locate.png" "$CHECK" --locate 00ffff) || fail "Alpha is not on the screen"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $alpha click 1
    e2e_sync || fail "the program did not handle the click on Alpha"
    save_and_wait "$MAP"
}

key ctrl+a
# ñ of a Spanish layout, as a person there types it.
setxkbmap es || fail "no Spanish keyboard layout"
key ntilde
setxkbmap us
[ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] || fail "the main window lost the keys after the typing"
save_from_map
TEXT=$("$CHECK" --doc "$MAP" Alpha) || fail "Alpha has no document"
[ "$TEXT" = "ñ" ] || fail "Alpha's saved document reads \"${TEXT:0:200}\", not \"ñ\""

# shellcheck disable=SC2086
xdotool mousemove --sync $in_doc click 1
e2e_sync || fail "the program did not handle the click back into the document"
key ctrl+z
"$CHECK" --shot "$WORK/e2e_docedit_long_undo.png"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] || fail "the main window lost the keys after Ctrl+Z"
save_from_map
TEXT=$("$CHECK" --doc "$MAP" Alpha) || fail "Alpha has no document after the undo"
LINES=$(printf '%s\n' "$TEXT" | wc -l)
[ "$LINES" -eq 3000 ] || fail "Alpha's saved document holds $LINES paragraphs after Ctrl+Z, not 3000"
FIRST=$(printf '%s\n' "$TEXT" | head -n1)
LAST=$(printf '%s\n' "$TEXT" | tail -n1)
[[ "$FIRST" == "Paragraph 1 of the long document"* ]] || fail "the first paragraph reads \"$FIRST\""
[[ "$LAST" == "Paragraph 3000 of the long document"* ]] || fail "the last paragraph reads \"$LAST\""
[[ "$TEXT" == *ñ* ]] && fail "\"ñ\" is still in Alpha's document after Ctrl+Z"

# A click on Beta gives the keys to the map (Alt+F in the editor opens the
# editor's own File menu); nothing changed since the save, so File > Exit
# asks nothing.
click_colour ff00ff
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: a long selection typed over and taken back passed"
rm -rf "$T"
exit 0
