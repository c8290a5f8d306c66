#!/usr/bin/env bash
# A topic's notes of one paragraph of 2,000,000 characters, under a window
# manager: the map of Root (those notes, selected as it opens) and Beta
# (short notes) opens; the window answers its single-instance channel within
# 2 seconds, ten times over 5 seconds, after the map opened and after Ctrl+T
# showed the notes pop-up while the notes come in. A key typed into those
# notes (shown read-only, the editor clicked) changes nothing; Beta's notes
# take typing, and the saved map holds Root's notes whole and Beta's with
# what was typed. The
# screen with Root's notes is saved as e2e_notes_long.png in the work folder;
# File > Exit ends the program.
# Usage: e2e_notes_long.sh <program> <checker> <doc map helper> <notes map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
NOTESMAP=$4
WORK=$5

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start noteslong -- "$0" "$@"
MAP="$T/notes.vbrk"

# The window answers ten times in a row, each within 2 seconds ($1 names the
# moment): all along while the notes come in, not only once.
answers() {
    local i
    for i in $(seq 1 10); do
        "$DOCMAP" --probe "$SOCK" 2 || fail "the window did not answer within 2 s $1 (probe $i)"
        sleep 0.5
    done
}

# The notes pop-up shown by Ctrl+T, and a click into its editor (the lower
# half of the pop-up), which gives the editor the keys.
notes_editor() {
    local notes info x y w h
    key ctrl+t
    notes=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
    info=$(xwininfo -id "$notes") || fail "no geometry of the Notes pop-up"
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    xdotool mousemove --sync $((x + w / 2)) $((y + h * 3 / 4)) click 1
    e2e_sync "$WID" 60 || fail "the program did not handle the click into the notes within 60 s"
}

click_on() { # colour, what
    local at
    at=$(BRC_E2E_SHOT="$WORK/e2e_noteslong_locate.png" "$CHECK" --locate "$1") || fail "$2 is not on the screen"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
    e2e_sync "$WID" 60 || fail "the program did not handle the click on $2 within 60 s"
}

"$NOTESMAP" notes "$MAP" 2000000 || fail "cannot write $MAP"
"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[notes] - Brindlecove" 60 || fail "the map did not open: $(xdotool getwindowname "$WID")"
SOCK=$(ls "$XDG_RUNTIME_DIR"/brindlecove-* 2>/dev/null | head -n1)
[ -S "$SOCK" ] || fail "the program does not listen in $XDG_RUNTIME_DIR"
answers "after the map opened"

key ctrl+t
answers "after the notes panel was shown"
# Shown read-only: a key waits for the rest of the notes and changes nothing.
notes_editor
key x
"$CHECK" --shot "$WORK/e2e_notes_long.png"
key Escape

click_on ff00ff Beta
notes_editor
key ctrl+Home
type_text "typed "
key Escape
save_and_wait "$MAP"
root=$("$NOTESMAP" --notes-length "$MAP" Root) || fail "Root has no notes in the saved map"
[ "${root%% *}" = 2000000 ] || fail "Root's notes are not kept whole: $root"
[[ "$root" == "2000000 word1 word2 word3 "* ]] || fail "Root's notes changed: $root"
beta=$("$NOTESMAP" --notes-length "$MAP" Beta) || fail "Beta has no notes in the saved map"
[ "$beta" = "16 typed Beta notes" ] || fail "Beta's notes are not what was typed into them: $beta"

kill -0 "$PID" 2>/dev/null || fail "the program died (see $T/program.log)"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: long notes passed"
rm -rf "$T"
exit 0
