#!/usr/bin/env bash
# Keys right after a long paste into the Notes pop-up, under a window manager
# (openbox) on a private X server of 1,280 x 900. A map of Root, Alpha
# (filled cyan) and Beta (filled magenta); another program (brc_e2e_clip)
# holds 12,000 lines "pasted line N: the quick brown fox..." (900 KB) on the
# clipboard. Alpha clicked, then:
#   1. Ctrl+T shows the Notes pop-up with the keys; "abc " typed;
#   2. Ctrl+V: the paste's progress window ("Inserting ...") shows and goes
#      (on a fast machine the paste may end before it shows);
#   3. "x" and Return typed at once after it went, then Esc and Ctrl+S;
# the saved map keeps its captions, Root(Alpha,Beta), and Alpha's notes read
# "abc ", the 12,000 lines and "x" right after the last one (the typed keys went into the notes, not
# to the map, where "x" would have started Alpha's caption). The screen is
# kept as notes_paste_keys_failed.png in the work folder when a step fails.
# Usage: e2e_notes_paste_keys.sh <program> <checker> <clipboard helper> <work folder>. Exit 77: skipped.
set -uo pipefail

# shellcheck disable=SC2034 # e2e_open_map starts it
BIN=$1
CHECK=$2
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" notespastekeys
e2e_fail_keeps_screen notes_paste_keys
MAP="$T/pastekeys.vbrk"
e2e_start_wm
CLIPPID=
cleanup() {
    [ -n "$CLIPPID" ] && kill "$CLIPPID" 2>/dev/null && wait "$CLIPPID" 2>/dev/null
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
    kill "$WM" 2>/dev/null
}
trap cleanup EXIT

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
python3 -c 'import sys; sys.stdout.write("\n".join("pasted line %d: the quick brown fox jumps over the lazy dog, then naps" % i for i in range(1, 12001)))' >"$T/clip.txt"
PASTED=$(tr '\n' ' ' <"$T/clip.txt")
coproc CLIPPROC { "$CLIP" --file "$T/clip.txt"; }
CLIPPID=$CLIPPROC_PID
read -r -t 30 ready <&"${CLIPPROC[0]}"
[ "$ready" = ready ] || fail "the clipboard helper did not take the clipboard"

e2e_open_map "$MAP"
wait_colour 00ffff 30 || fail "Alpha does not show on the screen"
e2e_click_colour 00ffff "$WORK/notes_paste_keys_locate.png"

# 1. The Notes pop-up with the keys.
key ctrl+t
NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
keys_in "$NOTES" "the Notes pop-up"
type_text "abc "

# 2. The long paste, with its progress window.
xdotool key --clearmodifiers ctrl+v
# Optimised code may end the paste before its progress window would show.
if wait_shown '^Inserting ' 20 >/dev/null; then
    wait_gone '^Inserting ' 300 || fail "the paste's progress window did not go within 300 s"
fi
e2e_sync || fail "the program does not answer after the paste"

# 3. The pop-up has the keys again, also once the window manager has
# settled; "x" and Return typed then go into the notes.
keys_in "$NOTES" "the Notes pop-up after the paste"
xdotool key --clearmodifiers x Return
e2e_sync || fail "the program did not handle \"x\" and Return"
key Escape
wait_gone '^Notes$' 30 || fail "Esc did not close the Notes pop-up"
save_and_wait "$MAP" 120

TREE=$("$CHECK" "$MAP") || fail "the checker cannot read $MAP"
[ "$TREE" = "Root(Alpha,Beta)" ] || fail "a caption changed: the saved map is $TREE"
PARTS=$("$CHECK" --parts "$MAP") || fail "the checker cannot read the parts of $MAP"
ALPHA=$(grep '^Alpha | ' <<<"$PARTS")
[ "$ALPHA" = "Alpha | notes: abc ${PASTED}x | links: 0 | attachments: 0" ] \
    || fail "Alpha's saved notes: $(cut -c1-120 <<<"$ALPHA") ... $(tail -c 80 <<<"$ALPHA")"
exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: keys after a long paste into the Notes pop-up passed"
rm -rf "$T"
exit 0
