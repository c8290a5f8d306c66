#!/usr/bin/env bash
# A save past the process's file-size limit (ulimit -f), under openbox: the
# program runs with a limit of half its map's size; a topic is added and
# Ctrl+S pressed. The program goes on and shows an error box (its screen is
# saved as e2e_save_filelimit_box.png in the work folder); after OK the map is
# still shown as changed and the file on disk is byte for byte what it was.
# With the limit lifted (prlimit on the running program) Ctrl+S saves, and
# the file read back holds the added topic.
# Usage: e2e_save_filelimit.sh <program> <checker> <doc map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start filelimit --need prlimit -- "$0" "$@"
MAP="$T/limited.vbrk"
trap 'kill "$WM" 2>/dev/null; [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null' EXIT

alive() { e2e_running || fail "the program ended $1 (see $T/program.log)"; }

e2e_start_under_file_limit "$MAP" limited

# A new topic under the central one (selected when the map opens).
key Insert
type_text "Added"
key Return
wait_title "$WID" "[limited*] - Brindlecove" 20 || fail "the map is not shown as changed: $(xdotool getwindowname "$WID")"

key ctrl+s
BOX=$(other_window 60) || { alive "when the save went past the file-size limit"; fail "no error box after the save"; }
alive "when the save went past the file-size limit"
xdotool windowactivate --sync "$BOX" 2>/dev/null
e2e_sync "$BOX" 60 || fail "the program does not answer with its error box shown"
e2e_fb_shot "$WORK/e2e_save_filelimit_box.png"
xdotool key --clearmodifiers Return
wait_gone "^$(xdotool getwindowname "$BOX" 2>/dev/null)\$" 20 || true
e2e_sync "$WID" 60 || fail "the program did not answer after OK on its error box"
alive "after OK on the error box"
[[ "$(xdotool getwindowname "$WID")" == *"[limited*] - Brindlecove"* ]] \
    || fail "after the failed save the map is not shown as changed: $(xdotool getwindowname "$WID")"
cmp -s "$MAP" "$T/before.vbrk" || fail "the failed save changed $MAP"

# The limit lifted: the same map saves, with the added topic.
prlimit --pid "$PID" --fsize=unlimited || fail "cannot lift the program's file-size limit"
xdotool windowactivate --sync "$WID" 2>/dev/null
save_and_wait "$MAP"
TREE=$("$CHECK" "$MAP") || fail "the saved map cannot be read: $TREE"
[[ "$TREE" == *"Added"* ]] || fail "the saved map lacks the added topic: $TREE"
wait_title "$WID" "[limited] - Brindlecove" 20 || fail "after the save the map is still shown as changed: $(xdotool getwindowname "$WID")"

exit_by_file_menu
echo "e2e save past the file-size limit: passed"
exit 0
