#!/usr/bin/env bash
# Quick capture while the program waits for an answer in a dialog, under a
# private X server with openbox:
#   1. start the program (a first start: the inbox shows its demo notes) and
#      open File > Open (Ctrl+O): its file dialog waits for an answer;
#   2. press Ctrl+Alt+Shift+I (the program's global hot key): the window
#      "Send A Note To Inbox" opens over the dialog and has the keys; half a
#      note is typed; the window manager minimises the window (which blocks
#      every other window of the program): it comes back at once with the
#      keys; the rest of the note typed and Ctrl+Enter store it whole in
#      Inbox.db (read with sqlite3) and close the window;
#   3. the hot key again, a few letters, Esc: the window closes and nothing
#      more is stored;
#   4. the file dialog is still open and closes on Esc;
#   5. the hot key with no dialog open, half a note typed; then Ctrl+O in the
#      main window: the file dialog waits behind the capture window, which
#      comes back in front with the keys and its text; the rest of the note
#      and Ctrl+Enter store it whole; the file dialog, next, closes on Esc;
#      then File > Exit.
# Usage: e2e_inbox_capture_over_dialog.sh <program> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start inbox_over_dialog --need sqlite3 --need xprop -- "$0" "$@"
NOTE="Ask Lena about the tickets"

"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
wait_inbox_demo_notes

# 1. The file dialog, waiting for an answer.
xdotool windowactivate --sync "$WID" 2>/dev/null
keys_in "$WID" "the main window"
xdotool key --clearmodifiers ctrl+o
DLG=$(other_window 30) || fail "Ctrl+O opened no file dialog"
keys_in "$DLG" "the file dialog"

# 2. The capture window over it takes the keys.
xdotool key ctrl+alt+shift+i
CAP=$(wait_shown 'Send A Note To Inbox' 30) || fail "the hot key opened no capture window (see $T/program.log)"
keys_in "$CAP" "the capture window"
e2e_sync "$CAP" || fail "the capture window does not answer"
xdotool type --delay 40 "${NOTE:0:9}"
e2e_sync "$CAP" || fail "the capture window did not handle the first half of the note"
# The window manager's record of the window's state, from now on.
xprop -spy -id "$CAP" WM_STATE >"$T/capture_state.txt" 2>/dev/null &
SPY=$!
# (It writes the state it finds first, once it listens for changes.)
until=$((SECONDS + 30))
until [ -s "$T/capture_state.txt" ] || [ $SECONDS -ge $until ]; do sleep 0.1; done
[ -s "$T/capture_state.txt" ] || fail "xprop does not report the capture window's state"
xdotool windowminimize "$CAP"
until=$((SECONDS + 30))
until grep -A3 Iconic "$T/capture_state.txt" | grep -q Normal || [ $SECONDS -ge $until ]; do sleep 0.1; done
kill "$SPY" 2>/dev/null
grep -A3 Iconic "$T/capture_state.txt" | grep -q Normal || {
    shot "$WORK/inbox_over_dialog_minimised.png"
    fail "the capture window, minimised, did not come back: $(tr '\n' ' ' <"$T/capture_state.txt")"
}
keys_in "$CAP" "the capture window after it came back"
e2e_sync "$CAP" || fail "the capture window does not answer after it came back"
xdotool type --delay 40 "${NOTE:9}"
e2e_sync "$CAP" || fail "the capture window did not handle the rest of the note"
xdotool key --clearmodifiers ctrl+Return
wait_gone 'Send A Note To Inbox' 30 || { shot "$WORK/inbox_over_dialog_stays.png"; fail "the capture window stayed open after Ctrl+Enter"; }
e2e_sync || fail "the program does not answer after the capture"
[ "$(inbox_newest)" == "$NOTE" ] || fail "the newest note in Inbox.db is not the captured one: $(inbox_newest)"
[ "$(inbox_count)" -eq 6 ] || fail "Inbox.db does not hold six notes ($(inbox_count))"

# 3. Esc closes it.
xdotool key ctrl+alt+shift+i
CAP=$(wait_shown 'Send A Note To Inbox' 30) || fail "the hot key opened no capture window the second time"
keys_in "$CAP" "the capture window"
xdotool type --delay 40 "dropped"
e2e_sync "$CAP" || fail "the capture window did not handle the letters typed"
xdotool key --clearmodifiers Escape
wait_gone 'Send A Note To Inbox' 30 || fail "the capture window stayed open after Esc"
e2e_sync || fail "the program does not answer after Esc"
[ "$(inbox_count)" -eq 6 ] || fail "Esc stored a note ($(inbox_count) notes)"

# 4. The dialog is still there and closes on Esc.
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$DLG" || fail "the file dialog went away"
xdotool windowactivate --sync "$DLG" 2>/dev/null
keys_in "$DLG" "the file dialog"
xdotool key --clearmodifiers Escape
until=$((SECONDS + 30))
while xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$DLG" && [ $SECONDS -lt $until ]; do sleep 0.2; done
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$DLG" && fail "the file dialog did not close on Esc"

# 5. A dialog opened while the capture window shows waits behind it.
NOTE2="Call the bank"
keys_in "$WID" "the main window"
xdotool key ctrl+alt+shift+i
CAP=$(wait_shown 'Send A Note To Inbox' 30) || fail "the hot key opened no capture window the third time"
keys_in "$CAP" "the capture window"
xdotool type --delay 40 "${NOTE2:0:5}"
e2e_sync "$CAP" || fail "the capture window did not handle the first half of the second note"
xdotool windowactivate --sync "$WID" 2>/dev/null
keys_in "$WID" "the main window, activated with the capture window open"
xdotool key --clearmodifiers ctrl+o
DLG=
until=$((SECONDS + 30))
while [ -z "$DLG" ] && [ $SECONDS -lt $until ]; do
    for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
        [ "$w" != "$WID" ] && [ "$w" != "$CAP" ] && [[ "$(xdotool getwindowname "$w" 2>/dev/null)" != "Send A Note"* ]] \
            && DLG=$w && break
    done
    [ -n "$DLG" ] || sleep 0.2
done
[ -n "$DLG" ] || fail "Ctrl+O opened no file dialog with the capture window open"
CAP=$(wait_shown 'Send A Note To Inbox' 30) || fail "the capture window went when the file dialog opened"
keys_in "$CAP" "the capture window, in front of the file dialog opened after it"
e2e_sync "$CAP" || fail "the capture window does not answer in front of the file dialog"
shot "$WORK/inbox_dialog_under_capture.png"
xdotool type --delay 40 "${NOTE2:5}"
e2e_sync "$CAP" || fail "the capture window did not handle the rest of the second note"
xdotool key --clearmodifiers ctrl+Return
wait_gone 'Send A Note To Inbox' 30 || { shot "$WORK/inbox_dialog_under_capture_stays.png"; fail "the capture window stayed open after Ctrl+Enter over the file dialog"; }
[ "$(inbox_newest)" == "$NOTE2" ] || fail "the newest note in Inbox.db is not the second captured one: $(inbox_newest)"
[ "$(inbox_count)" -eq 7 ] || fail "Inbox.db does not hold seven notes ($(inbox_count))"
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$DLG" || fail "the file dialog opened under the capture window went away"
xdotool windowactivate --sync "$DLG" 2>/dev/null
keys_in "$DLG" "the file dialog opened under the capture window"
xdotool key --clearmodifiers Escape
until=$((SECONDS + 30))
while xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$DLG" && [ $SECONDS -lt $until ]; do sleep 0.2; done
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$DLG" && fail "the second file dialog did not close on Esc"
exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc (see $T/program.log)"
echo "e2e inbox: quick capture over a dialog passed"
rm -rf "$T"
