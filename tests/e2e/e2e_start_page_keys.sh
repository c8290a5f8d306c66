#!/usr/bin/env bash
# Esc on the start page shown over an open map, under a window manager
# (openbox) on a private X server of 1,280 x 900. A map of Root, Alpha (cyan)
# and Beta (magenta):
#   1. a click on Alpha, then View > Start Page (its button on the tools
#      toolbar): the page covers the map;
#   2. Esc: the page goes and the map has the keys, as after a click on it:
#      "Zed" typed starts Alpha's caption, Return stores it, and Ctrl+S saves
#      the map;
# the saved map holds Root(Zed,Beta). Screens: start_page_shown.png,
# start_page_gone.png in the work folder.
# Usage: e2e_start_page_keys.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

# shellcheck disable=SC2034 # e2e_open_map starts it
BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start start_page_keys -- "$0" "$@"
MAP="$T/start.vbrk"

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"

# 1. Alpha selected, then the start page over the map.
e2e_click_colour 00ffff "$WORK/start_page_locate.png"
at=$(BRC_E2E_SHOT="$WORK/start_page_locate.png" "$CHECK" --locate-glyph F0A1D) \
    || fail "the Start Page button is not on the screen"
# shellcheck disable=SC2086 # "x y"
xdotool mousemove --sync $at click 1
e2e_sync || fail "the program did not handle the click on the Start Page button"
"$CHECK" --locate 00ffff >/dev/null && fail "the start page does not cover the map"
e2e_fb_shot "$WORK/start_page_shown.png"

# 2. Esc: the page goes, the map has the keys.
key Escape
wait_colour 00ffff 30 || fail "Esc did not take the start page away"
e2e_fb_shot "$WORK/start_page_gone.png"
type_text Zed
key Return
save_and_wait "$MAP" 30

TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
[ "$TREE" = "Root(Zed,Beta)" ] || fail "the saved map: $TREE"
exit_by_file_menu
echo "e2e: start page keys passed"
rm -rf "$T"
exit 0
