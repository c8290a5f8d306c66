#!/usr/bin/env bash
# A click on the word count drawn at a topic, as a person does it, under a
# window manager (openbox) on a private X server of 1,280 x 900. The map of
# Root, Alpha (cyan; its document reads "Alpha has three", 3 words) and Beta
# (magenta; its document reads "Short", 1 word): each topic shows its count
# in grey right of its caption. For each row of the table below, Beta's count
# is found on the screen and clicked, then Ctrl+End and a word are typed:
#   1. with no document editor shown;
#   2. with Alpha's document shown and holding the keys (a click on Alpha,
#      Ctrl+Y);
# after each click the main window keeps the keyboard and the word goes
# into Beta's document, neither into a caption nor into Alpha's document. A
# click on Beta's caption then gives the map the keys; Ctrl+S saves: the
# saved map holds Root(Alpha,Beta), Beta's document "Short one two" counted
# as 3 words and 13 characters, Alpha's document and counts as they were, and
# no notes or links. Screens: doc_count_*.png in the
# work folder.
# Usage: e2e_doc_count_click.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start doc_count -- "$0" "$@"
MAP="$T/counted.vbrk"

# The keyboard is in the main window ($1: after what).
keys_in_main() { keys_in "$WID" "the main window ($1)"; }

# The word and character counts stored for the topic captioned $1 in the
# saved map, as "words chars".
counts_of() {
    python3 - "$MAP" "$1" <<'PY'
import sys, zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("mindmap.xml"))
for topic in root.iter("Topic"):
    if topic.get("Text") == sys.argv[2]:
        print(topic.get("DocWordCount"), topic.get("DocCharCount"))
PY
}

# Where Beta's word count is drawn, as "x y" (the middle of its grey ink):
# the grey pixels (the three channels alike, about 808080) inside the box of
# the screen's magenta pixels (Beta's fill runs from pale to full magenta,
# red and blue full); the caption's black ink and the edges of either text on
# magenta are not grey. Waits up to 30 seconds for them.
beta_count_at() {
    local until=$((SECONDS + 30)) at
    while [ $SECONDS -lt $until ]; do
        at=$(python3 - "$BRC_E2E_FB/Xvfb_screen0" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
size, width, height, order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
off, step = size + ncolors * 12, bpp // 8
magenta, grey = [], []
for y in range(height):
    line = data[off + y * bpl: off + (y + 1) * bpl]
    for x in range(width):
        p = line[x * step: x * step + 3]
        r, g, b = (p[2], p[1], p[0]) if order == 0 else tuple(p[-3:])
        if r >= 240 and b >= 240 and g <= 200:
            magenta.append((x, y))
        elif max(r, g, b) - min(r, g, b) <= 12 and 96 <= g <= 160:
            grey.append((x, y))
if not magenta:
    sys.exit(1)
left, right = min(p[0] for p in magenta), max(p[0] for p in magenta)
top, bottom = min(p[1] for p in magenta), max(p[1] for p in magenta)
ink = [p for p in grey if left <= p[0] <= right and top <= p[1] <= bottom]
if len(ink) < 6:
    sys.exit(1)
xs, ys = sorted(p[0] for p in ink), sorted(p[1] for p in ink)
print("%d %d" % (xs[len(xs) // 2], ys[len(ys) // 2]))
PY
        ) && { echo "$at"; return 0; }
        sleep 0.2
    done
    return 1
}

# Clicks Beta's word count, then types Ctrl+End and the text $1 ($2: the
# case, for the messages and the screens).
click_count_and_type() {
    local at
    at=$(beta_count_at) || { e2e_fb_shot "$WORK/doc_count_$2_locate.png"; fail "$2: no word count at Beta on the screen"; }
    # shellcheck disable=SC2086 # "x y"
    xdotool mousemove --sync $at click 1
    e2e_sync || fail "$2: the program did not handle the click on Beta's word count"
    keys_in_main "$2: after the click on Beta's word count"
    key ctrl+End
    type_text "$1"
    keys_in_main "$2: after typing into Beta's document"
    e2e_fb_shot "$WORK/doc_count_$2.png"
    title_is "[counted*] - Brindlecove" "$2: after typing \"$1\""
}

"$CHECK" --make-counted "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
keys_in_main "after the start"

# 1. No document editor shown.
click_count_and_type " one" hidden

# 2. Alpha's document shown, with the keys.
e2e_click_colour 00ffff "$WORK/doc_count_locate.png"
key ctrl+y
keys_in_main "after Ctrl+Y on Alpha"
click_count_and_type " two" alpha_shown

# Beta's caption gives the map the keys; Ctrl+S saves the map.
e2e_click_colour ff00ff "$WORK/doc_count_locate.png"
keys_in_main "after the click on Beta's caption"
save_and_wait "$MAP"
title_is "[counted] - Brindlecove" "after Ctrl+S from the map"
TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
[ "$TREE" = "Root(Alpha,Beta)" ] || fail "the saved map: $TREE"
[ "$("$CHECK" --doc "$MAP" Beta)" = "Short one two" ] || fail "Beta's saved document: $("$CHECK" --doc "$MAP" Beta)"
[ "$("$CHECK" --doc "$MAP" Alpha)" = "Alpha has three" ] || fail "Alpha's saved document: $("$CHECK" --doc "$MAP" Alpha)"
[ "$(counts_of Beta)" = "3 13" ] || fail "Beta's saved counts (words, characters): $(counts_of Beta)"
[ "$(counts_of Alpha)" = "3 15" ] || fail "Alpha's saved counts (words, characters): $(counts_of Alpha)"
"$CHECK" --doc "$MAP" Root >/dev/null && fail "Root has a document: $("$CHECK" --doc "$MAP" Root)"
PARTS=$("$CHECK" --parts "$MAP") || fail "checker cannot read the parts of $MAP"
[ "$PARTS" = "Root | notes:  | links: 0 | attachments: 0
Alpha | notes:  | links: 0 | attachments: 0
Beta | notes:  | links: 0 | attachments: 0" ] || fail "the parts: $PARTS"
exit_by_file_menu
echo "e2e: a click on a topic's word count passed"
rm -rf "$T"
exit 0
