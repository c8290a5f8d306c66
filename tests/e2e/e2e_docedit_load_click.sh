#!/usr/bin/env bash
# A click and typing while a long stored document is still coming into the
# document editor, under a window manager: a map of Root, Alpha (a document
# of 19,000 paragraphs whose caret is kept in paragraph 18,980) and Beta
# opens; a click on Alpha and Ctrl+Y show Alpha's document; as soon as its
# second paragraph (marked yellow) shows, a click into it and "QZX" typed.
# The map saved with Ctrl+S holds "QZX" in paragraph 2 of Alpha's document
# and nowhere else. The screen right after the typing (the document may
# still be coming in, the keys waiting for it) is saved as
# e2e_docedit_load_click.png in the work folder.
# Usage: e2e_docedit_load_click.sh <program> <checker> <doc map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start docloadclick -- "$0" "$@"
MAP="$T/loadclick.vbrk"

"$DOCMAP" "$MAP" 19000 18980 || fail "cannot write $MAP"
e2e_open_map "$MAP"

click_colour 00ffff
key ctrl+y
wait_colour ffff00 60 || fail "the second paragraph of Alpha's document does not show"
at=$(BRC_E2E_SHOT="$WORK/e2e_docloadclick_locate.png" "$CHECK" --locate ffff00) || fail "the second paragraph is not on the screen"
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
type_text "QZX" 40
"$CHECK" --shot "$WORK/e2e_docedit_load_click.png"
key ctrl+y
save_and_wait "$MAP"
GOT=$("$CHECK" --doc "$MAP" Alpha | grep -n "QZX")
[ "$(echo "$GOT" | wc -l)" -eq 1 ] && [[ "$GOT" == 2:* ]] \
    || fail "\"QZX\" is not in paragraph 2 of Alpha's saved document alone: ${GOT:0:300}"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: click and typing during a document's load passed"
rm -rf "$T"
exit 0
