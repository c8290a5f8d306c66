#!/usr/bin/env bash
# Keys go where a person looks, under a real window manager (openbox) on a
# private X server of 1,600 x 1,000. One start of the program:
#   1. the pop-ups: with "Alpha" selected, text typed at once after Ctrl+T
#      goes into the Notes pop-up, and Esc hands the keys back to the map
#      (Insert adds "Gamma" under Alpha); text typed at once after Topic >
#      Show Hyperlinks and Topic > Show Attachments stays in those pop-ups
#      (a click on the empty canvas closes each: a caption editor opened by
#      the text would keep it as Alpha's caption; Insert then adds "Delta"
#      and "Epsilon" to the central topic); each pop-up's screen is saved as
#      popup_notes.png, popup_hyperlinks.png and popup_attachments.png;
#   2. twenty Word outline imports in a row (File > Import > Split and
#      Import Word Outline), each followed at once by Insert and a caption
#      ("K1" to "K20") that must reach the map;
#   3. after Ctrl+S the saved map holds all of it;
#   4. Ctrl+W closes the map and the start page lists it under Recent Maps:
#      a double click on it opens the map unmodified (File > Exit ends the
#      program without a question);
# then the shell and panel tests of the pop-ups' keys, the keys after a
# progress window, the start page's double click, the document editor's
# topic and the keys after the map's Clear Filter button, and the wait's
# test of a drag begun inside the work (only an X server's drag waits for
# the button), run on the same display.
# Usage: e2e_focus_wm.sh <program> <checker> <shell tests> <panel tests> <work folder> <wait tests>.
# Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
TESTS=$3
PANEL_TESTS=$4
WORK=$5
WAIT_TESTS=$6
HERE=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start focus --screen 1600x1000 -- "$0" "$@"
MAP="$T/parts.vbrk"
DOCX="$T/outline.docx"
"$CHECK" --make-outline "$DOCX" || fail "cannot write $DOCX"
echo "attached" >"$T/note.txt"
"$CHECK" --make-parts "$MAP" "$T/note.txt" || fail "cannot write $MAP"

# Text typed at once, without waiting for the program (key, type_text,
# wait_shown, wait_gone and the other waits are e2e_common.sh's).
typed() { xdotool type --delay 40 "$1"; }
click_empty() { # the canvas above and left of Alpha, where no topic is
    local l t r b
    read -r l t r b < <("$CHECK" --bounds 00ffff) || fail "Alpha is not on the screen"
    xdotool mousemove --sync $((l - 200)) $((t - 150)) click 1
    e2e_sync || fail "the program did not handle the click on the canvas"
}

e2e_open_map "$MAP"

# 1. The pop-ups.
click_colour 00ffff
xdotool key --clearmodifiers ctrl+t
typed "Typed at once"
e2e_sync || fail "the program did not handle the text typed into the Notes pop-up"
shot "$WORK/popup_notes.png"
key Escape
key Insert
typed Gamma
key Return

click_colour 00ffff
xdotool key --clearmodifiers alt+o s
typed xyz
e2e_sync || fail "the program did not handle the text typed into the Hyperlinks pop-up"
shot "$WORK/popup_hyperlinks.png"
click_empty
key Insert
typed Delta
key Return

click_colour 00ffff
xdotool key --clearmodifiers alt+o w
typed xyz
e2e_sync || fail "the program did not handle the text typed into the Attachments pop-up"
shot "$WORK/popup_attachments.png"
click_empty
key Insert
typed Epsilon
key Return
save_and_wait "$MAP"
PARTS=$("$CHECK" --parts "$MAP") || fail "checker cannot read $MAP"
echo "$PARTS"
[ "$(sed -n 2p <<<"$PARTS")" = "Alpha | notes: Typed at once | links: 2 | attachments: 1" ] \
    || fail "Alpha after the pop-ups: $(sed -n 2p <<<"$PARTS")"
TREE=$("$CHECK" "$MAP")
[ "$TREE" = "Root(Alpha(Gamma),Beta,Delta,Epsilon)" ] || fail "the keys after the pop-ups made: $TREE"

# 2. Twenty imports, each followed at once by keys for the map.
echo "imports from ${SECONDS}s"
for i in $(seq 1 20); do
    key ctrl+Home alt+f
    key i
    key s
    wait_shown "^Open" 30 >/dev/null || fail "import $i: no file dialog"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 2 "$DOCX"
    xdotool key --clearmodifiers Return
    wait_gone "^Open" 30 || fail "import $i: the file dialog stayed"
    # The import of two headings has begun once the program handled the
    # Return; its progress window, shown or not, has gone once it ended.
    e2e_sync || fail "import $i: the program does not answer"
    wait_gone "^Importing" 60 || fail "import $i did not end"
    xdotool key --clearmodifiers Insert
    typed "K$i"
    xdotool key --clearmodifiers Return
done
echo "imports done at ${SECONDS}s"
save_and_wait "$MAP"
TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
for i in $(seq 1 20); do
    grep -q "[(,]K$i[,)]" <<<"$TREE" || fail "the keys after import $i did not reach the map: $TREE"
done

# 3. Closed, then opened again by a double click in the start page's list.
key ctrl+w
wait_colour 1a5fa8 30 0 || fail "the start page shows no links"
read -r L TOP _ _ < <("$CHECK" --bounds 1a5fa8 0) || fail "the start page shows no links"
# The first row of Recent Maps: level with the first link of the New Map
# column, right of the left column's links.
xdotool mousemove --sync $((L + 40)) $((TOP + 6)) click --repeat 2 --delay 80 1
wait_title "$WID" "[parts] - Brindlecove" 30 || fail "the double click opened no map: $(xdotool getwindowname "$WID")"
e2e_sync || fail "the program does not answer after the double click"
shot "$WORK/start_page_double_click.png"
[[ "$(xdotool getwindowname "$WID")" == "[parts] - Brindlecove" ]] \
    || fail "the double click left the map modified: $(xdotool getwindowname "$WID")"
exit_by_file_menu
PID=
[ "$("$CHECK" "$MAP")" = "$TREE" ] || fail "the map changed after the double click"

# 4. The shell and panel tests of the same behaviour, on this display.
echo "tests from ${SECONDS}s"
under_wm() { # test program, test class and functions
    QT_QPA_PLATFORM=xcb "$@" >>"$T/tests.log" 2>&1 || {
        grep -E "^FAIL" -A2 "$T/tests.log"
        fail "$2 failed under openbox (see $T/tests.log)"
    }
}
under_wm "$TESTS" TestPopUpKeys
under_wm "$TESTS" TestKeysAfterProgress
under_wm "$TESTS" TestWelcomePage doubleClickOnARowOpensTheMapUnmodified
under_wm "$PANEL_TESTS" TestDocEditorFollowsSelection "editorShowsTheSelectedTopic:a click on A"
under_wm "$PANEL_TESTS" TestFilterSidebar keysGoToTheMapAfterClearFilter
under_wm "$WAIT_TESTS" TestKzWait aDragBegunInsideTheWorkEndsWithIt
echo "tests done at ${SECONDS}s"
grep -E "^Totals" "$T/tests.log"
kill "$WM" 2>/dev/null
echo "e2e focus: passed"
rm -rf "$T"
exit 0
