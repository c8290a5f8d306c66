#!/usr/bin/env bash
# Ctrl+S pressed at once after Esc closed the Notes pop-up, with the document
# editor open, under a window manager (openbox) on a private X server of
# 1,280 x 900. A map of Root, Alpha (cyan) and Beta (magenta; its document
# reads "Short"): Beta clicked, its document shown (Ctrl+Y), the map clicked
# again (it has the keys). Then five rounds:
#   1. Insert adds "TN" under the selected topic (the map is modified);
#   2. Ctrl+T shows the Notes pop-up with the keys;
#   3. Esc and Ctrl+S, one right after the other, as a quick hand types them:
#      the pop-up closes and the map is saved (its file written anew, the
#      title loses its "*"); the main window has the keys.
# The saved map holds Root(Alpha,Beta(T1(T2(T3(T4(T5)))))) and Beta's
# document "Short". The screen is kept as notes_escape_save_failed.png in the
# work folder when a step fails.
# Usage: e2e_notes_escape_save.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

# shellcheck disable=SC2034 # e2e_open_map starts it
BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" notesescsave
e2e_fail_keeps_screen notes_escape_save
MAP="$T/escsave.vbrk"
e2e_start_wm
trap 'kill "$WM" 2>/dev/null' EXIT

"$CHECK" --make-docs "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_click_colour ff00ff "$WORK/notes_escape_save_locate.png"
key ctrl+y
# The map has the keys, the document editor stays open beside it.
e2e_click_colour ff00ff "$WORK/notes_escape_save_locate.png"

for n in 1 2 3 4 5; do
    key Insert
    type_text "T$n"
    key Return
    title_is "[escsave*] - Brindlecove" "after T$n was inserted"
    key ctrl+t
    NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up (round $n)"
    keys_in "$NOTES" "the Notes pop-up (round $n)"
    before=$(e2e_file_stamp "$MAP")
    xdotool key --clearmodifiers Escape ctrl+s
    e2e_sync || fail "the program did not handle Esc and Ctrl+S (round $n)"
    wait_gone '^Notes$' 30 || fail "Esc did not close the Notes pop-up (round $n)"
    wait_saved "$MAP" "$before" 30 || fail "Ctrl+S right after Esc did not save the map (round $n)"
    title_is "[escsave] - Brindlecove" "after Ctrl+S (round $n)"
    keys_in "$WID" "the main window after Esc (round $n)"
done

TREE=$("$CHECK" "$MAP") || fail "the checker cannot read $MAP"
[ "$TREE" = "Root(Alpha,Beta(T1(T2(T3(T4(T5))))))" ] || fail "the saved map: $TREE"
[ "$("$CHECK" --doc "$MAP" Beta)" = Short ] || fail "Beta's saved document: $("$CHECK" --doc "$MAP" Beta)"
exit_by_file_menu
echo "e2e: Ctrl+S right after Esc from the Notes pop-up passed"
rm -rf "$T"
exit 0
