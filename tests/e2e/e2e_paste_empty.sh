#!/usr/bin/env bash
# Paste with nothing on the clipboard, under a window manager (openbox) on a
# private X server where no program has ever owned the clipboard or the
# selection (as right after logging in, or once the program that copied has
# quit). Qt 6.4's text widgets ended the program on such a paste. A map of
# Root, Alpha and Beta; in each text editor of the program in turn, Ctrl+V,
# Shift+Insert and the context menu's Paste (Menu key, then P):
#   1. the canvas's caption editor (a click on Alpha, F2), and a middle click
#      into it (the empty selection);
#   2. the Notes pop-up (Ctrl+T), whose own menu's Paste and Paste Special
#      paste at once;
#   3. the topic document editor (Ctrl+Y);
#   4. the outline's caption editor (Ctrl+Shift+O, F2);
#   5. the inbox's note editor (a click on its first card, F2);
#   6. the inbox's quick-capture window (Ctrl+Alt+Shift+I).
# After each the program must still run with no crash report on the screen.
# Then Ctrl+S: the map file reads "Root(Alpha,Beta)" with the line, no notes
# and no document; the window's title shows the map unmodified, and File >
# Exit ends the program without a question. The screen of the first paste
# is kept as e2e_paste_empty.png in the work folder.
# Usage: e2e_paste_empty.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start pasteempty -- "$0" "$@"
MAP="$T/paste.vbrk"

# After $1 (what was done): the program has handled it (a crash takes its
# window with it, which ends the wait too) and still runs.
still_running() {
    e2e_sync "$WID" 60 && e2e_running || {
        e2e_fb_shot "$WORK/e2e_paste_empty_crash.png"
        grep -m3 -E "SUMMARY|ERROR: AddressSanitizer|signal" "$T/program.log" >&2
        fail "the program ended, crashed or stopped answering after $1 (see $T/program.log)"
    }
}
# Ctrl+V, Shift+Insert and the context menu's Paste in the editor with the
# keys ($1). Qt's own context menu shows Paste disabled when there is nothing
# to paste: P then leaves it open, and Esc closes it ($2 "disabled"); a menu
# of the program's own pastes at once and closes ($2 "enabled").
paste_every_way() {
    key ctrl+v
    key shift+Insert
    key Menu
    key p
    [ "$2" = disabled ] && key Escape
    still_running "Ctrl+V, Shift+Insert and the context menu's Paste in $1"
}

# Nothing owns the clipboard or the selection on this new X server.
"$CHECK" --make "$MAP" || fail "cannot write $MAP"
BEFORE=$("$CHECK" "$MAP") || fail "cannot read $MAP"
e2e_open_map "$MAP"
at=$(BRC_E2E_SHOT="$WORK/e2e_paste_empty_locate.png" "$CHECK" --locate 00ffff) || fail "Alpha is not on the screen"

# 1. The canvas's caption editor.
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
e2e_sync "$WID" 60 || fail "the program did not handle the click within 60 s"
key F2
key ctrl+v
e2e_fb_shot "$WORK/e2e_paste_empty.png"
paste_every_way "the caption editor" disabled
xdotool click 2
still_running "a middle click into the caption editor"
key Escape

# 2. The Notes pop-up of Alpha, and its own menu's Paste and Paste Special.
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
e2e_sync "$WID" 60 || fail "the program did not handle the click within 60 s"
key ctrl+t
wait_shown '^Notes' 10 >/dev/null || fail "Ctrl+T showed no Notes pop-up"
paste_every_way "the Notes pop-up" enabled
key Menu
key s
still_running "Paste Special in the Notes pop-up"
key Escape
wait_gone '^Notes' 10 || fail "Esc did not close the Notes pop-up"

# 3. The topic document editor of Alpha; Ctrl+Y (nothing to redo) hides it.
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
e2e_sync "$WID" 60 || fail "the program did not handle the click within 60 s"
key ctrl+y
paste_every_way "the document editor" disabled
key ctrl+y

# 4. The outline's caption editor.
key ctrl+shift+o
key F2
paste_every_way "the outline's caption editor" disabled
key Escape
key ctrl+shift+m

# 5. The inbox's note editor: its first card (the inbox shows at a first
# start, at the left of the window).
xdotool mousemove --window "$WID" 120 175 click 1
e2e_sync "$WID" 60 || fail "the program did not handle the click within 60 s"
key F2
paste_every_way "the inbox's note editor" disabled
key Escape

# 6. The inbox's quick-capture window.
key ctrl+alt+shift+i
wait_shown '^Send A Note To Inbox' 10 >/dev/null || fail "Ctrl+Alt+Shift+I showed no quick-capture window"
paste_every_way "the quick-capture window" disabled
key Escape
wait_gone '^Send A Note To Inbox' 10 || fail "Esc did not close the quick-capture window"

# The map as it was: unmodified, and its file reads the same.
xdotool windowfocus --sync "$WID" 2>/dev/null
still_running "all pastes"
[ "$(xdotool getwindowname "$WID")" == "[paste] - Brindlecove" ] \
    || fail "the map shows as changed: $(xdotool getwindowname "$WID")"
# The map is unmodified: Ctrl+S may write nothing; a save replaces the file
# whole, so the file reads either way as the map is.
key ctrl+s
AFTER=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[ "$AFTER" == "$BEFORE" ] || fail "the saved map reads \"$AFTER\", not \"$BEFORE\""
PARTS=$("$CHECK" --parts "$MAP")
[ "$(grep -c '| notes:  |' <<<"$PARTS")" -eq 3 ] || fail "a topic has notes now: $PARTS"
"$CHECK" --doc "$MAP" Alpha >/dev/null 2>&1 && [ -n "$("$CHECK" --doc "$MAP" Alpha)" ] \
    && fail "Alpha has a document now: $("$CHECK" --doc "$MAP" Alpha)"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: paste with nothing on the clipboard passed"
