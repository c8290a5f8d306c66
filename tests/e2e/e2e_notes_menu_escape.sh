#!/usr/bin/env bash
# Esc after a Paste from the right-click menu of the Notes pop-up, under a
# window manager (openbox) on a private X server of 1,280 x 900. A map of
# Root, Alpha (filled cyan) and Beta (filled magenta); another program
# (brc_e2e_clip) holds 4,000 lines "clipped line N" on the clipboard. Alpha
# clicked, then six rounds, the menu's Paste chosen by keys and by a click
# in turn:
#   1. Ctrl+T shows the Notes pop-up with the keys;
#   2. Ctrl+End, "wordN " typed (on a line of its own after the first round);
#   3. a right-click in the notes shows the menu (the pop-up keeps the keys);
#      Down three times highlights Paste (below Copy and Cut);
#   4. Return, or a click on the highlighted entry, and Esc right after it,
#      as a quick hand presses it: the menu goes, the pop-up closes, the main
#      window has the keys and the map shows modified.
# After the rounds, Ctrl+S saves Alpha's notes "word1", the 4,000 lines,
# "word2", the lines again ... "word6" and the lines, and no notes on Root or
# Beta. The screen is kept as notes_menu_escape_failed.png in the work folder
# when a step fails.
# Usage: e2e_notes_menu_escape.sh <program> <checker> <clipboard helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start notes_menu_escape --need xwininfo -- "$0" "$@"
MAP="$T/menuesc.vbrk"
CLIPPID=
cleanup() {
    [ -n "$CLIPPID" ] && kill "$CLIPPID" 2>/dev/null && wait "$CLIPPID" 2>/dev/null
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
    kill "$WM" 2>/dev/null
}
trap cleanup EXIT

# The program's visible windows that are neither the main window nor the
# Notes pop-up ($1): a right-click menu, once it shows.
other_windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
        [ "$w" = "$WID" ] || [ "$w" = "$1" ] || echo "$w"
    done
}
# Waits for the right-click menu over the Notes pop-up $1 and prints its id.
wait_menu() {
    local until=$((SECONDS + 30)) m
    while [ $SECONDS -lt $until ]; do
        m=$(other_windows "$1" | head -n1)
        [ -n "$m" ] && { echo "$m"; return 0; }
        sleep 0.05
    done
    return 1
}
# Waits until the window $1 shows no more.
wait_unmapped() {
    local until=$((SECONDS + 30))
    while [ $SECONDS -lt $until ]; do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.05
    done
    return 1
}
# "x y width height" of the window $1.
geometry() {
    local info
    info=$(xwininfo -id "$1") || return 1
    echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
        "$(sed -n 's/^ *Width: *//p' <<<"$info") $(sed -n 's/^ *Height: *//p' <<<"$info")"
}

round() { # number, keys | mouse
    local n=$1 mode=$2 notes menu x y w h l t r b
    key ctrl+t
    notes=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up (round $n)"
    keys_in "$notes" "the Notes pop-up (round $n)"
    key ctrl+End
    [ "$n" -gt 1 ] && key Return
    type_text "word$n "
    keys_in "$notes" "the Notes pop-up after typing (round $n)"
    # The right-click in the lower half of the pop-up: its editor.
    read -r x y w h < <(geometry "$notes") || fail "no geometry of the Notes pop-up (round $n)"
    xdotool mousemove --sync $((x + w / 2)) $((y + h * 3 / 4)) click 3
    menu=$(wait_menu "$notes") || fail "the right-click showed no menu (round $n)"
    e2e_sync || fail "the program did not handle the right-click (round $n)"
    keys_in "$notes" "the Notes pop-up while its menu shows (round $n)"
    key Down Down Down
    if [ "$mode" = keys ]; then
        xdotool key --clearmodifiers Return Escape
    else
        # The highlighted entry (Qt's highlight colour), looked for in the
        # menu only (the map's selection frame has the same colour).
        read -r x y w h < <(geometry "$menu") || fail "no geometry of the menu (round $n)"
        read -r l t r b < <(wait_region_colour 308cc6 20 "$x" "$y" "$w" "$h" 20 0 30) \
            || fail "no highlighted entry in the menu (round $n)"
        xdotool mousemove --sync $(((l + r) / 2)) $(((t + b) / 2)) click 1 key --clearmodifiers Escape
    fi
    wait_unmapped "$menu" || fail "the menu did not go after Paste was chosen by $mode (round $n)"
    e2e_sync || fail "the program did not handle Esc (round $n)"
    wait_gone '^Notes$' 30 || fail "Esc after Paste by $mode did not close the Notes pop-up (round $n)"
    keys_in "$WID" "the main window after Esc (round $n)"
    e2e_running || fail "the program ended or reported an error (round $n, see $T/program.log)"
    title_is "[menuesc*] - Brindlecove" "after round $n"
}

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
python3 -c 'import sys; sys.stdout.write("\n".join("clipped line %d" % i for i in range(1, 4001)))' >"$T/clip.txt"
CLIPPED=$(tr '\n' ' ' <"$T/clip.txt")
coproc CLIPPROC { "$CLIP" --file "$T/clip.txt"; }
CLIPPID=$CLIPPROC_PID
read -r -t 30 ready <&"${CLIPPROC[0]}"
[ "$ready" = ready ] || fail "the clipboard helper did not take the clipboard"

e2e_open_map "$MAP"
title_is "[menuesc] - Brindlecove" "at the start"
click_colour 00ffff
keys_in "$WID" "the main window after the click on Alpha"

for n in 1 2 3 4 5 6; do
    if [ $((n % 2)) -eq 1 ]; then round "$n" keys; else round "$n" mouse; fi
done

save_and_wait "$MAP"
title_is "[menuesc] - Brindlecove" "after Ctrl+S"
TREE=$("$CHECK" "$MAP") || fail "the checker cannot read $MAP"
[ "$TREE" = "Root(Alpha,Beta)" ] || fail "the saved map: $TREE"
PARTS=$("$CHECK" --parts "$MAP") || fail "the checker cannot read the parts of $MAP"
EXPECTED="Root | notes:  | links: 0 | attachments: 0
Alpha | notes: word1 $CLIPPED word2 $CLIPPED word3 $CLIPPED word4 $CLIPPED word5 $CLIPPED word6 $CLIPPED | links: 0 | attachments: 0
Beta | notes:  | links: 0 | attachments: 0"
[ "$PARTS" = "$EXPECTED" ] || fail "the saved parts: $(cut -c1-300 <<<"$PARTS")"
exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: Esc after a Paste from the Notes pop-up's menu passed"
rm -rf "$T"
exit 0
