#!/usr/bin/env bash
# Another program holds the clipboard and never answers a request for its
# content (it hangs), under a window manager (openbox) on a private X server,
# with the map of Root, Alpha (cyan) and Beta:
#   1. while it holds the clipboard the window answers every probe at once
#      (each key handled within a few seconds, where a wait for that program
#      would take far longer): a click on Alpha, F2, "Gamma" typed over the
#      caption, Return, Ctrl+S: the saved map reads Root(Gamma,Beta);
#   2. Ctrl+V on Gamma says in a message box that the clipboard did not
#      answer (the only message this paste can give; the box's screen is
#      kept); after Return the map is unmodified, and saved again it reads
#      the same;
#   3. another program that answers slowly (one second for each request)
#      still gets its text pasted: Ctrl+V on Gamma adds the sub-topic "slow
#      text", and the map saved reads so.
# The screen with the message box is kept as clipboard_silent_box.png in the
# work folder.
# Usage: e2e_clipboard_silent.sh <program> <checker> <clipboard helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" clipsilent
MAP="$T/silent.vbrk"
e2e_start_wm
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

# A probe: the program has handled every key and click sent before within a
# few seconds (a wait for the silent program would last as long as it holds
# the clipboard; Qt gives up each request after 5 s).
PROBE_S=4
answers() {
    e2e_x --sync "$WID" "$PROBE_S" || {
        e2e_fb_shot "$WORK/clipboard_silent_frozen.png"
        fail "the window did not answer within $PROBE_S s after $1 while another program holds the clipboard"
    }
}
probe_key() {
    xdotool key --clearmodifiers "$@"
    answers "the keys $*"
}

"$CHECK" --make "$MAP" || fail "cannot write $MAP"
BEFORE=$("$CHECK" "$MAP") || fail "cannot read $MAP"
"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[silent] - Brindlecove" 30 || fail "the map did not open: $(xdotool getwindowname "$WID")"
e2e_sync "$WID" 60 || fail "the program did not answer within 60 s"
at=$(BRC_E2E_SHOT="$WORK/clipboard_silent_locate.png" "$CHECK" --locate 00ffff) || fail "Alpha is not on the screen"

# 1. The silent owner takes the clipboard; the window goes on answering.
e2e_hold_clipboard silent
answers "the clipboard changed hands"
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
answers "a click on Alpha"
probe_key F2
probe_key ctrl+a
xdotool type --delay 40 Gamma
answers "typing Gamma"
probe_key Return
STAMP=$(e2e_file_stamp "$MAP")
probe_key ctrl+s
wait_saved "$MAP" "$STAMP" 60 || fail "Ctrl+S did not save the map while the clipboard's owner hangs"
EXPECT=${BEFORE//Alpha/Gamma}
SAVED=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[ "$SAVED" == "$EXPECT" ] || fail "the saved map reads \"$SAVED\", not \"$EXPECT\""
UNMODIFIED=$(xdotool getwindowname "$WID")

# 2. Ctrl+V: the message box says the clipboard did not answer.
xdotool key --clearmodifiers ctrl+v
BOX=$(wait_shown '^Brindlecove$' 30) || fail "Ctrl+V showed no message (see $T/program.log)"
e2e_sync "$BOX" 60 || fail "the message box does not answer"
e2e_fb_shot "$WORK/clipboard_silent_box.png"
xdotool windowfocus --sync "$BOX" 2>/dev/null
key Return
wait_gone '^Brindlecove$' 30 || fail "Return did not close the message"
e2e_sync || fail "the program does not answer after the message"
[ "$(xdotool getwindowname "$WID")" = "$UNMODIFIED" ] \
    || fail "the paste that did not happen left the map modified: $(xdotool getwindowname "$WID")"
key ctrl+s
SAVED=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[ "$SAVED" == "$EXPECT" ] || fail "after the failed paste the map reads \"$SAVED\", not \"$EXPECT\""

# 3. An owner that answers slowly still has its text pasted.
e2e_hold_clipboard slow 1000 "slow text"
e2e_sync "$WID" 60 || fail "the program did not answer after the slow owner took the clipboard"
xdotool windowfocus --sync "$WID" 2>/dev/null
key ctrl+v
save_and_wait "$MAP" 60
EXPECT=${EXPECT/Gamma/Gamma(slow text)}
SAVED=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[ "$SAVED" == "$EXPECT" ] || fail "after the slow paste the map reads \"$SAVED\", not \"$EXPECT\""

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: a clipboard owner that never answers passed"
