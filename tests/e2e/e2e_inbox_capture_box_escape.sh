#!/usr/bin/env bash
# The Esc that answers a message over "Send A Note To Inbox" leaves the note,
# under a private X server with openbox, while another program holds the
# clipboard and never answers:
#   1. start the program (a first start: the inbox shows its demo notes),
#      Ctrl+Alt+Shift+I opens the capture window, "keep this note" typed;
#   2. Shift+Insert says in a message box that the clipboard did not answer;
#   3. Esc is pressed and released while the program is held still, so that
#      both come in together: the press closes the message, and its release
#      then reaches the capture window, which stays open with its text;
#   4. Ctrl+Enter stores the note in Inbox.db (read with sqlite3).
# Usage: e2e_inbox_capture_box_escape.sh <program> <checker> <clipboard helper> <work folder>.
# Exit 77: skipped.
set -uo pipefail

BIN=$1
# shellcheck disable=SC2034 # e2e_x finds its helper beside the checker
CHECK=$2
# shellcheck disable=SC2034 # e2e_hold_clipboard starts it
CLIP=$3
WORK=$4
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start inbox_escape --need sqlite3 -- "$0" "$@"
NOTE="keep this note"
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
wait_inbox_demo_notes
e2e_hold_clipboard silent
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands"

# 1. The capture window with a note typed.
xdotool windowactivate --sync "$WID" 2>/dev/null
keys_in "$WID" "the main window"
xdotool key ctrl+alt+shift+i
CAP=$(wait_shown '^Send A Note To Inbox$' 30) || fail "the hot key opened no capture window (see $T/program.log)"
keys_in "$CAP" "the capture window"
e2e_sync "$CAP" || fail "the capture window does not answer"
xdotool type --delay 40 "$NOTE"
e2e_sync "$CAP" || fail "the capture window did not handle the note typed"

# 2. The message over it.
xdotool key --clearmodifiers shift+Insert
e2e_sync "$CAP" 4 || fail "the capture window did not answer within 4 s after Shift+Insert"
# (The main window, with no map open, bears the same title.)
message_box() {
    local until=$((SECONDS + 30)) id
    while [ $SECONDS -lt $until ]; do
        for id in $(xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null); do
            [ "$id" != "$WID" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
BOX=$(message_box) || fail "Shift+Insert showed no message (see $T/program.log)"
e2e_sync "$BOX" 60 || fail "the message box does not answer"
keys_in "$BOX" "the message box"

# 3. Esc pressed and released at once.
kill -STOP "$PID"
xdotool key Escape
kill -CONT "$PID"
until=$((SECONDS + 30))
while xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null | grep -qx "$BOX" && [ $SECONDS -lt $until ]; do
    sleep 0.1
done
xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null | grep -qx "$BOX" && fail "Esc did not close the message"
e2e_sync "$CAP" || fail "the capture window does not answer after the message"
if ! xdotool search --onlyvisible --name '^Send A Note To Inbox$' >/dev/null 2>&1; then
    shot "$WORK/inbox_escape_gone.png"
    fail "the release of the Esc that closed the message closed the capture window and dropped the note"
fi
keys_in "$CAP" "the capture window after the message"
shot "$WORK/inbox_escape_kept.png"

# 4. The note is stored whole.
xdotool key --clearmodifiers ctrl+Return
wait_gone '^Send A Note To Inbox$' 30 || fail "the capture window stayed open after Ctrl+Enter"
e2e_sync || fail "the program does not answer after the capture"
[ "$(inbox_count)" -eq 6 ] || fail "Inbox.db does not hold six notes ($(inbox_count))"
[ "$(inbox_newest)" == "$NOTE" ] || fail "the newest note in Inbox.db reads \"$(inbox_newest)\", not \"$NOTE\""
e2e_end_clipboard
exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc (see $T/program.log)"
echo "e2e inbox: Esc answering a message over the capture window keeps the note passed"
rm -rf "$T"
