#!/usr/bin/env bash
# The right-click menu's Paste when the clipboard changed hands while the
# menu showed, under openbox, on the map of Root, Alpha (cyan) and Beta:
#   1. another program holds the text "offered words" and answers; a click
#      on Alpha, Ctrl+Y opens its document, "kept words" typed;
#   2. a right click in the document editor opens its menu (Paste offered);
#   3. a program that never answers takes the clipboard while the menu shows;
#   4. P (the menu's Paste): the window answers within a few seconds and a
#      message box says that the clipboard did not answer (Return closes
#      it), where a wait for that program would take 5 s for each question;
#   5. Ctrl+Y, Ctrl+S: Alpha's document reads "kept words";
#   6. the same in the box of Insert Multiple Topics (Ctrl+Shift+B, which
#      starts with the answering program's "Offered line"), its menu opened
#      by the menu key: the message says so, and Alt+O then puts in the
#      line the box had, under Alpha.
# Usage: e2e_clipboard_silent_menu_paste.sh <program> <checker> <clipboard helper> <work folder>.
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
e2e_start clipmenu -- "$0" "$@"
MAP="$T/menu.vbrk"
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_hold_clipboard text "offered words"
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands"

# 1. Alpha's document with words typed.
e2e_click_alpha_left
e2e_clipboard_probe_key ctrl+y
type_text "kept words"
e2e_x --sync "$WID" 4 || fail "the window did not answer after the words typed"

# 2. The editor's right-click menu (the editor fills the right part of the
# window, below its toolbars).
eval "$(xdotool getwindowgeometry --shell "$WID")"
xdotool mousemove --sync $((X + WIDTH * 3 / 4)) $((Y + HEIGHT * 3 / 5)) click 3
e2e_x --sync "$WID" 4 || fail "the window did not answer after the right click"

# 3. The clipboard goes to a program that never answers.
e2e_hold_clipboard silent
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands again"

# 4. The menu's Paste.
xdotool key --clearmodifiers p
e2e_x --sync "$WID" 4 \
    || fail "the window did not answer within 4 s after the menu's Paste while another program holds the clipboard"
e2e_clipboard_no_answer_box "the menu's Paste in the document editor"

# 5. Nothing was pasted.
e2e_clipboard_probe_key ctrl+y
save_and_wait "$MAP"
doc=$("$CHECK" --doc "$MAP" Alpha)
[ "$doc" = "kept words" ] || fail "Alpha's document reads \"$doc\", not \"kept words\""

# 6. Insert Multiple Topics.
e2e_hold_clipboard text "Offered line"
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands a third time"
e2e_click_alpha_left
xdotool key --clearmodifiers ctrl+shift+b
DLG=$(wait_shown '^Insert multiple topics' 30) || fail "Ctrl+Shift+B opened no dialog"
keys_in "$DLG" "Insert multiple topics"
e2e_sync "$DLG" 60 || fail "the dialog does not answer"
xdotool key --clearmodifiers Menu
e2e_x --sync "$WID" 4 || fail "the window did not answer after the menu key in Insert multiple topics"
e2e_hold_clipboard silent
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard went to a silent program again"
xdotool key --clearmodifiers p
e2e_x --sync "$WID" 4 \
    || fail "the window did not answer within 4 s after the menu's Paste in Insert multiple topics"
e2e_clipboard_no_answer_box "the menu's Paste in Insert multiple topics"
keys_in "$DLG" "Insert multiple topics after the message"
key alt+o
wait_gone '^Insert multiple topics' 30 || fail "Alt+O did not close Insert multiple topics"
keys_in "$WID" "the main window after Insert multiple topics"
save_and_wait "$MAP"
GOT=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[ "$GOT" = "Root(Alpha(Offered line),Beta)" ] || fail "the saved map reads \"$GOT\", not the offered line under Alpha"

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: the menu's Paste after the clipboard went to a silent program passed"
