#!/usr/bin/env bash
# Printing into a PDF file on a disk that fills up, under a window manager
# (openbox): the program runs with a limit of 20 KB on the size of the files
# it writes (ulimit -f), the signal of a write beyond it ignored, so such a
# write fails as on a full disk. There is no printer. A map of Root, Alpha
# and Beta; the folder of the PDF holds an older "Plan.pdf".
#   1. Ctrl+P, Down ("Print outlined list"), Enter (Print); Enter (Yes: a PDF
#      file instead); the file's path typed into the save dialog, Enter;
#      Enter (OK: replace it).
#   2. Ctrl+P, Enter (Print, "Print map as it is displaying"), then the same.
# Each time the program asks once before replacing the file, then shows a
# message instead of the finish report ("Cannot write the file <path>: File
# too large"; the screens of the question and of the message are kept as
# e2e_print_pdf_full_<way>_question.png and e2e_print_pdf_full_<way>.png in
# the work folder); the old file is there byte for byte, nothing else is left
# in its folder, the main window has the keys again after the message, and
# the map is unchanged.
# Usage: e2e_print_pdf_full.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_print_pdf_full -- "$0" "$@"

MAP="$T/plan.vbrk"
"$CHECK" --make "$MAP" || fail "cannot write $MAP"
TREE=$("$CHECK" "$MAP") || fail "checker cannot read $MAP"
OUT="$T/out"
mkdir -p "$OUT"
PDF="$OUT/Plan.pdf"
printf '%%PDF-1.4 the previous print\n' >"$PDF"
cp "$PDF" "$T/old.pdf"

# The program alone under the limit (in 1024-byte blocks).
(
    trap '' XFSZ
    ulimit -f 20
    exec "$BIN" "$MAP"
) >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
wait_title "$WID" "[plan] - Brindlecove" 60 || fail "the map did not open: $(xdotool getwindowname "$WID")"
e2e_sync || fail "the program does not answer"
xdotool windowactivate --sync "$WID" 2>/dev/null

# Waits until the program has handled the keys and a window titled by the
# pattern $1 shows (up to $2 seconds); prints its id.
shown() {
    local w
    w=$(wait_shown "$1" "$2") || return 1
    e2e_sync "$w" 60 || return 1
    echo "$w"
}

# Waits up to $2 seconds until the window $1 no longer shows.
id_gone() {
    local until=$((SECONDS + $2))
    while [ $SECONDS -lt $until ]; do
        xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

# One print into $PDF: the keys $2... choose the way in the print dialog.
# The program answers with a question before replacing the file, then with a
# message; a successful print would end in the finish report instead.
print_way() {
    local way=$1 b
    shift
    key ctrl+p
    shown '^Map Printing Options' 30 >/dev/null || fail "$way: Ctrl+P opened no print dialog"
    [ $# -gt 0 ] && key "$@"
    key Return
    b=$(shown '^Brindlecove$' 60) || fail "$way: no offer of a PDF file (see $T/program.log)"
    key Return
    id_gone "$b" 30 || fail "$way: the offer stayed after Enter"
    shown '^Print to PDF File' 30 >/dev/null || fail "$way: Yes opened no save dialog"
    key ctrl+a
    type_text "$PDF" 10
    key Return
    wait_gone '^Print to PDF File' 30 || fail "$way: the save dialog stayed (did it ask something itself?)"
    b=$(shown '^Brindlecove$' 30) || fail "$way: replacing $PDF was not asked"
    e2e_fb_shot "$WORK/e2e_print_pdf_full_${way}_question.png"
    key Return
    id_gone "$b" 30 || fail "$way: the question stayed after Enter"
    local q=$b until=$((SECONDS + 120))
    b=
    while [ -z "$b" ] && [ $SECONDS -lt $until ]; do
        b=$(xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null | grep -vx "$q" | head -n1)
        [ -n "$b" ] || sleep 0.2
    done
    [ -n "$b" ] || fail "$way: no message after the print (see $T/program.log)"
    e2e_sync "$b" 60 || fail "$way: the message does not answer"
    e2e_fb_shot "$WORK/e2e_print_pdf_full_$way.png"
    xdotool search --onlyvisible --name '^Export/Save Finished' >/dev/null 2>&1 && fail "$way: reported as written"
    key Return
    id_gone "$b" 30 || fail "$way: the message stayed after Enter"
    wait_gone '^Map Printing Options' 30 || fail "$way: the print dialog stayed"
    e2e_sync || fail "$way: the program does not answer after the message"
    e2e_running || fail "$way: the program ended (see $T/program.log)"
    cmp -s "$PDF" "$T/old.pdf" || fail "$way: $PDF is not the old file any more ($(stat -c %s "$PDF") bytes)"
    [ "$(ls -A "$OUT")" = "Plan.pdf" ] || fail "$way: left in the folder: $(ls -A "$OUT" | tr '\n' ' ')"
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] \
        || fail "$way: the active window is not the map's after the message"
    [[ "$(xdotool getwindowname "$WID")" == "[plan] - Brindlecove" ]] \
        || fail "$way: the map is modified: $(xdotool getwindowname "$WID")"
}

print_way list Down
print_way map

exit_by_file_menu
wait "$PID"
PID=
[ "$("$CHECK" "$MAP")" = "$TREE" ] || fail "the map file changed"
kill "$WM" 2>/dev/null
echo "e2e print full: passed"
rm -rf "$T"
exit 0
