#!/usr/bin/env bash
# Keys while an editor or a pop-up has them, under a window manager (openbox)
# on a private X server of 1,280 x 900. A map of Root, Alpha (cyan; its
# document holds a paragraph longer than the editor takes, so it shows
# read-only) and Beta (magenta, a hyperlink; its document reads "Short"):
#   1. Alpha's document (a click, Ctrl+Y): Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+Z and
#      Ctrl+X there change nothing, on the map neither (the title keeps no
#      "*"); Ctrl+Y hides the editor;
#   2. Beta's document: "Q" typed, Ctrl+S saves the map with it (the title
#      loses its "*"), the editor keeps the keys ("R" goes in);
#   3. Beta's Notes pop-up (Ctrl+T): "note" typed, Ctrl+S saves the map with
#      it, the pop-up keeps the keys (" more" goes in); Ctrl+Y there runs
#      Redo and Document: the document editor takes the keys ("Y" goes into
#      Beta's document); from the Hyperlinks pop-up (Topic > Show
#      Hyperlinks) Ctrl+M shows the image library; Qt never reports an
#      ambiguous shortcut;
#   4. Insert adds "Gamma" under Beta, Ctrl+Shift+O shows the outline, Ctrl+N
#      a new map, Ctrl+W closes it: the outline of the first map has the keys
#      at once, Ctrl+S saves it and Ctrl+O opens the file dialog;
# the saved map holds Root(Alpha,Beta(Gamma)), Beta's document "QRYShort"
# and its notes "note more". Screens: keys_readonly_doc.png,
# keys_outline_after_close.png in the work folder.
# Usage: e2e_keys_editors.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
fail() {
    echo "e2e keys: FAILED: $*" >&2
    e2e_fb_shot "$WORK/keys_editors_failed.png"
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null
    [ -n "${WM:-}" ] && kill "$WM" 2>/dev/null
    exit 1
}
e2e_private_session "$WORK" keyseditors
MAP="$T/docs.vbrk"
e2e_start_wm
trap 'kill "$WM" 2>/dev/null' EXIT

click_on() { # colour, what
    local at
    at=$(BRC_E2E_SHOT="$WORK/keys_editors_locate.png" "$CHECK" --locate "$1") || fail "$2 is not on the screen"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
    e2e_sync || fail "the program did not handle the click on $2"
}
# The window that has the keyboard is $1 (what: $2).
keys_in() {
    local until=$((SECONDS + 30))
    while [ $SECONDS -lt $until ]; do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the keys are not in $2 but in \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""
}
title_is() { # title, what
    wait_title "$WID" "$1" 10 && [ "$(xdotool getwindowname "$WID")" = "$1" ] \
        || fail "$2: the title reads \"$(xdotool getwindowname "$WID")\", not \"$1\""
}

"$CHECK" --make-docs "$MAP" || fail "cannot write $MAP"
"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[docs] - Brindlecove" 30 || fail "the map did not open: $(xdotool getwindowname "$WID")"
e2e_sync || fail "the program does not answer"

# 1. The read-only document refuses the editing keys.
click_on 00ffff Alpha
key ctrl+y
keys_in "$WID" "the main window with Alpha's document"
for k in ctrl+b ctrl+i ctrl+u ctrl+z ctrl+x; do
    key "$k"
    title_is "[docs] - Brindlecove" "after $k in the read-only document"
done
e2e_fb_shot "$WORK/keys_readonly_doc.png"
key ctrl+y

# 2. Ctrl+S from Beta's document.
click_on ff00ff Beta
key ctrl+y
key ctrl+Home
type_text Q
save_and_wait "$MAP"
title_is "[docs] - Brindlecove" "after Ctrl+S in the document editor"
[ "$("$CHECK" --doc "$MAP" Beta)" = QShort ] || fail "Beta's saved document: $("$CHECK" --doc "$MAP" Beta)"
type_text R

# 3. The Notes pop-up: Ctrl+S saves; Ctrl+Y there is the editor's own Redo.
key ctrl+t
NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
keys_in "$NOTES" "the Notes pop-up"
type_text note
save_and_wait "$MAP"
title_is "[docs] - Brindlecove" "after Ctrl+S in the Notes pop-up"
keys_in "$NOTES" "the Notes pop-up after Ctrl+S"
type_text " more"
key ctrl+z
key ctrl+y
keys_in "$NOTES" "the Notes pop-up after Ctrl+Z and Ctrl+Y"
key Escape
wait_gone '^Notes$' 30 || fail "Esc did not close the Notes pop-up"
keys_in "$WID" "the main window after Esc in the Notes pop-up"

# The Hyperlinks pop-up: Ctrl+Y runs Redo and Document (the document editor
# takes the keys), Ctrl+M shows the image library.
xdotool key --clearmodifiers alt+o s
LINKS=$(wait_shown '^Hyperlinks$' 30) || fail "Topic > Show Hyperlinks showed no pop-up"
keys_in "$LINKS" "the Hyperlinks pop-up"
key ctrl+y
keys_in "$WID" "the main window after Ctrl+Y in the Hyperlinks pop-up"
type_text Y
# Ctrl+Y in the editor, with nothing to redo there, hides it: the map has the keys.
key ctrl+y
keys_in "$WID" "the main window after Ctrl+Y in the document editor"
xdotool key --clearmodifiers alt+o s
LINKS=$(wait_shown '^Hyperlinks$' 30) || fail "Topic > Show Hyperlinks showed no pop-up again"
keys_in "$LINKS" "the Hyperlinks pop-up again"
key ctrl+m
e2e_fb_shot "$WORK/keys_image_library.png"
grep -i "ambiguous" "$T/program.log" && fail "Qt reported an ambiguous shortcut (see $T/program.log)"

# 4. Ctrl+W onto a map shown in its outline.
xdotool windowfocus --sync "$WID" 2>/dev/null
click_on ff00ff Beta
key Insert
type_text Gamma
key Return
key ctrl+shift+o
key ctrl+n
wait_title "$WID" "] - Brindlecove" 10
key ctrl+w
title_is "[docs*] - Brindlecove" "after Ctrl+W"
e2e_fb_shot "$WORK/keys_outline_after_close.png"
save_and_wait "$MAP"
title_is "[docs] - Brindlecove" "after Ctrl+S in the outline"
key ctrl+o
wait_shown '^Brindlecove$' 30 >/dev/null || fail "Ctrl+O in the outline opened no file dialog"
key Escape
wait_gone '^Brindlecove$' 30 || fail "Esc did not close the file dialog"
keys_in "$WID" "the main window after the file dialog"

TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
[ "$TREE" = "Root(Alpha,Beta(Gamma))" ] || fail "the saved map: $TREE"
[ "$("$CHECK" --doc "$MAP" Beta)" = QRYShort ] || fail "Beta's saved document: $("$CHECK" --doc "$MAP" Beta)"
PARTS=$("$CHECK" --parts "$MAP") || fail "checker cannot read the parts of $MAP"
grep -qx "Beta | notes: note more | links: 1 | attachments: 0" <<<"$PARTS" || fail "the parts: $PARTS"
exit_by_file_menu
echo "e2e: keys in editors passed"
rm -rf "$T"
exit 0
