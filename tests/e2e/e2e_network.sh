#!/usr/bin/env bash
# Nothing leaves the machine when a person starts the program with its
# default settings: the real program runs under a private X server with a
# preload library that notes (and refuses) every name lookup and connection
# outside the loopback range. A new map is made and typed into, and the program
# is watched for a while after its window is up (the time any start-up check
# would take); the note must stay empty.
# Usage: e2e_network.sh <program> <netwatch library> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
SHIM=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_network --maybe-wm -- "$0" "$@"
# The program's own defaults: no server address from the test environment.
unset BRC_ISSUE_SERVER_URL

# The watch itself works: a lookup of an outside name is noted (and refused,
# so the probe sends nothing either).
LD_PRELOAD="$SHIM" BRC_NETWATCH_LOG="$T/probe.log" getent ahosts brc-probe.example.invalid >/dev/null 2>&1
grep -q '^lookup brc-probe.example.invalid$' "$T/probe.log" 2>/dev/null || fail "the network watch saw no lookup of the probe"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}:verify_asan_link_order=0"
LD_PRELOAD="$SHIM" BRC_NETWATCH_LOG="$T/net.log" "$BIN" >"$T/out.log" 2>&1 &
PID=$!
WID=$(main_window 120) || fail "no main window (see $T/out.log)"
xdotool windowactivate --sync "$WID" 2>/dev/null || true
xdotool key --window "$WID" ctrl+n
wait_title "$WID" "Brindlecove" 30 || fail "no window title"
xdotool type --delay 50 "offline"
xdotool key Return
sleep 6 # anything started after the first second of the start has had its time
kill -0 "$PID" 2>/dev/null || fail "the program ended early: $(tail -n 20 "$T/out.log")"
kill "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=
if [ -s "$T/net.log" ]; then
    fail "the program reached outside the machine: $(sort -u "$T/net.log" | tr '\n' ';')"
fi
echo "e2e: network passed"
rm -rf "$T"
exit 0
