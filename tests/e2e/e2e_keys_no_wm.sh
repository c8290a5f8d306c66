#!/usr/bin/env bash
# Keys typed at once after Ctrl+N reach the new map, also on a display with no
# window manager (where nothing hands the keys back if a window the program
# shows, such as a toast, takes them): the caption typed into the new map's
# central topic is saved whole.
# Usage: e2e_keys_no_wm.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_nowm --no-wm -- "$0" "$@"
MAP="$T/typed.vbrk"

"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
e2e_sync || fail "the program does not answer"
xdotool key ctrl+n
xdotool type --delay 60 "Abcdefghij"
xdotool key Return
wait_title "$WID" "[Abcdefghij*] - Brindlecove" 20 || fail "keys lost after Ctrl+N: $(xdotool getwindowname "$WID")"
key ctrl+s
wait_shown '^Save As' 30 >/dev/null || fail "Ctrl+S on a new map opened no save dialog"
key ctrl+a
type_text "$MAP" 20
key Return
wait_saved "$MAP" none 60 || fail "Ctrl+S wrote no $MAP"
TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
[ "$TREE" = "Abcdefghij" ] || fail "the saved central topic reads \"$TREE\""
kill "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=
echo "e2e: keys without a window manager passed"
rm -rf "$T"
exit 0
