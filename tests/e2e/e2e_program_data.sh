#!/usr/bin/env bash
# The program finds what it reads at run time beside it, as a person meets it
# after the run command: under a private X server with a fresh home, the start
# page lists the sample maps (the first one, "Project Plan", opens from the
# keyboard), F1 hands the manual to the desktop's opener (a stand-in xdg-open
# notes what it is given), and the image library the Images panel shows holds
# pictures.
# Usage: e2e_program_data.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_data --maybe-wm -- "$0" "$@"

mkdir -p "$T/bin"
cat >"$T/bin/xdg-open" <<EOS
#!/bin/sh
printf '%s\n' "\$@" >>"$T/opened.txt"
EOS
chmod +x "$T/bin/xdg-open"

PATH="$T/bin:$PATH" "$BIN" >"$T/out.log" 2>&1 &
PID=$!
WID=$(main_window 120) || fail "no main window (see $T/out.log)"
xdotool windowactivate --sync "$WID" 2>/dev/null || true
e2e_sync || fail "the program does not answer"

# F1: the manual, a file that is there.
xdotool key --window "$WID" F1
until=$((SECONDS + 30))
while ! grep -q 'BrindlecoveManual.html' "$T/opened.txt" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
manual=$(grep -m1 'BrindlecoveManual.html' "$T/opened.txt" 2>/dev/null | sed 's|^file://||')
[ -n "$manual" ] || fail "F1 opened no manual (opener got: $(cat "$T/opened.txt" 2>/dev/null))"
[ -s "$manual" ] || fail "the manual F1 opened is not there: $manual"

# The start page: from the recent maps (empty on a fresh home) the Tab key
# moves past their "Open..." link and the tab bar (and its scroll buttons when
# the tabs are cut) into the Samples list, whose first row Enter opens. Enter
# does nothing on the links and tab buttons on the way.
opened=0
for _ in 1 2 3 4 5 6 7 8; do
    xdotool key --window "$WID" Tab
    e2e_sync || fail "the program did not handle Tab"
    xdotool key --window "$WID" Return
    if wait_title "$WID" "[Project Plan]" 3; then opened=1; break; fi
done
[ "$opened" = 1 ] || fail "no sample opened from the start page: $(xdotool getwindowname "$WID")"

# The image library (Ctrl+M shows it beside the map) has pictures.
xdotool key --window "$WID" ctrl+m
lib="$XDG_DATA_HOME/Brindlecove/Images"
until=$((SECONDS + 60))
count=0
while [ $SECONDS -lt $until ]; do
    count=$(find "$lib" -type f \( -iname '*.png' -o -iname '*.jpg' -o -iname '*.svg' -o -iname '*.gif' \) 2>/dev/null | wc -l)
    [ "$count" -gt 0 ] && break
    sleep 0.5
done
[ "$count" -gt 0 ] || fail "the image library is empty ($lib)"
e2e_sync || fail "the program does not answer"
"$CHECK" --shot "$WORK/e2e_program_data.png"

kill "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=
echo "e2e: program data passed ($count pictures, manual $manual)"
rm -rf "$T"
exit 0
