#!/usr/bin/env bash
# Keys typed at once after Esc closed a dialog go to the map, under a window
# manager (openbox) on a private X server of 1,280 x 900, with the document
# editor open beside the map. A map of Root, Alpha (cyan) and Beta (magenta;
# its document reads "Short"): Beta clicked, its document shown (Ctrl+Y), the
# map clicked again (it has the keys). Then three rounds:
#   1. Ctrl+H shows the "Edit Hyperlink" dialog with the keys;
#   2. Esc, Insert, "k" and the round's digit, Return and Ctrl+S, as a quick
#      hand types them: the dialog closes, a topic "K<n>" is added under the
#      selected one and the map is saved (its file written anew, the title
#      without "*"); the main window has the keys.
# The saved map holds Root(Alpha,Beta(K1(K2(K3)))), no hyperlink, and Beta's
# document "Short". The screen is kept as dialog_escape_keys_failed.png in
# the work folder when a step fails.
# Usage: e2e_dialog_escape_keys.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

# shellcheck disable=SC2034 # e2e_open_map starts it
BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" dialogesckeys
e2e_fail_keeps_screen dialog_escape_keys
MAP="$T/dlgkeys.vbrk"
e2e_start_wm
trap 'kill "$WM" 2>/dev/null' EXIT

"$CHECK" --make-docs "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_click_colour ff00ff "$WORK/dialog_escape_keys_locate.png"
key ctrl+y
# The map has the keys, the document editor stays open beside it.
e2e_click_colour ff00ff "$WORK/dialog_escape_keys_locate.png"

for n in 1 2 3; do
    key ctrl+h
    DLG=$(wait_shown '^Edit Hyperlink$' 30) || fail "Ctrl+H showed no hyperlink dialog (round $n)"
    keys_in "$DLG" "the hyperlink dialog (round $n)"
    before=$(e2e_file_stamp "$MAP")
    xdotool key --clearmodifiers Escape Insert k "$n" Return ctrl+s
    e2e_sync || fail "the program did not handle the keys after Esc (round $n)"
    wait_gone '^Edit Hyperlink$' 30 || fail "Esc did not close the hyperlink dialog (round $n)"
    wait_saved "$MAP" "$before" 30 || fail "Ctrl+S right after Esc did not save the map (round $n)"
    title_is "[dlgkeys] - Brindlecove" "after Ctrl+S (round $n)"
    keys_in "$WID" "the main window after Esc (round $n)"
done

TREE=$("$CHECK" "$MAP") || fail "the checker cannot read $MAP"
[ "$TREE" = "Root(Alpha,Beta(K1(K2(K3))))" ] || fail "the saved map: $TREE"
[ "$("$CHECK" --doc "$MAP" Beta)" = Short ] || fail "Beta's saved document: $("$CHECK" --doc "$MAP" Beta)"
exit_by_file_menu
echo "e2e: keys typed right after Esc from a dialog reached the map"
rm -rf "$T"
exit 0
