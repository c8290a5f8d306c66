#!/usr/bin/env bash
# "Insert multiple topics in linear mode" with a line longer than a caption
# takes, under openbox, on the map of Root, Alpha (cyan) and Beta: the
# clipboard holds "ab" 30,000 times on one line; a click on Alpha, Ctrl+Shift+B
# opens the dialog with that text, cut to 40,000 characters, and a notice
# says so; Ctrl+End, "x" (refused: the line is full), Return, "ñandú é"
# typed on a Spanish layout (ú and é with the dead acute key), Alt+O (OK): the keys go back to the map and Ctrl+S saves Alpha's new
# sub-topics: the line of 20,000 "ab" and "ñandú é". The dialog's screen is
# kept as multitopics_long_line.png in the work folder.
# Usage: e2e_multitopics_long_line.sh <program> <checker> <clipboard helper> <work folder>. Exit 77: skipped.
set -uo pipefail

# shellcheck disable=SC2034 # e2e_open_map and e2e_hold_clipboard start them
BIN=$1
CHECK=$2
# shellcheck disable=SC2034
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start multilong --need setxkbmap -- "$0" "$@"
MAP="$T/multi.vbrk"
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
LINE=$(printf 'ab%.0s' $(seq 1 30000))
printf '%s' "$LINE" >"$T/line.txt"
e2e_open_map "$MAP"
e2e_hold_clipboard textfile "$T/line.txt"
e2e_sync || fail "the program did not answer after the clipboard changed hands"

e2e_click_alpha_left
xdotool key --clearmodifiers ctrl+shift+b
DLG=$(wait_shown '^Insert multiple topics' 30) || fail "Ctrl+Shift+B opened no dialog"
keys_in "$DLG" "Insert multiple topics"
e2e_sync "$DLG" 60 || fail "the dialog does not answer"
shot "$WORK/multitopics_long_line.png"
key ctrl+End
type_text x
key Return
# On a Spanish keyboard layout: ñ has its key, ú and é are made with the
# dead acute key.
setxkbmap es || fail "no Spanish keyboard layout"
key ntilde
type_text "and"
key dead_acute u
key space
key dead_acute e
setxkbmap us
key alt+o
wait_gone '^Insert multiple topics' 30 || fail "Alt+O did not close the dialog"
keys_in "$WID" "the main window after the dialog"
save_and_wait "$MAP"
WANT="Root(Alpha(${LINE:0:40000},ñandú é),Beta)"
GOT=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[ "$GOT" = "$WANT" ] || fail "the saved map reads \"${GOT:0:80}…${GOT: -40}\" (${#GOT} characters), not the cut line and \"ñandú é\" under Alpha"

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: the multiple-topics dialog with a long line passed"
