#!/usr/bin/env bash
# Ctrl+Tab and Ctrl+Shift+Tab with two maps open, under a window manager
# (openbox) on a private X server of 1,280 x 900. Two maps, "first" and
# "second", each of Root, Alpha (cyan) and Beta (magenta); "second" is
# handed over by a second start and shows last:
#   1. F2 on Alpha: Ctrl+Tab shows "first", Ctrl+Tab again "second" (past the
#      last tab, the first), which is not modified: the caption stays;
#   2. F2 on Beta, "Bravo" typed: Ctrl+Shift+Tab shows "first" (the caption
#      is stored as when its editor is left), Ctrl+Shift+Tab "second";
#   3. a click into the Inbox (docked on the left): Ctrl+Tab shows "first",
#      Ctrl+Tab "second";
#   4. Alpha's document (Ctrl+Y), "Q" typed in it: Ctrl+Tab shows "first",
#      Ctrl+Shift+Tab "second";
#   5. Ctrl+S saves "second": Root(Alpha,Bravo), Alpha's document "Q"; "first"
#      is as it was written.
# Screen: tab_keys_caption.png in the work folder.
# Usage: e2e_tab_keys.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start tab_keys -- "$0" "$@"
FIRST="$T/first.vbrk"
SECOND="$T/second.vbrk"

"$CHECK" --make-filled "$FIRST" || fail "cannot write $FIRST"
"$CHECK" --make-filled "$SECOND" || fail "cannot write $SECOND"
e2e_open_map "$FIRST"
timeout 60 "$BIN" "$SECOND" >"$T/second.log" 2>&1 || fail "the second start ended with an error"
title_is "[second] - Brindlecove" "after the second start"
e2e_sync || fail "the program does not answer"

# 1. From the caption editor, nothing typed.
e2e_click_colour 00ffff "$WORK/tab_keys_locate.png"
key F2
key ctrl+Tab
title_is "[first] - Brindlecove" "Ctrl+Tab in Alpha's caption editor"
key ctrl+Tab
title_is "[second] - Brindlecove" "Ctrl+Tab on the last tab"

# 2. From the caption editor, a caption typed.
e2e_click_colour ff00ff "$WORK/tab_keys_locate.png"
key F2
type_text Bravo
e2e_fb_shot "$WORK/tab_keys_caption.png"
key ctrl+shift+Tab
title_is "[first] - Brindlecove" "Ctrl+Shift+Tab in Beta's caption editor"
key ctrl+shift+Tab
title_is "[second*] - Brindlecove" "Ctrl+Shift+Tab on the first tab"

# 3. From the Inbox, docked at the window's left: its first note.
eval "$(xdotool getwindowgeometry --shell "$WID")"
xdotool mousemove --sync $((X + 120)) $((Y + 150)) click 1
e2e_sync || fail "the program did not handle the click into the Inbox"
key ctrl+Tab
title_is "[first] - Brindlecove" "Ctrl+Tab in the Inbox"
key ctrl+Tab
title_is "[second*] - Brindlecove" "Ctrl+Tab in the Inbox again"

# 4. From the document editor.
e2e_click_colour 00ffff "$WORK/tab_keys_locate.png"
key ctrl+y
type_text Q
key ctrl+Tab
title_is "[first] - Brindlecove" "Ctrl+Tab in the document editor"
key ctrl+shift+Tab
title_is "[second*] - Brindlecove" "Ctrl+Shift+Tab in the document editor"

# 5. The map that shows has the keys.
save_and_wait "$SECOND" 30
title_is "[second] - Brindlecove" "after Ctrl+S"
TREE=$("$CHECK" "$SECOND") || fail "checker cannot read $SECOND"
[ "$TREE" = "Root(Alpha,Bravo)" ] || fail "the saved map: $TREE"
[ "$("$CHECK" --doc "$SECOND" Alpha)" = Q ] || fail "Alpha's saved document: $("$CHECK" --doc "$SECOND" Alpha)"
TREE=$("$CHECK" "$FIRST") || fail "checker cannot read $FIRST"
[ "$TREE" = "Root(Alpha,Beta)" ] || fail "the first map: $TREE"
exit_by_file_menu
echo "e2e: tab keys passed"
rm -rf "$T"
exit 0
