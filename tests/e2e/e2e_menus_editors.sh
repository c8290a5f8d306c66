#!/usr/bin/env bash
# The right-click menu of the document editor, its
# entries chosen by keys and by mouse, under a window manager (openbox) on a
# private X server of 1,280 x 900. The sample map "Project Plan" (central
# topic "Website Relaunch"), another program (brc_e2e_clip) holding a text
# of 1,800 lines (about 97 KB) on the clipboard. Twice, once choosing the
# menu entries with Down and Return, once by clicking them:
#   1. Ctrl+Y shows the central topic's document with the keys;
#   2. "abc" typed;
#   3. a right-click in the document, Down 11 times (Undo, Paste and Select
#      All are the entries that can be chosen: Paste), Return or a click;
#   4. "hello world" typed;
#   5. a right-click in the document, Down 10 times (Undo), Return or a
#      click.
# After each action the program lives, answers and the main window has the
# keys; then "Z" typed goes into the document, a click on the central topic
# gives the map the keys and Ctrl+S writes "abc", the
# 1,800 lines and "Z" as the central topic's document (the undo took back
# "hello world"). The screens of the menus
# are kept as menus_editors_*.png in the work folder.
# Usage: e2e_menus_editors.sh <program> <checker> <clipboard helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" menus_editors
e2e_fail_keeps_screen menus_editors
e2e_start_wm
CLIPPID=
cleanup() {
    [ -n "$CLIPPID" ] && kill "$CLIPPID" 2>/dev/null && wait "$CLIPPID" 2>/dev/null
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
    kill "$WM" 2>/dev/null
}
trap cleanup EXIT

SAMPLE="$(dirname "$BIN")/Samples/Project Plan.vbrk"
[ -f "$SAMPLE" ] || fail "no sample map $SAMPLE"
ROOT="Website Relaunch"
TEXT="$T/clip.txt"
python3 -c 'import sys; sys.stdout.write("\n".join("Line %d: the quick brown fox jumps over the lazy dog" % i for i in range(1, 1801)))' >"$TEXT"
LINES=$(cat "$TEXT")
coproc CLIPPROC { "$CLIP" --file "$TEXT"; }
CLIPPID=$CLIPPROC_PID
read -r -t 30 ready <&"${CLIPPROC[0]}"
[ "$ready" = ready ] || fail "the clipboard helper did not take the clipboard"

# The program lives, has handled everything sent to it and its main window
# has the keys (what: $1).
steady() {
    e2e_sync "" 120 || fail "the program does not answer after $1"
    e2e_running || fail "the program ended or reported an error after $1 (see $T/program.log)"
    local until=$((SECONDS + 30))
    while [ $SECONDS -lt $until ]; do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] && return 0
        sleep 0.1
    done
    fail "after $1 the keys are in \"$(xdotool getactivewindow getwindowname 2>/dev/null)\", not the main window"
}

# A point of the window at the fractions $1 $2 of its width and height.
window_point() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    echo "$((X + WIDTH * $1 / 100)) $((Y + HEIGHT * $2 / 100))"
}

# A right-click at the screen point "$1", then Down $2 times; the entry
# chosen by Return ($3 = keys) or by a click on it ($3 = mouse): the
# highlighted entry (Qt's highlight colour) of the menu below the pointer is
# clicked. The menu's screen
# goes to menus_editors_$4.png.
menu_entry() {
    local x y
    # shellcheck disable=SC2086 # "x y"
    xdotool mousemove --sync $1 click 3
    e2e_sync "" 60 || fail "the program did not handle the right-click ($4)"
    local i
    for ((i = 0; i < $2; i++)); do xdotool key --clearmodifiers Down; done
    e2e_sync "" 60 || fail "the program did not handle the Down keys ($4)"
    e2e_fb_shot "$WORK/menus_editors_$4.png"
    if [ "$3" = keys ]; then
        xdotool key --clearmodifiers Return
    else
        # The menu opens at the pointer: its highlighted entry, looked for
        # there only (the map's selection frame has the same colour).
        local l t r b
        read -r x y <<<"$1"
        read -r l t r b < <(wait_region_colour 308cc6 20 "$x" "$y" 320 420 40 0 30) \
            || fail "no highlighted menu entry below the pointer ($4)"
        xdotool mousemove --sync $(((l + r) / 2)) $(((t + b) / 2)) click 1
    fi
}

run_document() { # keys | mouse
    local mode=$1 map="$T/plan-$1.vbrk" doc
    cp "$SAMPLE" "$map" || fail "cannot copy the sample"
    e2e_open_map "$map"
    steady "the start ($mode)"
    local in_doc
    in_doc=$(window_point 62 55)

    key ctrl+y
    steady "Ctrl+Y ($mode)"
    type_text abc
    steady "typing \"abc\" ($mode)"
    menu_entry "$in_doc" 11 "$mode" "doc_paste_$mode"
    steady "Paste from the document's menu ($mode)"
    type_text "hello world"
    steady "typing \"hello world\" ($mode)"
    menu_entry "$in_doc" 10 "$mode" "doc_undo_$mode"
    steady "Undo from the document's menu ($mode)"
    type_text Z
    steady "typing \"Z\" ($mode)"
    # The window's shortcuts do not reach its menus from the document
    # editor: a click on the central topic gives the map the keys.
    # shellcheck disable=SC2086
    xdotool mousemove --sync $(window_point 31 55) click 1
    steady "the click on the central topic ($mode)"
    save_and_wait "$map" 120
    doc=$("$CHECK" --doc "$map" "$ROOT") || fail "cannot read the document of $map"
    [ "$doc" = "abc${LINES}Z" ] \
        || fail "the saved document ($mode) is not \"abc\", the 1,800 lines and \"Z\": $(head -c 200 <<<"$doc") ... $(tail -c 200 <<<"$doc") ($(wc -l <<<"$doc") lines)"

    exit_by_file_menu
    wait "$PID"
    local rc=$?
    PID=
    [ $rc -eq 0 ] || fail "the program ended with $rc ($mode)"
}

run_document keys
run_document mouse
echo "e2e: the editors' right-click menus passed"
rm -rf "$T"
exit 0
