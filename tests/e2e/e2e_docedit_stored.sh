#!/usr/bin/env bash
# A topic's long stored document in the document editor, under a window
# manager: a map of Root, Alpha (a document of 19,000 paragraphs) and Beta (a
# short one) opens; a click on Alpha and Ctrl+Y show Alpha's document, a
# click on Beta shows Beta's, a click on Alpha Alpha's again. After the map
# opened and after each selection the window answers its single-instance
# channel within 2 seconds, ten times over 5 seconds. The screen with Alpha's
# document is saved as e2e_docedit_stored.png in the work folder; File > Exit
# ends the program without asking (nothing changed).
# Usage: e2e_docedit_stored.sh <program> <checker> <doc map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start docstored -- "$0" "$@"
MAP="$T/stored.vbrk"

# The window answers ten times in a row, each within 2 seconds ($1 names the
# moment). The half second between probes is what is tested: the window
# answers all along while the document comes in, not only once.
answers() {
    local i
    for i in $(seq 1 10); do
        "$DOCMAP" --probe "$SOCK" 2 || fail "the window did not answer within 2 s $1 (probe $i)"
        sleep 0.5
    done
}

click_on() { # colour, what
    local at
    at=$(BRC_E2E_SHOT="$WORK/e2e_docstored_locate.png" "$CHECK" --locate "$1") || fail "$2 is not on the screen"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
}

"$DOCMAP" "$MAP" 19000 || fail "cannot write $MAP"
"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[stored] - Brindlecove" 60 || fail "the map did not open: $(xdotool getwindowname "$WID")"
SOCK=$(ls "$XDG_RUNTIME_DIR"/brindlecove-* 2>/dev/null | head -n1)
[ -S "$SOCK" ] || fail "the program does not listen in $XDG_RUNTIME_DIR"
answers "after the map opened"

click_on 00ffff Alpha
e2e_sync "$WID" 60 || fail "the program did not handle the click within 60 s"
key ctrl+y
answers "after Alpha was selected and its document shown"
click_on ff00ff Beta
answers "after Beta was selected"
click_on 00ffff Alpha
answers "after Alpha was selected again"
"$CHECK" --shot "$WORK/e2e_docedit_stored.png"
kill -0 "$PID" 2>/dev/null || fail "the program died (see $T/program.log)"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: long stored document passed"
rm -rf "$T"
exit 0
