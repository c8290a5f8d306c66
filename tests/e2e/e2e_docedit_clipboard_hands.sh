#!/usr/bin/env bash
# The document editor's copy of a long document while other programs use the
# clipboard, under a window manager (openbox): a map of Root, Alpha (a
# document of 19,000 paragraphs) and Beta; a click on Alpha, Ctrl+Y, a click
# into the document (its second paragraph, marked yellow):
#   1. Ctrl+A, Ctrl+C, and at once another program (brc_e2e_clipask) asks
#      for the copy as text and then as HTML, as any paste into another
#      program does, while the program still makes the copy's forms: the
#      HTML comes about as fast as the text did for its size (the window
#      answers from what is made and does not wait for the rest: held, it
#      answered seconds later; moving a megabyte alone takes 100-250 ms on a
#      busy machine, so the bound is twice the text's time for the HTML's
#      size, and 250 ms more).
#   2. Ctrl+A, Ctrl+C, Ctrl+End, Ctrl+V, and while the paste runs (its
#      progress window shows) a third program takes the clipboard twelve
#      times, 0.25 s apart: the program
#      lives and answers, the keys stay with the main window; a click on
#      Beta and Ctrl+S save
#      Alpha with the document twice over (the first pasted paragraph joined
#      to the last one), 37,999 paragraphs.
# The screen after the paste is kept as e2e_docedit_clipboard_hands.png in
# the work folder.
# Usage: e2e_docedit_clipboard_hands.sh <program> <checker> <doc map helper> <clipboard client> <work folder>.
# Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
CLIENT=$4
WORK=$5

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start cliphands -- "$0" "$@"
MAP="$T/cliphands.vbrk"
ASKPID=
TAKEPID=
cleanup() {
    [ -n "$ASKPID" ] && kill "$ASKPID" 2>/dev/null
    [ -n "$TAKEPID" ] && kill "$TAKEPID" 2>/dev/null
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
    kill "$WM" 2>/dev/null
}
trap cleanup EXIT

"$DOCMAP" "$MAP" 19000 2 || fail "cannot write $MAP"
e2e_open_map "$MAP"

click_colour 00ffff
key ctrl+y
click_colour ffff00 120

# 1. Asked for HTML right after the copy.
coproc ASK { "$CLIENT" --ask text/html; }
ASKPID=$ASK_PID
read -r -t 30 ready <&"${ASK[0]}"
[ "$ready" = ready ] || fail "the clipboard client did not start"
key ctrl+a
key ctrl+c
echo go >&"${ASK[1]}"
read -r -t 120 formatsMs textMs textBytes htmlMs bytes <&"${ASK[0]}" || fail "no answer to the request for HTML within 120 s"
e2e_running || fail "the program ended, or reported an error, when asked for its copy"
SEEN="formats in $formatsMs ms, text ($textBytes bytes) in $textMs ms, HTML ($bytes bytes) in $htmlMs ms"
[ "$textBytes" -gt 0 ] && [ "$bytes" -gt 0 ] || fail "the requests got nothing: $SEEN"
[ "$htmlMs" -le $((2 * textMs * bytes / textBytes + 250)) ] || fail "the window was held: $SEEN"
echo "e2e: $SEEN"
exec {ASK[1]}>&-
wait "$ASKPID" 2>/dev/null
ASKPID=

# 2. The paste while another program takes the clipboard again and again.
key ctrl+a
key ctrl+c
xdotool key --clearmodifiers ctrl+End ctrl+v
# The paste has its copy of the clipboard once its progress window shows (or,
# on a fast machine, once it has ended): only then does the third program
# take the clipboard, or the paste could read that program's text instead.
until=$((SECONDS + 300))
until xdotool search --onlyvisible --name '^Inserting' >/dev/null 2>&1 \
    || [[ "$(xdotool getwindowname "$WID" 2>/dev/null)" == *"[cliphands*]"* ]] || [ $SECONDS -ge $until ]; do
    sleep 0.1
done
"$CLIENT" --take 12 250 >"$T/taker.log" 2>&1 &
TAKEPID=$!
wait "$TAKEPID" || fail "the taking program failed: $(cat "$T/taker.log")"
TAKEPID=
e2e_sync "" 300 || fail "the program did not answer within 300 s after the paste"
# The paste ends (it is read with a progress window) and its content is
# written into Alpha: the map shows modified.
wait_title "$WID" "[cliphands*]" 600 || fail "the paste did not reach the map within 600 s"
wait_gone '^Inserting' 600 || fail "the paste's progress window did not go within 600 s"
e2e_sync "" 300 || fail "the program did not answer within 300 s after the paste"
e2e_running || fail "the program ended, or reported an error, during the paste"
"$CHECK" --shot "$WORK/e2e_docedit_clipboard_hands.png"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] || fail "the main window lost the keys after the paste"
# The window's shortcuts do not reach its menus from the document editor: a
# click on Beta gives the map the keys for Ctrl+S (and Alpha's document is
# written back as the selection leaves it).
at=$(BRC_E2E_SHOT="$WORK/e2e_cliphands_locate.png" "$CHECK" --locate ff00ff) || fail "Beta is not on the screen"
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
e2e_sync "" 300 || fail "the program did not handle the click on Beta"
save_and_wait "$MAP" 300
TEXT=$("$CHECK" --doc "$MAP" Alpha) || fail "Alpha has no document"
LINES=$(printf '%s\n' "$TEXT" | wc -l)
[ "$LINES" -eq 37999 ] || fail "Alpha's saved document holds $LINES paragraphs, not 37,999"
FIRSTS=$(printf '%s\n' "$TEXT" | grep -c 'Paragraph 1 of the long document')
[ "$FIRSTS" -eq 2 ] || fail "Alpha's saved document holds its first paragraph $FIRSTS times, not twice"
[[ "$(printf '%s\n' "$TEXT" | tail -n1)" == "Paragraph 19000 of the long document"* ]] \
    || fail "the last paragraph reads \"$(printf '%s\n' "$TEXT" | tail -n1 | cut -c1-100)\""
kill "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=
echo "e2e: the copy and the paste of a long document while the clipboard changes hands passed"
rm -rf "$T"
exit 0
