#!/usr/bin/env bash
# Files put into the topic document editor by Insert > File, under a window
# manager (openbox). A map of Root, Alpha and Beta; a click on Alpha and
# Ctrl+Y open its (empty) document:
#   1. Insert > File (Alt+I, F) of "notes.md", which holds a picture, not
#      text: a message (its screen kept as e2e_docedit_insert_undo_refused.png
#      in the work folder), Enter; the keys go on into the editor.
#   2. Insert > File of an RTF file written in DejaVu Serif 12, Ctrl+Z, and
#      "typed" typed.
#   3. Ctrl+Y, Down (Beta), Ctrl+Y, "ref" typed into Beta's empty document
#      for the editor's own look; Ctrl+Y, Ctrl+S.
# The saved Alpha reads "typed" alone, in the same font and size as "ref",
# not in the removed file's DejaVu Serif.
# Usage: e2e_docedit_insert_undo.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_docedit_insert_undo -- "$0" "$@"

MAP="$T/plan.vbrk"
"$CHECK" --make "$MAP" || fail "cannot write $MAP"
# A picture under a Markdown name: the PNG signature and header of a 1x1 picture.
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\001\000\000\000\001\010\002\000\000\000\220wS\336' \
    >"$T/notes.md"
printf '{\\rtf1\\ansi{\\fonttbl{\\f0\\froman DejaVu Serif;}}\\f0\\fs24 Serif words\\par more\\par}' >"$T/serif.rtf"

e2e_open_map "$MAP"

insert_file() { # path
    key alt+i
    key f
    local dlg
    dlg=$(wait_shown '^File\.\.\.' 20) || fail "Insert > File opened no file dialog"
    e2e_sync "$dlg" 60 || fail "the file dialog does not answer"
    type_text "$1" 10
    key Return
    wait_gone '^File\.\.\.' 20 || fail "the file dialog stayed"
}

click_colour 00ffff
key ctrl+y

# 1. Not text: refused, with a message.
insert_file "$T/notes.md"
BOX=$(wait_shown '^Brindlecove$' 30) || fail "notes.md was taken without a word"
e2e_sync "$BOX" 60 || fail "the message does not answer"
e2e_fb_shot "$WORK/e2e_docedit_insert_undo_refused.png"
key Return
wait_gone '^Brindlecove$' 30 || fail "the message stayed after Enter"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] || fail "the main window did not get the keys back after the message"

# 2. A file in another font put in and taken out again; then typing.
insert_file "$T/serif.rtf"
e2e_sync || fail "the program does not answer after the RTF file went in"
key ctrl+z
type_text "typed"

# 3. The editor's own look, in Beta's empty document.
key ctrl+y
key Down
key ctrl+y
type_text "ref"
key ctrl+y
save_and_wait "$MAP"

TEXT=$("$CHECK" --doc "$MAP" Alpha) || fail "Alpha has no document"
[ "$TEXT" = "typed" ] || fail "Alpha's saved document reads \"$TEXT\", not \"typed\""
A=$("$CHECK" --doc-fonts "$MAP" Alpha) || fail "Alpha has no document"
B=$("$CHECK" --doc-fonts "$MAP" Beta) || fail "Beta has no document"
echo "Alpha: $A"
echo "Beta: $B"
[[ "$A" == *"|typed" ]] && [[ "$B" == *"|ref" ]] || fail "unexpected pieces: Alpha \"$A\", Beta \"$B\""
[ "${A%|typed}" = "${B%|ref}" ] || fail "\"typed\" is in ${A%|typed}, not in the editor's ${B%|ref}"
[[ "$A" != "DejaVu Serif|"* ]] || fail "\"typed\" took the removed file's font"

e2e_running || fail "the program ended (see $T/program.log)"
exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
kill "$WM" 2>/dev/null
echo "e2e insert undo: passed"
rm -rf "$T"
exit 0
