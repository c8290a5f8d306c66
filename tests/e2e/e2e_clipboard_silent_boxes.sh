#!/usr/bin/env bash
# Text boxes of Qt's own while another program holds the clipboard or the
# selection and never answers (it hangs), under openbox, on the map of Root,
# Alpha (cyan) and Beta. The window answers within a few seconds after each
# key and click (a wait for that program would take 5 s for every request,
# and each of these pastes asks up to three times):
#   1. a text box inside a drop-down list (an editable combo box: the layout
#      name, the zoom, the font boxes): Layout > Save... ("Save Windows
#      Layout") starts with the keys in its name box; "Evening" typed, then
#      Ctrl+V, Shift+Insert and the Menu key (the box's right-click menu)
#      each say in a message box that the clipboard did not answer (Return
#      closes it); Return then saves the layout, whose section in
#      desktop.ini is named "Evening": nothing was pasted;
#   2. the middle mouse button, which pastes the selection: a click on
#      Alpha, Ctrl+Y opens its document, "kept words" typed; the silent
#      program takes the selection; a middle click in the document editor
#      says in a message box that the selected text did not come (Return
#      closes it); Ctrl+Y, Ctrl+S: Alpha's document reads "kept words".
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

# 2. The middle button over the document editor.
e2e_click_alpha_left
e2e_clipboard_probe_key ctrl+y
type_text "kept words"
e2e_hold_clipboard silent primary
e2e_x --sync "$WID" 4 || fail "the window did not answer after the selection changed hands"
# The editor fills the right part of the window, below its toolbars.
eval "$(xdotool getwindowgeometry --shell "$WID")"
xdotool mousemove --sync $((X + WIDTH * 3 / 4)) $((Y + HEIGHT * 3 / 5)) click 2
e2e_x --sync "$WID" 4 \
    || fail "the window did not answer within 4 s after a middle click while another program holds the selection"
e2e_clipboard_no_answer_box "the middle click in the document editor"
e2e_clipboard_probe_key ctrl+y
save_and_wait "$MAP"
doc=$("$CHECK" --doc "$MAP" Alpha)
[ "$doc" = "kept words" ] || fail "Alpha's document reads \"$doc\", not \"kept words\""

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: a drop-down list's text box and the middle button beside a silent clipboard owner passed"
