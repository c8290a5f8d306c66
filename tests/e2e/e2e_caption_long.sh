#!/usr/bin/env bash
# A caption of pages edited on the canvas, under a window manager: Alpha's
# caption holds 1,800 lines after its first (97,898 characters, near the
# most a caption edited on the map holds). A click on Alpha, F2, Ctrl+End,
# " end" typed and Enter store the edit, which wraps the caption; its text
# is drawn in the part in view. Down selects Beta, below Alpha: the view
# scrolls to it, so that the end of Alpha's caption is in view, and drawn;
# a few steps of the mouse wheel up show its last lines, drawn too. Up
# selects Alpha again and Ctrl+S saves; the saved caption is the caption
# with " end" at its end. The map is opened again (Alpha shows
# selected, as saved) and Alpha is clicked again: the window answers and
# the caption is drawn. The screens are saved as e2e_caption_long_*.png in
# the work folder.
# Usage: e2e_caption_long.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3
LINES=1800

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start captlong -- "$0" "$@"
MAP="$T/pages.vbrk"

"$CHECK" --make-caption "$MAP" "$LINES" || fail "cannot write $MAP"

# Starts the program on $MAP, waits for its window and clicks Alpha, which
# shows in its plain cyan, selected or not.
open_and_select_alpha() {
    e2e_open_map "$MAP"
    wait_colour 00ffff 30 || fail "Alpha does not show on the screen"
    e2e_click_colour 00ffff "$WORK/e2e_caption_long_locate.png"
}

# Fails unless the caption's text is drawn in Alpha's part of the screen.
caption_drawn() {
    local ink
    ink=$("$CHECK" --ink 00ffff) || fail "$1: no text drawn on Alpha"
    [ "$ink" -gt 500 ] || fail "$1: only $ink dark pixels on Alpha, not a page of text"
}

open_and_select_alpha
key F2
key ctrl+End
type_text " end" 60
key Return
e2e_sync "" 120 || fail "the program did not store the edit"
"$CHECK" --shot "$WORK/e2e_caption_long_stored.png"
caption_drawn "after the edit"
key Down
"$CHECK" --shot "$WORK/e2e_caption_long_end.png"
caption_drawn "with its end in view"
for _ in 1 2 3; do
    xdotool click 4
done
e2e_sync "" 60 || fail "the program did not handle the mouse wheel"
"$CHECK" --shot "$WORK/e2e_caption_long_scrolled.png"
caption_drawn "scrolled up from its end"
# Alpha selected again, as it is saved.
key Up
save_and_wait "$MAP"

WANT="Root(Alpha"
for ((n = 1; n <= LINES; n++)); do
    WANT+="/Line $n: the quick brown fox jumps over the lazy dog"
done
WANT+=" end,Beta)"
GOT=$("$CHECK" --lines "$MAP" | head -n1)
[ "$GOT" == "$WANT" ] || fail "the saved map reads ${GOT:0:80}...${GOT: -80}, not ${WANT:0:80}...${WANT: -80}"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"

open_and_select_alpha
"$CHECK" --shot "$WORK/e2e_caption_long_reopened.png"
caption_drawn "after opening the map again"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: long caption passed"
