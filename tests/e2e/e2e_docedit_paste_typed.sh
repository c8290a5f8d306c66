#!/usr/bin/env bash
# What is typed and clicked while the document editor pastes a long copy
# lands after the paste, where it was typed, under a window manager
# (openbox): a map of Root, Alpha (a document of 6,000 paragraphs) and Beta
# (magenta); a click on Alpha, Ctrl+Y, a click into the document (its second
# paragraph, marked yellow), Ctrl+A, Ctrl+C; then at once, as a quick hand
# types them: Ctrl+End, Ctrl+V, "PQ", a click on Beta and Ctrl+S. The map is
# saved (the Ctrl+S came through), Alpha's document holds the copy twice
# over (the first pasted paragraph joined to the last one, 11,999
# paragraphs) and "PQ" right after the paste, at its end.
# The screen is kept as docedit_paste_typed_failed.png in the work folder
# when a step fails.
# Usage: e2e_docedit_paste_typed.sh <program> <checker> <doc map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" pastetyped
e2e_fail_keeps_screen docedit_paste_typed
MAP="$T/pastetyped.vbrk"
e2e_start_wm
trap '[ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null; kill "$WM" 2>/dev/null' EXIT

"$DOCMAP" "$MAP" 6000 2 || fail "cannot write $MAP"
e2e_open_map "$MAP"
wait_colour 00ffff 30 || fail "Alpha does not show on the screen"
e2e_click_colour 00ffff "$WORK/docedit_paste_typed_locate.png"
key ctrl+y
wait_colour ffff00 120 || fail "the second paragraph of Alpha's document does not show"
e2e_click_colour ffff00 "$WORK/docedit_paste_typed_locate.png"
key ctrl+a
key ctrl+c
BETA=$(BRC_E2E_SHOT="$WORK/docedit_paste_typed_locate.png" "$CHECK" --locate ff00ff) || fail "Beta is not on the screen"

# All at once, while the paste runs.
BEFORE=$(e2e_file_stamp "$MAP")
# shellcheck disable=SC2086 # "x y"
xdotool key --clearmodifiers ctrl+End ctrl+v shift+p shift+q mousemove $BETA click 1 key --clearmodifiers ctrl+s
wait_saved "$MAP" "$BEFORE" 600 || fail "the Ctrl+S typed during the paste did not save the map within 600 s"
e2e_running || fail "the program ended, or reported an error, during the paste"
TEXT=$("$CHECK" --doc "$MAP" Alpha) || fail "Alpha has no document"
LINES=$(printf '%s\n' "$TEXT" | wc -l)
[ "$LINES" -eq 11999 ] || fail "Alpha's saved document holds $LINES paragraphs, not 11,999"
LAST=$(printf '%s\n' "$TEXT" | tail -n1)
[[ "$LAST" == "Paragraph 6000 of the long document"*PQ ]] \
    || fail "the document does not end with the paste and PQ: \"$(cut -c1-120 <<<"$LAST")\""
[ "$(printf '%s\n' "$TEXT" | grep -c PQ)" -eq 1 ] || fail "PQ is in the document $(printf '%s\n' "$TEXT" | grep -c PQ) times"
exit_by_file_menu
PID=
echo "e2e: what was typed during a long paste in the document editor landed after it"
rm -rf "$T"
exit 0
