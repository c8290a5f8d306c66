#!/usr/bin/env bash
# Typing onto a selected topic starts its caption with the letter typed, any
# letter, under a window manager, each on the keyboard layout that has its
# key: ñ of a Spanish layout and "andu" onto Alpha, é of a French layout and
# "clair" onto Beta; Enter stores each, its first letter upper-cased. Ctrl+S
# saves: the saved map reads Root(Ñandu,Éclair). Then on a German layout a
# letter made with a dead key (´ then a) and "rbol" onto Root, and the keys
# ö and ß onto Alpha and Beta starting "öl" and "ßtart": saved as
# Árbol(Öl,SStart) (ß upper-cased is SS).
# Usage: e2e_caption_typing.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start capttype --need setxkbmap -- "$0" "$@"
MAP="$T/typing.vbrk"

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"

e2e_open_map "$MAP"
wait_colour 00ffff 30 || fail "Alpha does not show on the screen"

# Fails unless the saved map reads $1.
saved_as() {
    save_and_wait "$MAP"
    local got
    got=$("$CHECK" "$MAP" | head -n1)
    [ "$got" == "$1" ] || fail "the saved map reads $got, not $1"
}

setxkbmap es || fail "no Spanish keyboard layout"
click_colour 00ffff
key ntilde
type_text "andu"
key Return
setxkbmap fr || fail "no French keyboard layout"
click_colour ff00ff
key eacute
type_text "clair"
key Return
"$CHECK" --shot "$WORK/e2e_caption_typing_es_fr.png"
saved_as "Root(Ñandu,Éclair)"

setxkbmap de || fail "no German keyboard layout"
# Root: left of Alpha.
click_colour 00ffff
key Left
key dead_acute a
type_text "rbol"
key Return
click_colour 00ffff
key odiaeresis
type_text "l"
key Return
click_colour ff00ff
key ssharp
type_text "tart"
key Return
"$CHECK" --shot "$WORK/e2e_caption_typing_de.png"
saved_as "Árbol(Öl,SStart)"
setxkbmap us
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: caption typing passed"
