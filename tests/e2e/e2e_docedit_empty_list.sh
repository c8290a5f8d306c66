#!/usr/bin/env bash
# A bulleted list begun in an empty topic document, under a window manager: a
# map of Root, Alpha and Beta; a click on Alpha and Ctrl+Y open its empty
# document editor; a click on the formatting toolbar's bulleted-list button
# makes the empty paragraph a list item, and the automatic write-back takes
# it into Alpha (the title shows the map changed). "milk" typed into the
# item, Ctrl+Y hides the editor and Ctrl+S saves: Alpha's saved document is
# one bulleted paragraph "milk". The program goes on all the while and ends
# by File > Exit. The screen with the list is saved as
# e2e_docedit_empty_list.png in the work folder (a screen of 1,920 x 1,080).
# Usage: e2e_docedit_empty_list.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
# A screen wide enough for the editor's formatting toolbar to show whole.
e2e_start doclist --screen 1920x1080 -- "$0" "$@"
MAP="$T/listed.vbrk"

"$CHECK" --make "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"

click_colour 00ffff
key ctrl+y
# The bulleted-list button (format-list-bulleted) of the editor's toolbar.
at=$(BRC_E2E_SHOT="$WORK/e2e_doclist_button.png" "$CHECK" --locate-glyph F0279) \
    || fail "the bulleted-list button is not on the screen (see e2e_doclist_button.png)"
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
e2e_sync || fail "the program did not handle the click on the bulleted-list button"
# The write-back of the empty list item marks the map changed.
until=$((SECONDS + 30))
while e2e_running && [ $SECONDS -lt $until ] \
    && [[ "$(xdotool getwindowname "$WID" 2>/dev/null)" != *"[listed*] - Brindlecove"* ]]; do
    sleep 0.3
done
e2e_running || fail "the program ended at the write-back of the list item (see $T/program.log)"
wait_title "$WID" "[listed*] - Brindlecove" 1 \
    || fail "the list item was not written back: $(xdotool getwindowname "$WID") (see $T/program.log)"
type_text "milk" 60
"$CHECK" --shot "$WORK/e2e_docedit_empty_list.png"
key ctrl+y
save_and_wait "$MAP"
e2e_running || fail "the program ended (see $T/program.log)"
GOT=$("$CHECK" --doc-listed "$MAP" Alpha)
[ "$GOT" == "bullet|milk" ] || fail "Alpha's saved document reads
$GOT
not
bullet|milk"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: bulleted list in an empty document passed"
rm -rf "$T"
exit 0
