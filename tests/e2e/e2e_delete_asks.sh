#!/usr/bin/env bash
# A deletion is a change like any other, under a real window manager
# (openbox): the sample map "Project Plan" (a copy of the one the program
# ships) opened, Ctrl+Home, Right (the last main topic on the right, "Team"),
# Delete. The title shows the map modified; Ctrl+W asks whether to save, and
# Esc keeps the map open; File > Exit asks again, and Enter (Yes) saves it
# before the program ends. The saved map has no "Team". The question's
# screen is saved as delete_asks_question.png.
# Usage: e2e_delete_asks.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3
HERE=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start delete_asks --screen 1280x800 -- "$0" "$@"
SAMPLE="$(dirname "$BIN")/Samples/Project Plan.vbrk"
[ -f "$SAMPLE" ] || fail "no sample map at $SAMPLE"
MAP="$T/Project Plan.vbrk"
cp "$SAMPLE" "$MAP" || fail "cannot copy the sample"
BEFORE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
[[ "$BEFORE" == *"Team(Design: Ana,Content: Ben,Development: Chris)"* ]] || fail "the sample has no Team: $BEFORE"

# The question the program asks (a box titled with the program's name only),
# waited for at most $1 seconds.
question() {
    local until=$((SECONDS + $1))
    while [ $SECONDS -lt $until ]; do
        xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null | head -n1 && return 0
        sleep 0.2
    done
    return 1
}

e2e_open_map "$MAP"

# Ctrl+Home selects the central topic, Right the last main topic on its right.
key ctrl+Home
key Right
key Delete
wait_title "$WID" "[Project Plan*] - Brindlecove" 10 \
    || fail "the deletion left the map unmodified: $(xdotool getwindowname "$WID")"

# Ctrl+W asks; Esc (Cancel) keeps the map open and modified.
xdotool key --clearmodifiers ctrl+w
BOX=$(question 20) || fail "Ctrl+W closed the map without asking: $(xdotool getwindowname "$WID")"
e2e_sync || fail "the program does not answer with its question shown"
shot "$WORK/delete_asks_question.png"
xdotool key --window "$BOX" --clearmodifiers Escape
wait_gone '^Brindlecove$' 30 || fail "the question stayed after Esc"
[ "$(xdotool getwindowname "$WID")" = "[Project Plan*] - Brindlecove" ] \
    || fail "Cancel did not keep the map: $(xdotool getwindowname "$WID")"
[ "$("$CHECK" "$MAP")" = "$BEFORE" ] || fail "Cancel changed the file"

# File > Exit asks again; Enter (Yes, the default) saves and ends the program.
xdotool windowfocus --sync "$WID" 2>/dev/null
key alt+f
key x
BOX=$(question 20) || fail "File > Exit did not ask"
xdotool key --window "$BOX" --clearmodifiers Return
until=$((SECONDS + 30))
while kill -0 "$PID" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
kill -0 "$PID" 2>/dev/null && fail "the program did not end after Yes"
PID=
AFTER=$("$CHECK" "$MAP") || fail "checker cannot read the saved map"
echo "$AFTER"
[ "$AFTER" = "${BEFORE/,Team(Design: Ana,Content: Ben,Development: Chris)/}" ] \
    || fail "the saved map is not the sample without Team: $AFTER"

kill "$WM" 2>/dev/null
echo "e2e delete: passed"
rm -rf "$T"
exit 0
