#!/usr/bin/env bash
# The start-up trace of the real program under a private X server: with
# BRC_STARTUP_TRACE=quit and a map on the command line it prints every step of
# its start, in order, with milliseconds that never go back, and ends by
# itself (exit code 0) once the map view is painted; a screenshot taken
# meanwhile shows the map's window. Without a map it ends after the open step
# with exit code 2, having painted no map.
# Usage: e2e_startup_trace.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_trace --no-wm -- "$0" "$@"
MAP="$T/traced.vbrk"
"$CHECK" --make-large "$MAP" 300 >/dev/null || fail "cannot write $MAP"

# The window is painted ("frame") before the map is read.
STEPS="main application settings window panels shown loop frame parsed read view opened paint painted"

# The steps of a trace file, one line: "step step ...".
steps_of() { sed -n 's/^startup: \([a-z]*\) .*/\1/p' "$1" | tr '\n' ' ' | sed 's/ $//'; }

# Every step's milliseconds are at least the ones of the step before.
ordered_times() {
    awk '/^startup: / { ms = $3 + 0; if (ms < last) bad = 1; last = ms } END { exit bad }' "$1"
}

BRC_STARTUP_TRACE=quit timeout 300 "$BIN" "$MAP" >"$T/out.log" 2>"$T/trace.log"
rc=$?
[ $rc -eq 0 ] || fail "the traced start with a map ended with $rc: $(cat "$T/trace.log")"
got=$(steps_of "$T/trace.log")
[ "$got" = "$STEPS" ] || fail "steps \"$got\", expected \"$STEPS\""
ordered_times "$T/trace.log" || fail "the times go back: $(grep '^startup: ' "$T/trace.log")"

# Once more without quitting, to look at the window the trace measured.
BRC_STARTUP_TRACE=1 "$BIN" "$MAP" >"$T/out2.log" 2>"$T/trace2.log" &
PID=$!
WID=$(main_window 120) || fail "no main window (see $T/trace2.log)"
wait_title "$WID" "[traced] - Brindlecove" 120 || fail "the map did not open: $(xdotool getwindowname "$WID")"
until=$((SECONDS + 60))
while ! grep -q '^startup: painted ' "$T/trace2.log" && [ $SECONDS -lt $until ]; do sleep 0.3; done
grep -q '^startup: painted ' "$T/trace2.log" || fail "no painted step without quit"
e2e_sync || fail "the program does not answer"
"$CHECK" --shot "$WORK/e2e_startup_trace.png"
kill "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=
# Its trace stops at the first paint: nothing after it.
[ "$(steps_of "$T/trace2.log")" = "$STEPS" ] || fail "steps without quit: \"$(steps_of "$T/trace2.log")\""

BRC_STARTUP_TRACE=quit timeout 300 "$BIN" >"$T/out3.log" 2>"$T/trace3.log"
rc=$?
[ $rc -eq 2 ] || fail "the traced start without a map ended with $rc, expected 2"
got=$(steps_of "$T/trace3.log")
[ "$got" = "main application settings window panels shown loop frame opened" ] || fail "steps without a map: \"$got\""

echo "e2e: startup trace passed"
rm -rf "$T"
exit 0
