#!/usr/bin/env bash
# A caption longer than the automatic wrap count typed on the canvas, under a
# window manager: Alpha (filled cyan) is clicked, F2, Ctrl+A and a sentence
# of 105 characters typed. The editor (its background Alpha's cyan) wraps
# the sentence as it is typed, inside the view: once Enter stores it, the
# canvas draws Alpha's caption in as many lines, each as wide as the
# editor's line (the same breaks at the same width). Ctrl+S saves; the saved
# caption is the whole sentence. A new caption typed onto Beta (a key on the
# selected topic starts the edit) wraps the same way. The screens are saved
# as e2e_caption_wrap_*.png in the work folder.
# Usage: e2e_caption_wrap.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3
SENTENCE="A clear way to contact us by phone, by e-mail and by the form that stands on every page of the new site"

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start captwrap -- "$0" "$@"
MAP="$T/wrap.vbrk"

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"

e2e_open_map "$MAP"
wait_colour 00ffff 30 || fail "Alpha does not show on the screen"

# Clicks the topic shown in the colour $1, then moves the mouse out of the
# way of the text.
click_topic() {
    click_colour "$1"
    xdotool mousemove --sync 5 5
    e2e_sync "" 60 || fail "the program did not handle the mouse move"
}

# The rows of text in the box of the colour $1 on the screen ("box l t r b"
# first, then "row top bottom left right" lines), saved into the file $2.
rows_of() {
    "$CHECK" --rows "$1" >"$2" || fail "the colour $1 is not on the screen"
}

# Fails unless the box of the file $1 lies inside the main window.
inside_window() {
    local x y w h l t r b
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    read -r _ l t r b < <(grep '^box' "$1")
    if [ "$l" -lt "$x" ] || [ "$t" -lt "$y" ] || [ "$r" -ge $((x + w)) ] || [ "$b" -ge $((y + h)) ]; then
        fail "$2: the editor ($l,$t)-($r,$b) runs out of the window ($x,$y ${w}x$h)"
    fi
}

# Fails unless the text rows of the files $1 (the editor) and $2 (the
# canvas) are as many and each as wide, give or take 2 pixels.
same_lines() {
    local ed cv n
    mapfile -t ed < <(awk '$1 == "row" { print $5 - $4 }' "$1")
    mapfile -t cv < <(awk '$1 == "row" { print $5 - $4 }' "$2")
    [ "${#ed[@]}" -ge 3 ] || fail "$3: the editor shows ${#ed[@]} line(s), not the wrapped sentence"
    [ "${#ed[@]}" -eq "${#cv[@]}" ] || fail "$3: the editor shows ${#ed[@]} lines, the canvas ${#cv[@]}"
    for ((n = 0; n < ${#ed[@]}; n++)); do
        local d=$((ed[n] - cv[n]))
        [ "${d#-}" -le 2 ] || fail "$3: line $((n + 1)) is ${ed[n]} pixels wide in the editor, ${cv[n]} on the canvas"
    done
}

click_topic 00ffff
key F2
key ctrl+a
type_text "$SENTENCE" 20
"$CHECK" --shot "$WORK/e2e_caption_wrap_editor.png"
rows_of 00ffff "$T/editor.rows"
inside_window "$T/editor.rows" "Alpha"
key Return
"$CHECK" --shot "$WORK/e2e_caption_wrap_stored.png"
rows_of 00ffff "$T/canvas.rows"
same_lines "$T/editor.rows" "$T/canvas.rows" "Alpha"

# A new caption typed onto the selected Beta.
click_topic ff00ff
type_text "$SENTENCE" 20
"$CHECK" --shot "$WORK/e2e_caption_wrap_typed.png"
rows_of ff00ff "$T/typed.rows"
inside_window "$T/typed.rows" "Beta"
key Return
rows_of ff00ff "$T/typed_canvas.rows"
same_lines "$T/typed.rows" "$T/typed_canvas.rows" "Beta"

save_and_wait "$MAP"
WANT="Root($SENTENCE,$SENTENCE)"
GOT=$("$CHECK" "$MAP" | head -n1)
[ "$GOT" == "$WANT" ] || fail "the saved map reads $GOT, not $WANT"
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: caption wrap passed"
