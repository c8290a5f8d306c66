#!/usr/bin/env bash
# The pastes of the document editor and of the Notes pop-up while another
# program holds the clipboard, under openbox, on the map of Root, Alpha
# (cyan) and Beta (magenta).
#   1. A program that never answers (it hangs): a click on Alpha, Ctrl+Y
#      opens Alpha's document, "kept words" typed; Edit > Paste (Alt+E, P),
#      Ctrl+V and Shift+Insert each say in a message box that the clipboard
#      did not answer (Return closes it), the window answering within a few
#      seconds after each key; Ctrl+Y hides the editor; Ctrl+T shows Alpha's
#      Notes pop-up, "noted" typed, Ctrl+V says the same, Esc closes the
#      pop-up; Ctrl+S: Alpha's document reads "kept words", its notes
#      "noted".
#   2. A program that answers each request after 2 s, offering the text
#      "slow plain" and the HTML "<b>slow</b> html whole": Ctrl+Y, Ctrl+End,
#      a space, Edit > Paste; " and " typed, Ctrl+V; Ctrl+Y; Ctrl+T, Ctrl+End,
#      a space, Ctrl+V, Esc. While each paste reads the clipboard the window
#      answers every probe within 3 s (a read on the window's thread would
#      hold it 2 s for each request, two or more in a row), until the program
#      has handed over its HTML. Ctrl+S: Alpha's document reads "kept words
#      slow html whole and slow html whole", its notes "noted slow html
#      whole" (the HTML taken, whole).
# Usage: e2e_clipboard_silent_editors.sh <program> <checker> <clipboard helper> <work folder>.
# Exit 77: skipped.
set -uo pipefail

# shellcheck disable=SC2034 # e2e_open_map and e2e_hold_clipboard start them
BIN=$1
CHECK=$2
# shellcheck disable=SC2034
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start clipeditors -- "$0" "$@"
MAP="$T/editors.vbrk"
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

# The keys $2... start a paste that reads the slow program's clipboard; the
# window answers every probe within 3 s until the program has handed over its
# HTML for the $1th time.
SERVED="$T/served.log"
slow_paste() {
    local n=$1 until=$((SECONDS + 120))
    shift
    xdotool key --clearmodifiers "$@"
    while [ "$(grep -c '^answered text/html$' "$SERVED")" -lt "$n" ]; do
        [ $SECONDS -lt $until ] || fail "the paste of $* did not ask the slow program for its HTML within 120 s"
        e2e_x --sync "$WID" 3 \
            || fail "the window did not answer within 3 s while the paste of $* read the slow program's clipboard"
    done
    e2e_sync || fail "the program did not answer after the paste of $*"
}

# Alpha's document and notes as saved.
check_alpha() {
    local doc parts
    doc=$("$CHECK" --doc "$MAP" Alpha)
    [ "$doc" = "$1" ] || fail "Alpha's document reads \"$doc\", not \"$1\""
    parts=$("$CHECK" --parts "$MAP") || fail "the saved map cannot be read"
    grep -qxF "Alpha | notes: $2 | links: 0 | attachments: 0" <<<"$parts" \
        || fail "Alpha's notes are not \"$2\": $(grep '^Alpha ' <<<"$parts")"
}

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_hold_clipboard silent
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands"

# 1. The silent program.
e2e_click_alpha_left
e2e_clipboard_probe_key ctrl+y
type_text "kept words"
e2e_clipboard_probe_key alt+e
e2e_clipboard_probe_key p
e2e_clipboard_no_answer_box "Edit > Paste in the document editor"
e2e_clipboard_probe_key ctrl+v
e2e_clipboard_no_answer_box "Ctrl+V in the document editor"
e2e_clipboard_probe_key shift+Insert
e2e_clipboard_no_answer_box "Shift+Insert in the document editor"
e2e_clipboard_probe_key ctrl+y
e2e_clipboard_probe_key ctrl+t
NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
keys_in "$NOTES" "the Notes pop-up"
type_text "noted"
e2e_clipboard_probe_key ctrl+v
e2e_clipboard_no_answer_box "Ctrl+V in the Notes pop-up"
keys_in "$NOTES" "the Notes pop-up after the message"
e2e_clipboard_probe_key Escape
wait_gone '^Notes$' 30 || fail "Esc did not close the Notes pop-up"
save_and_wait "$MAP"
check_alpha "kept words" "noted"

# 2. The slow program: its HTML comes over whole, the window answering.
e2e_hold_clipboard slow 2000 "slow plain" text/html "<b>slow</b> html whole" 2>"$SERVED"
e2e_sync || fail "the program did not answer after the slow program took the clipboard"
e2e_click_alpha_left
key ctrl+y
key ctrl+End
type_text " "
key alt+e
slow_paste 1 p
type_text " and "
slow_paste 2 ctrl+v
key ctrl+y
key ctrl+t
NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
keys_in "$NOTES" "the Notes pop-up"
key ctrl+End
type_text " "
slow_paste 3 ctrl+v
key Escape
wait_gone '^Notes$' 30 || fail "Esc did not close the Notes pop-up"
save_and_wait "$MAP"
check_alpha "kept words slow html whole and slow html whole" "noted slow html whole"

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: the editors' pastes beside a silent and a slow clipboard owner passed"
