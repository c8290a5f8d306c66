#!/usr/bin/env bash
# Long text on the clipboard, under a window manager (openbox) on a private X
# server of 1,280 x 900, with the map of Root, Alpha (cyan) and Beta; another
# program (brc_e2e_clip) owns the clipboard:
#   1. the central topic selected, Ctrl+V of one line of 30,000 characters
#      asks whether to paste it as notes: the box lies within the screen; Esc
#      (Cancel) leaves the map unmodified, the main window with the keys.
#      Ctrl+V again and No: the question whether the first line becomes the
#      central topic, within the screen too; Esc leaves the map unmodified.
#   2. Alpha's Notes pop-up (Ctrl+T) and Ctrl+V of one paragraph of 50,000
#      characters: the first 40,000 go in (a paragraph takes no more), no box
#      takes the keys; "abc" typed after them is refused; Esc closes the
#      pop-up.
#   3. Ctrl+H (Add Hyperlink) on Alpha, Ctrl+V of the same paragraph into
#      the address: the first 40,000 characters go in (as a caption being
#      edited takes in a line), "xyz" typed after them is refused, and the
#      window answers each key at once; Return (OK) adds the link, and
#      the topic's Hyperlinks pop-up, which shows it, closes on Esc.
#   4. Ctrl+S: the saved map is Root(Alpha,Beta) with its line, Alpha's
#      notes and its one hyperlink's address the first 40,000 characters of
#      the line.
# The boxes' screens are kept as paste_long_notes_question.png,
# and paste_long_caption_question.png in the work
# folder.
# Usage: e2e_paste_long.sh <program> <checker> <clipboard helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start pastelong -- "$0" "$@"
MAP="$T/long.vbrk"
CLIPPID=
cleanup() {
    [ -n "$CLIPPID" ] && kill "$CLIPPID" 2>/dev/null && wait "$CLIPPID" 2>/dev/null
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
    kill "$WM" 2>/dev/null
}
trap cleanup EXIT

# Another program copies: one line of $1 characters.
copy_line() {
    [ -n "$CLIPPID" ] && kill "$CLIPPID" 2>/dev/null && wait "$CLIPPID" 2>/dev/null
    coproc CLIPPROC { "$CLIP" --line "$1"; }
    CLIPPID=$CLIPPROC_PID
    local ready
    read -r -t 30 ready <&"${CLIPPROC[0]}"
    [ "$ready" = ready ] || fail "the clipboard helper did not take the clipboard"
}

# The program's message box (titled with the program's name alone; another
# one than the window $2, when given): its id, after checking that it lies
# wholly on the screen; its screen goes to $1.
box_on_screen() {
    local id X Y WIDTH HEIGHT until=$((SECONDS + 30))
    while [ $SECONDS -lt $until ]; do
        id=$(xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null | grep -vx "${2:-none}" | head -n1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no message box showed ($1)"
    e2e_sync "$id" 60 || fail "the message box does not answer ($1)"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    e2e_fb_shot "$WORK/$1"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 900 ] \
        || fail "the message box lies at $X,$Y, $WIDTH x $HEIGHT, beyond the screen of 1280 x 900 (see $1)"
    echo "$id"
}

"$CHECK" --make "$MAP" || fail "cannot write $MAP"
BEFORE=$("$CHECK" "$MAP") || fail "cannot read $MAP"
e2e_open_map "$MAP"
UNMODIFIED=$(xdotool getwindowname "$WID")

# 1. The paste questions, each cancelled.
copy_line 30000
key ctrl+Home
key ctrl+v
BOX=$(box_on_screen paste_long_notes_question.png) || exit 1
keys_in "$BOX" "the question"
key Escape
wait_gone '^Brindlecove$' 30 || fail "Esc did not close the question whether to paste as notes"
e2e_sync || fail "the program does not answer after the first question"
keys_in "$WID" "the main window after the first Cancel"
[ "$(xdotool getwindowname "$WID")" = "$UNMODIFIED" ] \
    || fail "Cancel at the notes question left the map modified: $(xdotool getwindowname "$WID")"

key ctrl+v
BOX=$(box_on_screen paste_long_notes_question.png) || exit 1
keys_in "$BOX" "the question"
key alt+n
BOX=$(box_on_screen paste_long_caption_question.png "$BOX") || exit 1
keys_in "$BOX" "the second question"
key Escape
wait_gone '^Brindlecove$' 30 || fail "Esc did not close the question about the central topic"
e2e_sync || fail "the program does not answer after the second question"
keys_in "$WID" "the main window after the second Cancel"
[ "$(xdotool getwindowname "$WID")" = "$UNMODIFIED" ] \
    || fail "Cancel at the central-topic question left the map modified: $(xdotool getwindowname "$WID")"

# 2. The Notes pop-up takes what fits of a paragraph of 50,000 characters; the keys stay in it.
click_colour 00ffff
key ctrl+t
NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
keys_in "$NOTES" "the Notes pop-up"
copy_line 50000
key ctrl+v
e2e_sync || fail "the program did not paste into the notes"
keys_in "$NOTES" "the Notes pop-up after the paste"
type_text abc
key Escape
wait_gone '^Notes$' 30 || fail "Esc did not close the Notes pop-up"

# 3. The hyperlink's address takes what fits of the same paragraph.
key ctrl+h
LINKDLG=$(wait_shown "^Edit Hyperlink" 30) || fail "Ctrl+H showed no hyperlink dialog"
keys_in "$LINKDLG" "the hyperlink dialog"
key ctrl+v
keys_in "$LINKDLG" "the hyperlink dialog after the paste"
for k in x y z; do
    xdotool key --clearmodifiers "$k"
    e2e_x --sync "$LINKDLG" 4 || fail "the hyperlink dialog did not answer the key $k within 4 s after the paste"
done
e2e_fb_shot "$WORK/paste_long_hyperlink.png"
key Return
until=$((SECONDS + 30))
while xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$LINKDLG" && [ $SECONDS -lt $until ]; do sleep 0.1; done
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$LINKDLG" && fail "Return did not close the hyperlink dialog"
e2e_sync || fail "the program does not answer after the hyperlink dialog"
# The topic's Hyperlinks pop-up shows the new link, with the keys; Esc closes it.
LINKS=$(wait_shown '^Hyperlinks' 30) || fail "the Hyperlinks pop-up did not show after the link was added"
keys_in "$LINKS" "the Hyperlinks pop-up"
e2e_fb_shot "$WORK/paste_long_hyperlinks_popup.png"
key Escape
wait_gone '^Hyperlinks' 30 || fail "Esc did not close the Hyperlinks pop-up"
keys_in "$WID" "the main window after the Hyperlinks pop-up"

# 4. What the saved map holds.
save_and_wait "$MAP"
TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
[ "$TREE" = "$BEFORE" ] || fail "the map's topics changed: $TREE"
PARTS=$("$CHECK" --parts "$MAP") || fail "checker cannot read the parts of $MAP"
ALPHA=$(sed -n 2p <<<"$PARTS")
# The helper's line: "lorem ipsum dolor sit amet " over and over, cut at
# 50,000; a paragraph takes its first 40,000.
LINE=$(python3 -c 'print(("lorem ipsum dolor sit amet " * 1852)[:40000].strip())')
[ "$ALPHA" = "Alpha | notes: $LINE | links: 1 | attachments: 0" ] \
    || fail "Alpha after the pastes: ${ALPHA:0:200}... (${#ALPHA} characters)"
ADDRESS=$("$CHECK" --links "$MAP" Alpha) || fail "checker cannot read Alpha's hyperlinks"
[ "$ADDRESS" = "$LINE" ] || fail "Alpha's hyperlink after the paste: ${ADDRESS:0:200}... (${#ADDRESS} characters)"
[ "$(sed -n 1p <<<"$PARTS")" = "Root | notes:  | links: 0 | attachments: 0" ] \
    || fail "the central topic changed: $(sed -n 1p <<<"$PARTS" | cut -c1-200)"
exit_by_file_menu
echo "e2e: long pastes passed"
rm -rf "$T"
exit 0
