#!/usr/bin/env bash
# A large map written by another program, with every topic outside the page
# stored in it, opened by the real program under a private X server: the
# window opens it unmodified, the find bar (Ctrl+F, the caption, Return) finds
# its last topic, and that topic (filled orange) is then on screen. File >
# Exit ends the program without asking to save.
# Usage: e2e_largemap.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_large --maybe-wm -- "$0" "$@"
MAP="$T/large.vbrk"

LAST=$("$CHECK" --make-large "$MAP" 10000) || fail "cannot write $MAP"
[ -n "$LAST" ] || fail "no last topic in $MAP"

"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 120) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[large] - Brindlecove" 120 || fail "the map did not open: $(xdotool getwindowname "$WID")"
e2e_sync "" 120 || fail "the program does not answer"

key ctrl+f
type_text "$LAST"
key Return
# The found topic is drawn in orange once the view shows it.
wait_colour ff8000 60
"$CHECK" --shot "$WORK/e2e_largemap_found.png"
BRC_E2E_SHOT="$WORK/e2e_largemap_missing.png" "$CHECK" --locate ff8000 >/dev/null \
    || fail "the found topic \"$LAST\" is not on screen (see $WORK/e2e_largemap_missing.png)"

key Escape
key alt+f
key x
until=$((SECONDS + 60))
while kill -0 "$PID" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
kill -0 "$PID" 2>/dev/null && fail "the program did not end after File > Exit (a save question?)"
wait "$PID"

[ -n "$WM" ] && kill "$WM" 2>/dev/null
echo "e2e: large map passed"
rm -rf "$T"
exit 0
