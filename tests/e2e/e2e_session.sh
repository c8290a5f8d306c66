#!/usr/bin/env bash
# A session with the real program under a private X server:
#   1. start it, Ctrl+N (new map), Ins (a sub-topic), "Alpha" typed into the
#      caption editor and Enter, Enter (a sibling), "Beta" and Enter, Ctrl+Z
#      twice (Beta's caption, then Beta itself), Ctrl+Y four times (both back; every
#      other press closes the document editor that Redo's twin opens),
#      Ctrl+S and a name typed into the save dialog;
#   2. the saved file is read back by the checker (the central topic with the
#      sub-topics "Alpha" and "Beta");
#   3. a second start given another map hands it to the running program, which
#      shows it in a tab (the window title names it);
#   4. File > Exit, then a start with the saved map opens it again (the title
#      names it), File > Exit; the file is still intact.
# Usage: e2e_session.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_enter_xvfb "$0" "$@"
e2e_private_session "$WORK" e2e
MAP="$T/session.vbrk"
OTHER="$T/handed.vbrk"

key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }

start() {
    "$BIN" "$@" >"$T/program.log" 2>&1 &
    PID=$!
    WID=$(main_window 60) || fail "no main window (see $T/program.log)"
    xdotool windowfocus --sync "$WID" 2>/dev/null
    sleep 1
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
typed() { xdotool type --delay 60 "$1"; sleep 0.6; key Return; }
typed Alpha
key Return
typed Beta
key ctrl+z
key ctrl+z
# Ctrl+Y redoes and opens the document editor (both are bound to it); in the
# editor, with nothing to redo there, Ctrl+Y hides it and the map has the keys again.
key ctrl+y
key ctrl+y
key ctrl+y
key ctrl+y
key ctrl+s
sleep 1.5
key ctrl+a
xdotool type --delay 20 "$MAP"
sleep 0.3
key Return
for _ in $(seq 1 40); do [ -f "$MAP" ] && break; sleep 0.3; done
[ -f "$MAP" ] || fail "Ctrl+S wrote no $MAP"
wait_title "$WID" "[session] - Brindlecove" 10 || fail "title after saving: $(xdotool getwindowname "$WID")"

# 2. What the file holds.
"$CHECK" "$MAP" || fail "checker cannot read $MAP"
TREE=$("$CHECK" "$MAP")
[[ "$TREE" == *"(Alpha,Beta)" ]] || fail "the saved map is not a central topic with Alpha and Beta: $TREE"

# 3. A second start hands its map over to this one.
cp "$MAP" "$OTHER"
timeout 60 "$BIN" "$OTHER" >"$T/second.log" 2>&1 || fail "the second start ended with an error"
wait_title "$WID" "[handed] - Brindlecove" 20 || fail "the handed-over map is not shown: $(xdotool getwindowname "$WID")"
command -v import >/dev/null && import -window root "$WORK/e2e_screen.png" 2>/dev/null

# 4. Exit, open the saved map from the command line, exit.
quit
start "$MAP"
wait_title "$WID" "[session] - Brindlecove" 20 || fail "the saved map did not open: $(xdotool getwindowname "$WID")"
quit
[ "$("$CHECK" "$MAP")" == "$TREE" ] || fail "the map changed after reopening"
echo "e2e: session passed"
rm -rf "$T"
exit 0
