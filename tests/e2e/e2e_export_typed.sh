#!/usr/bin/env bash
# Keys pressed while a Word export of a map of 10,000 topics starts reach the
# map after it, under a window manager (openbox): the map opened, Insert and
# "marker" add a topic; File > Export > Word, the scope and the file chosen,
# then Return on the export's options and, at once, Right; Ctrl+S once the
# options have closed and before the window manager has given the keyboard
# on (it is held still meanwhile: a slow manager under load). The export
# ends with its report (Esc closes it); the Ctrl+S pressed as it started
# then saves the map, with "Marker" in it (a caption typed takes a capital
# first letter), and the Word file is written. The screen is kept as
# export_typed_failed.png in the work folder when a step fails.
# Usage: e2e_export_typed.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" exporttyped
e2e_fail_keeps_screen export_typed
MAP="$T/large.vbrk"
OUT="$T/large.docx"
e2e_start_wm
trap '[ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null; kill -CONT "$WM" 2>/dev/null; kill "$WM" 2>/dev/null' EXIT

"$CHECK" --make-large "$MAP" 10000 >/dev/null || fail "cannot write $MAP"
e2e_open_map "$MAP"
key Insert
type_text "marker"
key Return
wait_title "$WID" "[large*] - Brindlecove" 30 || fail "Insert did not change the map: $(xdotool getwindowname "$WID")"

key alt+x
key w
w=$(wait_shown '^Export Scope' 60) || fail "no export scope dialog"
e2e_sync "$w" 60 || fail "the export scope dialog does not answer"
key Return
wait_gone '^Export Scope' 30 || fail "the export scope dialog stayed after Return"
w=$(wait_shown '^Save As' 60) || fail "no save dialog"
e2e_sync "$w" 60 || fail "the save dialog does not answer"
key ctrl+a
type_text "$OUT" 10
key Return
# The name box's list of completions, when it showed, took that Return
# (and closed); the next one chooses the file.
xdotool search --onlyvisible --name '^Save As' >/dev/null 2>&1 && key Return
wait_gone '^Save As' 30 || fail "the save dialog stayed after Return"
w=$(wait_shown '^Export Options' 60) || fail "no export options dialog"
e2e_sync "$w" 60 || fail "the export options dialog does not answer"

# The export starts with Return, Right comes at once. The window manager is
# held still from before the Return until the keys are in: the options close
# under it, and Ctrl+S comes while it has not yet given the keyboard to
# another window.
BEFORE=$(e2e_file_stamp "$MAP")
kill -STOP "$WM"
xdotool key --clearmodifiers Return Right
wait_gone '^Export Options' 60 || { kill -CONT "$WM"; fail "the export options stayed after Return"; }
xdotool key --clearmodifiers ctrl+s
kill -CONT "$WM"
w=$(wait_shown '^Export/Save Finished' 600) || fail "the export did not end with its report within 600 s"
e2e_sync "$w" 60 || fail "the export's report does not answer"
[ "$(e2e_file_stamp "$MAP")" = "$BEFORE" ] || fail "the map was saved before the export ended"
xdotool windowactivate --sync "$w" 2>/dev/null
xdotool key --clearmodifiers Escape
wait_gone '^Export/Save Finished' 30 || fail "Esc did not close the export's report"
wait_saved "$MAP" "$BEFORE" 300 || fail "the Ctrl+S pressed during the export did not save the map"
[ -s "$OUT" ] || fail "the export wrote no Word file"
TREE=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
grep -Eq '[(,]Marker[,)]' <<<"$TREE" || fail "the saved map lacks the topic added before the export"
wait_title "$WID" "[large] - Brindlecove" 30 || fail "after the save the map shows changed: $(xdotool getwindowname "$WID")"
exit_by_file_menu
PID=
echo "e2e: keys pressed during a Word export reached the map after it"
rm -rf "$T"
exit 0
