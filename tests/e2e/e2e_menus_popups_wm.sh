#!/usr/bin/env bash
# Menu keys, pop-ups and the full-screen notice under a real window manager
# (openbox) on a private X server of 1,600 x 1,000. One start of the program
# with a map of "Root", "Alpha" and "Beta" (magenta):
#   1. Beta selected, the map zoomed in and scrolled to its top (Beta lies
#      below the screen): Ctrl+T opens the Notes pop-up wholly on the screen
#      (pop_up_at_the_edge.png), and "Seen" typed at once goes into it; Esc
#      closes it;
#   2. F11: the notice "Press [F11] to switch back to normal mode" shows above
#      the full-screen window (full_screen_notice.png); F11 again;
#   3. Beta's document editor open beside the map, with the keys: "one",
#      then Alt+E, A (the editor's Select All) and "two", twice more with
#      "three" and "four": the saved document reads "four";
#   4. the map with the keys, the editor open: ten Word outline imports by
#      Alt+F, I, S, each of which must happen;
#   5. Ctrl+S: the saved map holds Beta's notes "Seen", ten imported
#      chapters and Beta's document "four"; File > Exit.
# Usage: e2e_menus_popups_wm.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3
HERE=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start menus_popups --screen 1600x1000 --need xwininfo -- "$0" "$@"
MAP="$T/parts.vbrk"
DOCX="$T/outline.docx"
"$CHECK" --make-outline "$DOCX" || fail "cannot write $DOCX"
echo "attached" >"$T/note.txt"
"$CHECK" --make-parts "$MAP" "$T/note.txt" || fail "cannot write $MAP"

# Text typed at once, without waiting for the program (key, type_text,
# wait_shown, wait_gone and the other waits are e2e_common.sh's).
typed() { xdotool type --delay 40 "$1"; }
click_beta() { # a click on Beta (magenta), once it shows
    local at
    wait_colour ff00ff 30 || fail "Beta does not show on the screen"
    at=$(BRC_E2E_SHOT="$WORK/menus_locate_beta.png" "$CHECK" --locate ff00ff) || fail "Beta is not on the screen"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
    e2e_sync || fail "the program did not handle the click on Beta"
}
geometry() { # window id: "x y width height" on the screen
    local info
    info=$(xwininfo -id "$1") || return 1
    echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
        "$(sed -n 's/^ *Width: *//p' <<<"$info") $(sed -n 's/^ *Height: *//p' <<<"$info")"
}

e2e_open_map "$MAP"

# 1. The Notes pop-up of a topic out of sight.
click_beta
# Zoomed in and scrolled with the wheel to the map's top: Beta, below the
# central topic, lies below the screen.
for _ in $(seq 1 10); do key ctrl+plus; done
xdotool click --repeat 60 --delay 30 4
e2e_sync || fail "the program did not handle the wheel"
until=$((SECONDS + 30))
while "$CHECK" --bounds ff00ff >/dev/null 2>&1 && [ $SECONDS -lt $until ]; do sleep 0.2; done
"$CHECK" --bounds ff00ff >/dev/null 2>&1 && fail "Beta is still in sight after the scroll"
xdotool key --clearmodifiers ctrl+t
typed "Seen"
NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
e2e_sync || fail "the program did not handle the text typed into the pop-up"
shot "$WORK/pop_up_at_the_edge.png"
read -r X Y W H < <(geometry "$NOTES") || fail "no geometry of the Notes pop-up"
echo "Notes pop-up: ${W}x${H} at ${X},${Y}"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + W)) -le 1600 ] && [ $((Y + H)) -le 1000 ] \
    || fail "the Notes pop-up (${W}x${H} at ${X},${Y}) is not wholly on the 1600x1000 screen"
key Escape
wait_gone '^Notes$' 10 || fail "Esc did not close the Notes pop-up"

# 2. The full-screen notice.
xdotool key --clearmodifiers F11
# The notice (in its blue) slides in at the bottom right of the screen and
# stays 4 seconds; blue pixels elsewhere (a topic's link icons) are not it.
# Only the screen's bottom right is looked at, again and again, and the look
# that shows the notice is the picture kept.
SEEN=$(wait_region_colour 0d8bf2 8 600 500 1000 500 200 900 60 "$WORK/full_screen_notice.png") \
    || fail "no notice shows above the full-screen window (blue pixels: ${SEEN:-none}; see full_screen_notice.png)"
echo "the notice at: $SEEN"
key F11

# 3. Beta's document editor with the keys: the editor's Select All, each time.
for _ in $(seq 1 10); do key ctrl+minus; done
click_beta
key ctrl+y
typed "one"
for word in two three four; do
    key alt+e
    key a
    type_text "$word"
done
shot "$WORK/menu_keys_editor.png"

# 4. Ten imports by the menu keys, the map with the keys, the editor open.
click_beta
save_and_wait "$MAP"
DOC=$("$CHECK" --doc "$MAP" Beta)
[ "$DOC" = "four" ] || fail "after the editor's Select All by Alt+E, A, Beta's document reads \"$DOC\", not \"four\""
for i in $(seq 1 10); do
    # The central topic selected: the import asks no place.
    key ctrl+Home alt+f
    key i
    key s
    wait_shown "^Open" 30 >/dev/null || fail "import $i: Alt+F, I, S opened no file dialog"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 2 "$DOCX"
    xdotool key --clearmodifiers Return
    wait_gone "^Open" 30 || fail "import $i: the file dialog stayed"
    # The import has begun once the program handled the Return; its
    # progress window (when it shows) has gone once it ended.
    e2e_sync || fail "import $i: the program does not answer"
    wait_gone "^Importing" 60 || fail "import $i did not end"
done

# 5. What the saved map holds.
save_and_wait "$MAP"
PARTS=$("$CHECK" --parts "$MAP") || fail "checker cannot read $MAP"
grep -qx "Beta | notes: Seen | links: 0 | attachments: 0" <<<"$PARTS" \
    || fail "Beta's notes were not typed into the pop-up: $(grep '^Beta' <<<"$PARTS")"
TREE=$("$CHECK" "$MAP")
CHAPTERS=$(grep -o "Chapter" <<<"$TREE" | wc -l)
[ "$CHAPTERS" -eq 10 ] || fail "$CHAPTERS of 10 imports happened: $TREE"
DOC=$("$CHECK" --doc "$MAP" Beta)
[ "$DOC" = "four" ] || fail "after the imports Beta's document reads \"$DOC\", not \"four\""
exit_by_file_menu
PID=
kill "$WM" 2>/dev/null
echo "e2e menus and pop-ups: passed"
rm -rf "$T"
exit 0
