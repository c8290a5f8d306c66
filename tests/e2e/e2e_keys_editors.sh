#!/usr/bin/env bash
# Keys while an editor or a pop-up has them, under a window manager (openbox)
# on a private X server of 1,280 x 900. A map of Root, Alpha (cyan; its
# document holds a paragraph longer than the editor takes, so it shows
# read-only) and Beta (magenta, a hyperlink; its document reads "Short"):
#   1. Alpha's document (a click, Ctrl+Y): Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+Z and
#      Ctrl+X there change nothing, on the map neither (the title keeps no
#      "*"); Ctrl+Y hides the editor;
#   2. Beta's document: "Q" typed; Ctrl+S saves nothing and Ctrl+O opens no
#      file dialog; the editor keeps the keys ("R" goes in); a click on
#      Alpha's caption gives the map the keys: "Z" typed starts Alpha's
#      caption ("Zed");
#   3. the caption editor (F2 on Beta) and the find bar (Ctrl+F): Ctrl+S and
#      Ctrl+O do nothing there either;
#   4. Beta's Notes pop-up (Ctrl+T): "note" typed at once after Ctrl+T goes
#      into it; Ctrl+S and Ctrl+O do nothing, the pop-up keeps the keys (" more" goes in; Ctrl+Y there is
#      its own Redo); in the Hyperlinks pop-up (Topic > Show Hyperlinks)
#      Ctrl+Y and Ctrl+M run nothing and the pop-up keeps the keys; Qt never
#      reports an ambiguous shortcut;
#   5. from the map view Ctrl+S saves everything typed so far (the title loses
#      its "*") and Ctrl+O opens the file dialog;
#   6. Insert adds "Gamma" under Beta, Ctrl+Shift+O shows the outline, Ctrl+N
#      a new map, Ctrl+W closes it: the outline of the first map has the keys
#      at once, Ctrl+S saves it and Ctrl+O opens the file dialog;
# the saved map holds Root(Zed,Beta(Gamma)), Beta's document "QRShort" and
# its notes "note more". Screens: keys_readonly_doc.png,
# keys_outline_after_close.png in the work folder.
# Usage: e2e_keys_editors.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start keys_editors -- "$0" "$@"
MAP="$T/docs.vbrk"

click_on() { # colour, what
    local at
    at=$(BRC_E2E_SHOT="$WORK/keys_editors_locate.png" "$CHECK" --locate "$1") || fail "$2 is not on the screen"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
    e2e_sync || fail "the program did not handle the click on $2"
}
"$CHECK" --make-docs "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"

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

# Ctrl+S and Ctrl+O where they must do nothing: the map file stays as it
# was and no file dialog shows ($1: where).
no_save_no_open() {
    local before
    before=$(e2e_file_stamp "$MAP")
    key ctrl+s
    [ "$(e2e_file_stamp "$MAP")" = "$before" ] || fail "Ctrl+S saved the map from $1"
    key ctrl+o
    xdotool search --onlyvisible --name '^Brindlecove$' >/dev/null 2>&1 \
        && fail "Ctrl+O opened the file dialog from $1"
}

# 2. Beta's document keeps Ctrl+S and Ctrl+O from the window.
click_on ff00ff Beta
key ctrl+y
key ctrl+Home
type_text Q
no_save_no_open "the document editor"
type_text R
# A click on Alpha's caption, Beta's document shown: the map has the keys.
click_on 00ffff "Alpha's caption"
type_text Zed
key Return

# 3. The caption editor and the find bar.
click_on ff00ff Beta
key F2
no_save_no_open "the caption editor"
key Escape
key ctrl+f
no_save_no_open "the find bar"
key Escape

# 4. The Notes pop-up keeps its keys; Ctrl+Y there is the editor's own Redo.
# "note" is typed at once after Ctrl+T, before the pop-up has the keyboard.
click_on ff00ff Beta
xdotool key --clearmodifiers ctrl+t type --delay 0 note
e2e_sync || fail "the program did not handle Ctrl+T and \"note\""
NOTES=$(wait_shown '^Notes$' 30) || fail "Ctrl+T showed no Notes pop-up"
keys_in "$NOTES" "the Notes pop-up"
no_save_no_open "the Notes pop-up"
keys_in "$NOTES" "the Notes pop-up after Ctrl+S and Ctrl+O"
type_text " more"
key ctrl+z
key ctrl+y
keys_in "$NOTES" "the Notes pop-up after Ctrl+Z and Ctrl+Y"
key Escape
wait_gone '^Notes$' 30 || fail "Esc did not close the Notes pop-up"
keys_in "$WID" "the main window after Esc in the Notes pop-up"

# The Hyperlinks pop-up: Ctrl+Y and Ctrl+M run nothing, the keys stay there.
xdotool key --clearmodifiers alt+o s
LINKS=$(wait_shown '^Hyperlinks$' 30) || fail "Topic > Show Hyperlinks showed no pop-up"
keys_in "$LINKS" "the Hyperlinks pop-up"
key ctrl+y
key ctrl+m
keys_in "$LINKS" "the Hyperlinks pop-up after Ctrl+Y and Ctrl+M"
e2e_fb_shot "$WORK/keys_links_popup.png"
key Escape
wait_gone '^Hyperlinks$' 30 || fail "Esc did not close the Hyperlinks pop-up"
grep -i "ambiguous" "$T/program.log" && fail "Qt reported an ambiguous shortcut (see $T/program.log)"

# 5. From the map view Ctrl+S saves and Ctrl+O opens the file dialog.
keys_in "$WID" "the main window after the Hyperlinks pop-up"
click_on ff00ff Beta
save_and_wait "$MAP"
title_is "[docs] - Brindlecove" "after Ctrl+S in the map view"
[ "$("$CHECK" --doc "$MAP" Beta)" = QRShort ] || fail "Beta's saved document: $("$CHECK" --doc "$MAP" Beta)"
key ctrl+o
wait_shown '^Brindlecove$' 30 >/dev/null || fail "Ctrl+O in the map view opened no file dialog"
key Escape
wait_gone '^Brindlecove$' 30 || fail "Esc did not close the file dialog"
keys_in "$WID" "the main window after the file dialog"

# 6. Ctrl+W onto a map shown in its outline.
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
[ "$TREE" = "Root(Zed,Beta(Gamma))" ] || fail "the saved map: $TREE"
[ "$("$CHECK" --doc "$MAP" Beta)" = QRShort ] || fail "Beta's saved document: $("$CHECK" --doc "$MAP" Beta)"
PARTS=$("$CHECK" --parts "$MAP") || fail "checker cannot read the parts of $MAP"
grep -qx "Beta | notes: note more | links: 1 | attachments: 0" <<<"$PARTS" || fail "the parts: $PARTS"
exit_by_file_menu
echo "e2e: keys in editors passed"
rm -rf "$T"
exit 0
