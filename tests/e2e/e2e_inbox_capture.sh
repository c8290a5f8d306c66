#!/usr/bin/env bash
# Quick capture through the real global hot key, under a private X server:
#   1. start the program (a first start: the inbox shows its demo notes);
#   2. press Ctrl+Alt+Shift+I as the X server's test extension sends it
#      (xdotool), which the program has grabbed: the window "Send A Note To
#      Inbox" opens;
#   3. type a note and press Ctrl+Enter: the window closes and the note is in
#      Inbox.db (read with the sqlite3 program), newest first, next to the
#      five demo notes;
#   4. the screen is saved as inbox_capture_screen.png in the work folder
#      (the note on top of the inbox sidebar), then File > Exit.
# Usage: e2e_inbox_capture.sh <program> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start inbox_capture --no-wm --need sqlite3 -- "$0" "$@"
NOTE="Call the dentist about Tuesday"

"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
# Without a window manager the window keeps its default place: bring it into view.
xdotool windowmove --sync "$WID" 0 0 2>/dev/null
xdotool windowsize --sync "$WID" 1200 860 2>/dev/null
xdotool windowfocus --sync "$WID" 2>/dev/null
# The first load of the inbox writes its five demo notes.
wait_inbox_demo_notes

xdotool key ctrl+alt+shift+i
CAP=$(wait_shown 'Send A Note To Inbox' 30) || fail "the hot key opened no capture window (see $T/program.log)"
xdotool windowfocus --sync "$CAP" 2>/dev/null
e2e_sync "$CAP" || fail "the capture window does not answer"
xdotool type --delay 40 "$NOTE"
e2e_sync "$CAP" || fail "the capture window did not handle the note typed"
xdotool key ctrl+Return
wait_gone 'Send A Note To Inbox' 60 || fail "the capture window stayed open"
[ "$(inbox_newest)" == "$NOTE" ] || fail "the newest note in Inbox.db is not the captured one: $(inbox_newest)"
[ "$(inbox_count)" -eq 6 ] || fail "Inbox.db does not hold six notes ($(inbox_count))"

e2e_sync || fail "the program does not answer after the capture"
shot "$WORK/inbox_capture_screen.png"

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc (see $T/program.log)"
echo "e2e inbox: quick capture passed"
rm -rf "$T"
exit 0
