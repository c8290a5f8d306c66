#!/usr/bin/env bash
# A session with the real program under a private X server:
#   1. start it, Ctrl+N (new map), Ins (a sub-topic), "Alpha" typed into the
#      caption editor and Enter, Enter (a sibling), "Beta" and Enter, Ctrl+Z
#      twice (Beta's caption, then Beta itself), Ctrl+Y four times: on the
#      map it redoes and opens the document editor (Redo and Document share
#      the key), in the editor with nothing to redo there it hides it again,
#      so that both steps are back; Ctrl+S and a name typed into the save
#      dialog;
#   2. the saved file is read back by the checker (the central topic with the
#      sub-topics "Alpha" and "Beta");
#   3. a second start given another map hands it to the running program, which
#      shows it in a tab (the window title names it);
#   4. File > Exit, then a start with the saved map opens it again (the title
#      names it), File > Exit; the file is still intact;
#   5. a start with a map of "Root", "Alpha" (cyan) and "Beta" joined by a
#      magenta relationship line: a click on the line and F2 open its caption
#      box ("because" typed, Return); a click on Alpha and Space insert a
#      sibling ("Gamma"), Space again ("Delta"); a right click on empty canvas
#      opens its menu, Esc closes it, Ctrl+End selects Delta and Delete deletes
#      it; Ctrl+S, File > Exit; the saved map holds Root(Alpha,Gamma,Beta) and
#      the caption.
# The session runs under the openbox window manager when it is installed.
# Usage: e2e_session.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e --maybe-wm -- "$0" "$@"
MAP="$T/session.vbrk"
REL="$T/relation.vbrk"
OTHER="$T/handed.vbrk"

start() {
    "$BIN" "$@" >"$T/program.log" 2>&1 &
    PID=$!
    WID=$(main_window 60) || fail "no main window (see $T/program.log)"
    xdotool windowfocus --sync "$WID" 2>/dev/null
    e2e_sync || fail "the program does not answer"
}

quit() { # File > Exit, then wait for the program to end
    key alt+f
    key x
    local until=$((SECONDS + 30))
    while kill -0 "$PID" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
    kill -0 "$PID" 2>/dev/null && fail "the program did not end after File > Exit"
    wait "$PID"
    local rc=$?
    [ $rc -eq 0 ] || fail "the program ended with $rc"
    PID=
}

# 1. A session.
start
key ctrl+n
wait_title "$WID" "] - Brindlecove" 10 || fail "Ctrl+N opened no map tab: $(xdotool getwindowname "$WID")"
key Insert
typed() { type_text "$1" 60; key Return; }
typed Alpha
key Return
typed Beta
key ctrl+z
key ctrl+z
# Ctrl+Y on the map redoes and opens the document editor; in the editor,
# with nothing to redo there, it hides the editor and the map has the keys
# again.
key ctrl+y
key ctrl+y
key ctrl+y
key ctrl+y
key ctrl+s
wait_shown '^Save As' 30 >/dev/null || fail "Ctrl+S on a new map opened no save dialog"
key ctrl+a
type_text "$MAP" 20
key Return
wait_saved "$MAP" none 60 || fail "Ctrl+S wrote no $MAP"
wait_title "$WID" "[session] - Brindlecove" 10 || fail "title after saving: $(xdotool getwindowname "$WID")"

# 2. What the file holds.
"$CHECK" "$MAP" || fail "checker cannot read $MAP"
TREE=$("$CHECK" "$MAP")
[[ "$TREE" == *"(Alpha,Beta)" ]] || fail "the saved map is not a central topic with Alpha and Beta: $TREE"

# 3. A second start hands its map over to this one.
cp "$MAP" "$OTHER"
timeout 60 "$BIN" "$OTHER" >"$T/second.log" 2>&1 || fail "the second start ended with an error"
wait_title "$WID" "[handed] - Brindlecove" 20 || fail "the handed-over map is not shown: $(xdotool getwindowname "$WID")"
"$CHECK" --shot "$WORK/e2e_screen.png"

# 4. Exit, open the saved map from the command line, exit.
quit
start "$MAP"
wait_title "$WID" "[session] - Brindlecove" 20 || fail "the saved map did not open: $(xdotool getwindowname "$WID")"
quit
[ "$("$CHECK" "$MAP")" == "$TREE" ] || fail "the map changed after reopening"

# 5. A relationship caption, Space, a context menu and Delete.
"$CHECK" --make "$REL" || fail "cannot write $REL"
start "$REL"
wait_title "$WID" "[relation] - Brindlecove" 20 || fail "the relation map did not open: $(xdotool getwindowname "$WID")"
click_colour ff00ff
key F2
type_text "because" 60
key Return
click_colour 00ffff
key space
typed Gamma
key space
typed Delta
eval "$(xdotool getwindowgeometry --shell "$WID")"
# Empty canvas below the map, right of the inbox docked on the left.
xdotool mousemove --sync $((X + 340)) $((Y + 760)) click 3
e2e_sync || fail "the program did not handle the right click"
"$CHECK" --shot "$WORK/e2e_canvas_menu.png"
key Escape
key ctrl+End
key Delete
"$CHECK" --shot "$WORK/e2e_after_delete.png"
save_and_wait "$REL"
quit
TREE=$("$CHECK" "$REL") || fail "checker cannot read $REL"
[[ "$TREE" == "Root(Alpha,Gamma,Beta)"* ]] || fail "Space, the context menu and Delete left: $TREE"
[[ "$TREE" == *"Alpha->Beta: because"* ]] || fail "the relationship caption is not saved: $TREE"

[ -n "$WM" ] && kill "$WM" 2>/dev/null
echo "e2e: session passed"
rm -rf "$T"
exit 0
