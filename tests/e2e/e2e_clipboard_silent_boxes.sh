#!/usr/bin/env bash
# A text box inside a drop-down list (an editable combo box: the layout name,
# the zoom, the font boxes) while another program holds the clipboard and
# never answers (it hangs), under openbox, on the map of Root, Alpha and
# Beta. Layout > Save... ("Save Windows Layout") starts with the keys in its
# name box; "Evening" typed, then Ctrl+V, Shift+Insert and the Menu key (the
# box's right-click menu) each say in a message box that the clipboard did
# not answer (Return closes it), the window answering within a few seconds
# after each key (a wait for that program would take 5 s for every request,
# and the right-click menu asks up to three times); Return then saves the
# layout, whose section in desktop.ini is named "Evening": nothing was
# pasted.
# Usage: e2e_clipboard_silent_boxes.sh <program> <checker> <clipboard helper> <work folder>.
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
e2e_start clipboxes -- "$0" "$@"
MAP="$T/boxes.vbrk"
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_hold_clipboard silent
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands"

key alt+y
xdotool key --clearmodifiers s
DLG=$(wait_shown '^Save Windows Layout' 30) || fail "Layout > Save... showed no dialog"
keys_in "$DLG" "Save Windows Layout"
type_text Evening
e2e_clipboard_probe_key ctrl+v
e2e_clipboard_no_answer_box "Ctrl+V in the layout's name box"
keys_in "$DLG" "Save Windows Layout after the message"
e2e_clipboard_probe_key shift+Insert
e2e_clipboard_no_answer_box "Shift+Insert in the layout's name box"
e2e_clipboard_probe_key Menu
e2e_clipboard_no_answer_box "the name box's right-click menu"
keys_in "$DLG" "Save Windows Layout after the last message"
key Return
wait_gone '^Save Windows Layout' 30 || fail "Return did not close Save Windows Layout"

INI=""
until=$((SECONDS + 30))
while [ $SECONDS -lt $until ]; do
    INI=$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME" -name desktop.ini 2>/dev/null | head -n1)
    [ -n "$INI" ] && grep -q '^\[' "$INI" && break
    sleep 0.3
done
[ -n "$INI" ] || fail "no desktop.ini after the layout was saved"
SECTIONS=$(grep '^\[' "$INI" | tr '\n' ' ')
grep -qx '\[Evening\]' "$INI" || fail "desktop.ini holds the layouts $SECTIONS, not \"Evening\""

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: the text box of a drop-down list beside a silent clipboard owner passed"
