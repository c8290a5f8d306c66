#!/usr/bin/env bash
# The caption editor's pastes on the map while another program holds the
# clipboard, under openbox, on the map of Root, Alpha (cyan) and Beta
# (magenta).
#   1. A program that never answers (it hangs): a click on Alpha, F2, End,
#      " kept" typed; Ctrl+V, Shift+Insert and the Menu key (the editor's
#      right-click menu) each say in a message box that the clipboard did not
#      answer (Return closes it), the window answering within a few seconds
#      after each key; Return stores the edit and Ctrl+S saves: Alpha's
#      caption reads "Alpha kept".
#   2. A program that answers each request after 2 s with the text "slow
#      plain whole": F2, End, a space, Ctrl+V; " and " typed, Shift+Insert;
#      " then " typed, the Menu key and P (the menu's Paste). While each paste
#      reads the clipboard the window answers every probe within 3 s (a read
#      on the window's thread would hold it 2 s for each request, two or more
#      in a row), until the program has handed over its text. Return, Ctrl+S:
#      Alpha's caption reads "Alpha kept slow plain whole and slow plain whole
#      then slow plain whole" (each paste whole).
# Usage: e2e_clipboard_silent_caption.sh <program> <checker> <clipboard helper> <work folder>.
# Exit 77: skipped.
set -uo pipefail

# shellcheck disable=SC2034 # e2e_open_map and e2e_hold_clipboard start them
BIN=$1
CHECK=$2
# shellcheck disable=SC2034
CLIP=$3
# shellcheck disable=SC2034 # e2e_start keeps its screens there
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start clipcaption -- "$0" "$@"
MAP="$T/caption.vbrk"
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

# The keys $3... start a read of the slow program's clipboard; the window
# answers every probe within 3 s until the program has handed over $1 (a
# target: TARGETS, UTF8_STRING) for the $2th time.
SERVED="$T/served.log"
slow_read() {
    local what=$1 n=$2 until=$((SECONDS + 120))
    shift 2
    xdotool key --clearmodifiers "$@"
    while [ "$(grep -c "^answered $what\$" "$SERVED")" -lt "$n" ]; do
        [ $SECONDS -lt $until ] || fail "the keys $* did not ask the slow program for $what within 120 s"
        e2e_x --sync "$WID" 3 \
            || fail "the window did not answer within 3 s while the keys $* read the slow program's clipboard"
    done
    e2e_sync || fail "the program did not answer after the keys $*"
}

# Return stores the edit, Ctrl+S saves; the saved map reads $1.
store_and_check() {
    key Return
    save_and_wait "$MAP"
    local got
    got=$("$CHECK" --lines "$MAP")
    [ "$got" = "$1" ] || fail "the saved map reads \"$got\", not \"$1\""
}

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_hold_clipboard silent
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands"

# 1. The silent program.
e2e_click_alpha_left
e2e_clipboard_probe_key F2
e2e_clipboard_probe_key End
type_text " kept"
e2e_clipboard_probe_key ctrl+v
e2e_clipboard_no_answer_box "Ctrl+V in the caption editor"
e2e_clipboard_probe_key shift+Insert
e2e_clipboard_no_answer_box "Shift+Insert in the caption editor"
e2e_clipboard_probe_key Menu
e2e_clipboard_no_answer_box "the caption editor's menu"
store_and_check "Root(Alpha kept,Beta)"

# 2. The slow program: its text comes over whole, the window answering.
e2e_hold_clipboard slow 2000 "slow plain whole" 2>"$SERVED"
e2e_sync || fail "the program did not answer after the slow program took the clipboard"
key F2
key End
type_text " "
slow_read UTF8_STRING 1 ctrl+v
type_text " and "
slow_read UTF8_STRING 2 shift+Insert
type_text " then "
# The menu asks first whether the program answers at all.
slow_read TARGETS $(($(grep -c '^answered TARGETS$' "$SERVED") + 1)) Menu
slow_read UTF8_STRING 3 p
store_and_check "Root(Alpha kept slow plain whole and slow plain whole then slow plain whole,Beta)"

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: the caption editor's pastes beside a silent and a slow clipboard owner passed"
