#!/usr/bin/env bash
# An icon put on a topic from the Icons panel, taken back as a person does it,
# under a window manager (openbox) on a private X server of 1,280 x 900. The
# map of Root, Alpha (cyan) and Beta (magenta), Beta selected by a click, the
# Icons panel shown with Ctrl+Shift+I:
#   1. a click on the Flag box's left button puts the group's first flag
#      (Blue Flag) on Beta; Edit > Undo chosen through the menu keys
#      (Alt+E, U) once takes it off again; after each, the window keeps the
#      keyboard and the panel's box the keys (Down there opens the icon list);
#   2. the Flag box's drop-down button opens the icon list; "green" typed,
#      Down and Enter put the Green Flag on Beta; Esc and Ctrl+Z typed in the
#      box then change nothing (a panel's keys never run the window's
#      commands, and the box has no Esc of its own); Edit > Undo from the
#      menu takes the green flag off, Edit > Redo puts it on again;
#   3. a click on Beta gives the map the keys: Ctrl+Z takes the flag off,
#      Ctrl+Shift+Z puts it back, Ctrl+S saves; after the save Edit > Undo
#      has nothing to take back (the flag stays, the title shows no change).
# Each step is checked on the screen (the flag's colour on the map: saving
# would end the undo history); the saved map holds Beta with the Green Flag
# and no other icon. Screens:
# icons_undo_*.png in the work folder.
# Usage: e2e_icons_undo.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start icons_undo -- "$0" "$@"
MAP="$T/docs.vbrk"

# The icons of the topic captioned $1 in the saved map, as "group kind:name"
# one to a line, in the topic's order.
icons_of() {
    python3 - "$MAP" "$1" <<'PY'
import sys, zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("mindmap.xml"))
for topic in root.iter("Topic"):
    if topic.get("Text") == sys.argv[2]:
        for icon in topic.iter("TopicIcon"):
            name = icon.get("IconName").replace("&nbsp;", " ").replace("&amp;", "&")
            print("%s:%s" % (icon.get("UserIconGroup"), name))
PY
}

# Where the box of the Icons panel's $1th frame (0: Task, 2: Flag ...) is, as
# "dropX dropY leftX leftY" (its drop-down arrow, and its left button while it
# shows the grey picture of its kind); waits up to 30 seconds for the panel.
# The frames' arrows are the only column of nine dark grey arrows on the screen.
frame_box() {
    local until=$((SECONDS + 30)) at
    while [ $SECONDS -lt $until ]; do
        at=$(python3 - "$BRC_E2E_FB/Xvfb_screen0" "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
size, width, height, order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
off, step = size + ncolors * 12, bpp // 8
def px(x, y):
    p = data[off + y * bpl + x * step: off + y * bpl + x * step + 3]
    return (p[2], p[1], p[0]) if order == 0 else tuple(p[-3:])
arrow, grey = (96, 96, 96), (128, 128, 128)
# An arrow's top edge: six arrow pixels in a row between lighter ones.
tops = {}
for y in range(1, height - 4):
    for x in range(1, width - 7):
        if all(px(x + i, y) == arrow for i in range(6)) and px(x - 1, y) != arrow \
                and px(x + 6, y) != arrow and px(x + 2, y - 1) != arrow:
            tops.setdefault(x, []).append(y)
column = [ys for ys in tops.values() if len(ys) == 9]
if len(column) != 1:
    sys.exit(1)
ax = [x for x, ys in tops.items() if ys is column[0]][0] + 3
ay = column[0][int(sys.argv[2])] + 2
blocks = [(x + 1, y + 1) for y in range(ay - 12, ay + 12) for x in range(max(0, ax - 260), ax - 20)
          if all(px(x + i, y + j) == grey for i in range(3) for j in range(3))]
if not blocks:
    print("%d %d - -" % (ax, ay))
else:
    print("%d %d %d %d" % (ax, ay, sum(b[0] for b in blocks) // len(blocks),
                           sum(b[1] for b in blocks) // len(blocks)))
PY
        ) && { echo "$at"; return 0; }
        sleep 0.2
    done
    return 1
}

# The keyboard is in the main window.
keys_in_main() { keys_in "$WID" "the main window ($1)"; }

# The Flag box has the keys: Down opens the icon list, Esc closes it and the
# box has them again.
keys_in_flag_box() {
    key Down
    wait_shown '^Icon List$' 30 >/dev/null || fail "$1: Down opened no icon list (the Flag box has not the keys)"
    key Escape
    wait_gone '^Icon List$' 30 || fail "$1: Esc did not close the icon list"
    keys_in_main "$1"
}

# Waits up to 30 seconds until the flag of the colour $1 (RRGGBB) shows on
# the map ($2: yes) or shows there no more ($2: no); $3: after what. The map
# is the screen left of the Icons panel; a flag's own colour is found nowhere
# else there. (Saving would end the undo history, so the steps are checked on
# the screen and the file is read back at the end.)
flag_on_map() {
    local until=$((SECONDS + 30)) seen
    while [ $SECONDS -lt $until ]; do
        seen=$(python3 - "$BRC_E2E_FB/Xvfb_screen0" "$1" "$((DROPX - 260))" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
size, width, height, order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
off, step = size + ncolors * 12, bpp // 8
want = tuple(int(sys.argv[2][i:i + 2], 16) for i in (0, 2, 4))
hits = 0
for y in range(130, min(height, 860)):
    line = data[off + y * bpl: off + (y + 1) * bpl]
    for x in range(0, min(width, int(sys.argv[3]))):
        p = line[x * step: x * step + 3]
        rgb = (p[2], p[1], p[0]) if order == 0 else tuple(p[-3:])
        hits += sum(abs(a - b) for a, b in zip(rgb, want)) <= 6
print("yes" if hits >= 6 else "no" if hits == 0 else "some")
PY
        )
        [ "$seen" = "$2" ] && return 0
        sleep 0.2
    done
    e2e_fb_shot "$WORK/icons_undo_flag.png"
    fail "$3: the flag $1 on the map: expected \"$2\", the screen shows \"$seen\" (see icons_undo_flag.png)"
}
BLUE=007aba
GREEN=00c25b

menu_undo() { key alt+e; key u; }
menu_redo() { key alt+e; key r; }

"$CHECK" --make-docs "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_click_colour ff00ff "$WORK/icons_undo_locate.png"
key ctrl+shift+i
read -r DROPX DROPY LEFTX LEFTY < <(frame_box 2) || fail "Ctrl+Shift+I showed no Icons panel"
[ "$LEFTX" != - ] || fail "the Flag box shows no picture of its kind"
e2e_fb_shot "$WORK/icons_undo_panel.png"

# 1. A click on the left button, then Edit > Undo from the menu once.
xdotool mousemove --sync "$LEFTX" "$LEFTY" click 1
e2e_sync || fail "the program did not handle the click on the Flag box"
flag_on_map $BLUE yes "after the click on the Flag box"
keys_in_flag_box "after the click on the Flag box"
menu_undo
flag_on_map $BLUE no "after one Edit > Undo from the menu"
keys_in_flag_box "after Edit > Undo"

# 2. The icon list: "green", Down, Enter.
xdotool mousemove --sync "$DROPX" "$DROPY" click 1
e2e_sync || fail "the program did not handle the click on the drop-down button"
wait_shown '^Icon List$' 30 >/dev/null || fail "the drop-down button opened no icon list"
type_text green
key Down Return
wait_gone '^Icon List$' 30 || fail "Enter on the icon list did not close it"
flag_on_map $GREEN yes "after the pick in the icon list"
keys_in_main "after the pick in the icon list"
key Escape
keys_in_main "after Esc in the Flag box"
flag_on_map $GREEN yes "after Esc in the Flag box"
key ctrl+z
keys_in_main "after Esc and Ctrl+Z in the Flag box"
flag_on_map $GREEN yes "after Esc and Ctrl+Z in the Flag box"
keys_in_flag_box "after Esc and Ctrl+Z"
menu_undo
flag_on_map $GREEN no "after Edit > Undo of the picked icon"
keys_in_flag_box "after Edit > Undo of the picked icon"
menu_redo
flag_on_map $GREEN yes "after Edit > Redo"
keys_in_flag_box "after Edit > Redo"
e2e_fb_shot "$WORK/icons_undo_redone.png"

# 3. The map has the keys after a click on Beta.
e2e_click_colour ff00ff "$WORK/icons_undo_locate.png"
key ctrl+z
flag_on_map $GREEN no "after Ctrl+Z in the map"
key ctrl+shift+z
flag_on_map $GREEN yes "after Ctrl+Shift+Z in the map"
save_and_wait "$MAP"
wait_title "$WID" "[docs] - Brindlecove" 10 || fail "the title after Ctrl+S: $(xdotool getwindowname "$WID")"
[ "$(icons_of Beta)" = "5:Green Flag" ] || fail "Beta's icons after Ctrl+S: $(icons_of Beta)"
[ -z "$(icons_of Alpha)$(icons_of Root)" ] || fail "icons on Alpha or Root: $(icons_of Alpha) $(icons_of Root)"
# After a save there is nothing to undo: Edit > Undo leaves the flag.
# The disabled item leaves the menu open: Esc closes it.
menu_undo
key Escape
flag_on_map $GREEN yes "after Edit > Undo once the map was saved"
wait_title "$WID" "[docs] - Brindlecove" 10 || fail "the title after Undo past a save: $(xdotool getwindowname "$WID")"
TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
[ "$TREE" = "Root(Alpha,Beta)" ] || fail "the saved map: $TREE"
exit_by_file_menu
echo "e2e: icons undo passed"
rm -rf "$T"
exit 0
