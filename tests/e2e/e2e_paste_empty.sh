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
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_private_session "$WORK" pasteempty
MAP="$T/paste.vbrk"
openbox --sm-disable >"$T/openbox.log" 2>&1 &
WM=$!
trap 'kill "$WM" 2>/dev/null' EXIT
sleep 1

key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }

# The program runs (a process that ended stays a zombie until waited for)
# and shows no crash report (the report's window is titled with the
# program's name and version).
running() {
    local state
    state=$(ps -o stat= -p "$PID" 2>/dev/null)
    [ -n "$state" ] && [[ "$state" != Z* ]] || return 1
    ! xdotool search --onlyvisible --name '^brindlecove [0-9]' >/dev/null 2>&1
}
# After $1 (what was done): the program still runs, seen twice over a few
# seconds (a crash takes a moment to end it or to show its report).
still_running() {
    local _
    for _ in 1 2 3 4 5 6; do
        running || {
            e2e_fb_shot "$WORK/e2e_paste_empty_crash.png"
            grep -m3 -E "SUMMARY|ERROR: AddressSanitizer|signal" "$T/program.log" >&2
            fail "the program ended or crashed after $1 (see $T/program.log)"
        }
        sleep 0.5
    done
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
wait_window() { # name pattern, seconds
    local until=$((SECONDS + $2))
    while [ $SECONDS -lt $until ]; do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.3
    done
    return 1
}
wait_no_window() { # name pattern, seconds
    local until=$((SECONDS + $2))
    while [ $SECONDS -lt $until ]; do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.3
    done
    return 1
}

# Nothing owns the clipboard or the selection on this new X server.
"$CHECK" --make "$MAP" || fail "cannot write $MAP"
BEFORE=$("$CHECK" "$MAP") || fail "cannot read $MAP"
"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[paste] - Brindlecove" 30 || fail "the map did not open: $(xdotool getwindowname "$WID")"
sleep 1
at=$(BRC_E2E_SHOT="$WORK/e2e_paste_empty_locate.png" "$CHECK" --locate 00ffff) || fail "Alpha is not on the screen"

# 1. The canvas's caption editor.
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
sleep 0.6
key F2
key ctrl+v
e2e_fb_shot "$WORK/e2e_paste_empty.png"
paste_every_way "the caption editor" disabled
xdotool click 2
sleep 0.6
still_running "a middle click into the caption editor"
key Escape

# 2. The Notes pop-up of Alpha, and its own menu's Paste and Paste Special.
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
sleep 0.6
key ctrl+t
wait_window '^Notes' 10 || fail "Ctrl+T showed no Notes pop-up"
paste_every_way "the Notes pop-up" enabled
key Menu
key s
still_running "Paste Special in the Notes pop-up"
key Escape
wait_no_window '^Notes' 10 || fail "Esc did not close the Notes pop-up"

# 3. The topic document editor of Alpha; Ctrl+Y (nothing to redo) hides it.
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
sleep 0.6
key ctrl+y
sleep 1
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
sleep 0.6
key F2
paste_every_way "the inbox's note editor" disabled
key Escape

# 6. The inbox's quick-capture window.
key ctrl+alt+shift+i
wait_window '^Send A Note To Inbox' 10 || fail "Ctrl+Alt+Shift+I showed no quick-capture window"
paste_every_way "the quick-capture window" disabled
key Escape
wait_no_window '^Send A Note To Inbox' 10 || fail "Esc did not close the quick-capture window"

# The map as it was: unmodified, and its file reads the same.
xdotool windowfocus --sync "$WID" 2>/dev/null
still_running "all pastes"
[ "$(xdotool getwindowname "$WID")" == "[paste] - Brindlecove" ] \
    || fail "the map shows as changed: $(xdotool getwindowname "$WID")"
key ctrl+s
sleep 1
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
