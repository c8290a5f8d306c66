#!/usr/bin/env bash
# The single-instance channel of the real program under a private X server,
# with the file descriptors of an ordinary desktop session (1024):
#   1. second starts hand over a file that is no map and a map that opens only
#      in part: each time the running program says so in a message box, OK is
#      pressed, and the program goes on running (the map that opened shows,
#      marked as changed);
#   2. another program of the user hands over 5,000 files that cannot be
#      opened, then keeps 2,000 connections open without sending anything
#      (while it hands over ten more): every hand-over is answered, the
#      messages come one box at a time, and afterwards a real second start
#      still hands its map over;
#   3. File > Exit asks to save the map that opened in part; Yes saves it and
#      the program ends normally.
# Usage: e2e_handover.sh <program> <flood client> <maps folder> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
FLOOD=$2
MAPS=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start handover --no-wm -- "$0" "$@"

alive() { kill -0 "$PID" 2>/dev/null || fail "the program died: $1 (see $T/program.log)"; }

# Presses OK on the message box that is up, a picture of the screen taken
# into $2 first when given; false when no box came within $1 seconds.
press_ok() {
    local box
    box=$(other_window "$1") || return 1
    xdotool windowactivate --sync "$box" 2>/dev/null
    e2e_sync "$box" || fail "the program does not answer with its box shown"
    [ -n "${2:-}" ] && shot "$2"
    xdotool key --clearmodifiers Return
    e2e_sync || fail "the program did not handle Return in its box"
    return 0
}

ulimit -Sn 1024
"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
SOCK=$(ls "$XDG_RUNTIME_DIR"/brindlecove-* 2>/dev/null | head -n1)
[ -S "$SOCK" ] || fail "the program does not listen in $XDG_RUNTIME_DIR"

# 1. A file that is no map, then a map whose notes cannot be read.
echo "not a map" >"$T/bad.vbrk"
timeout 60 "$BIN" "$T/bad.vbrk" >"$T/second.log" 2>&1 || fail "the second start ended with an error"
press_ok 20 "$WORK/e2e_handover_nomap.png" || fail "no message about $T/bad.vbrk"
alive "after OK on the message about a handed-over file that is no map"
cp "$MAPS/damaged_notes_crc.vbrk" "$T/partly.vbrk"
timeout 60 "$BIN" "$T/partly.vbrk" >>"$T/second.log" 2>&1 || fail "the second start ended with an error"
press_ok 20 "$WORK/e2e_handover_partly.png" || fail "no message about the map that opened in part"
alive "after OK on the message about a map that opened in part"
wait_title "$WID" "[partly*] - Brindlecove" 20 || fail "the map that opened in part is not shown as changed: $(xdotool getwindowname "$WID")"

# 2. 2,000 silent connections and 5,000 failing hand-overs.
FILES=()
for i in $(seq -w 1 40); do echo "damaged $i" >"$T/damaged$i.vbrk"; FILES+=("$T/damaged$i.vbrk"); done
timeout 600 "$FLOOD" "$SOCK" 2000 5000 "${FILES[@]}" >"$T/flood.log" 2>&1
RC=$?
cat "$T/flood.log"
[ $RC -eq 0 ] || fail "not every hand-over was answered: $(cat "$T/flood.log")"
alive "after the flood"
BOXES=0
while press_ok 5 "$WORK/e2e_handover_flood$BOXES.png"; do
    BOXES=$((BOXES + 1))
    [ $BOXES -le 10 ] || fail "more than 10 message boxes for the failed hand-overs"
done
echo "message boxes after the flood: $BOXES"
alive "after the messages of the flood"
FDS=$(ls /proc/"$PID"/fd | wc -l)
[ "$FDS" -lt 200 ] || fail "the program holds $FDS file descriptors after the flood"
[ -S "$SOCK" ] || fail "the program no longer listens"
cp "$MAPS/map_rich.vbrk" "$T/handed.vbrk"
timeout 60 "$BIN" "$T/handed.vbrk" >>"$T/second.log" 2>&1 || fail "the last second start ended with an error"
wait_title "$WID" "[handed] - Brindlecove" 30 || fail "the handed-over map is not shown: $(xdotool getwindowname "$WID")"
shot "$WORK/e2e_handover_after.png"

# 3. Exit.
xdotool windowactivate --sync "$WID" 2>/dev/null
key alt+f
key x
press_ok 20 "$WORK/e2e_handover_exit.png" || fail "File > Exit did not ask to save the map that opened in part"
until=$((SECONDS + 30))
while kill -0 "$PID" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
kill -0 "$PID" 2>/dev/null && fail "the program did not end after File > Exit"
wait "$PID"
RC=$?
[ $RC -eq 0 ] || fail "the program ended with $RC"
echo "e2e: hand-over passed"
rm -rf "$T"
exit 0
