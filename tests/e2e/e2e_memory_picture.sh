#!/usr/bin/env bash
# A PNG of a few hundred bytes whose text chunk claims 1,811,939,365 bytes,
# under a window manager: in the document and the notes of a map's central
# topic (the map saved with the document editor open, the notes panel shown
# with Ctrl+T) and in an HTML file put into another topic's document by Insert >
# File; both documents are saved with the text around the picture. The
# program goes on, shows the text around the picture, and its resident memory
# never passes 300 MiB (VmHWM; not measured in a build with AddressSanitizer,
# whose shadow memory counts too). File > Exit ends it with code 0.
# Usage: e2e_memory_picture.sh <program> <checker> <doc map helper> <notes map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
NOTESMAP=$4
WORK=$5

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start mempicture -- "$0" "$@"
MAP="$T/picture.vbrk"

SANITIZED=0
# (The whole of ldd's answer is read: a grep that stopped at the first
# match could end ldd early, and the pipe would then count as failed.)
case "$(ldd "$BIN" 2>/dev/null)" in *libasan*) SANITIZED=1 ;; esac

# The most resident memory the program has had, in MiB.
peak_mib() { awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$PID/status"; }
within_bound() { # what was done
    local peak
    peak=$(peak_mib)
    echo "e2e: peak resident memory after $1: ${peak} MiB"
    [ "$SANITIZED" = 1 ] || [ "$peak" -lt 300 ] || fail "the program took $peak MiB after $1"
}

"$NOTESMAP" picture "$MAP" || fail "cannot write $MAP"
# The same picture in an HTML file.
PNG64=$(python3 - "$MAP" <<'EOF'
import sys, zipfile, re, base64
z = zipfile.ZipFile(sys.argv[1])
doc = next(n for n in z.namelist() if n.lower().startswith('docs'))
m = re.search(rb'<img name="p">([^<]*)</img>', z.read(doc))
print(m.group(1).decode())
EOF
) || fail "no picture in $MAP"
HTML="$T/picture.html"
printf '<html><body><p>HTML before <img src="data:image/png;base64,%s"> HTML after</p></body></html>' "$PNG64" >"$HTML"

e2e_open_map "$MAP"
e2e_running || fail "the program ended after the map with the picture in its document opened (see $T/program.log)"
within_bound "the map with the picture in its document opened"

key ctrl+t
e2e_running || fail "the program ended after the notes with the picture were shown (see $T/program.log)"
within_bound "the notes with the picture were shown"

# The HTML file by Insert > File into Beta's document (a click on Beta,
# Ctrl+Y gives its document the keys).
click_colour ff00ff
key ctrl+y
key alt+i
key f
DLG=$(wait_shown '^File\.\.\.' 20) || fail "Insert > File opened no file dialog"
xdotool type --delay 20 "$HTML"
e2e_sync "$DLG" 60 || fail "the file dialog did not take the name within 60 s"
key Return
wait_gone '^File\.\.\.' 20 || fail "the file dialog stayed open"
e2e_sync "$WID" 60 || fail "the program did not answer after the HTML file went in"
e2e_running || fail "the program ended after the HTML file with the picture went in (see $T/program.log)"
within_bound "the HTML file with the picture went into a document"
"$CHECK" --shot "$WORK/e2e_memory_picture.png"
key ctrl+y
save_and_wait "$MAP"
TEXT=$("$CHECK" --doc "$MAP" Beta)
[[ "$TEXT" == "HTML before"*"HTML after"* ]] || fail "Beta's saved document reads \"$TEXT\""
TEXT=$("$CHECK" --doc "$MAP" Root)
[[ "$TEXT" == "Before the picture"*"after it"* ]] || fail "Root's saved document reads \"$TEXT\""
exit_by_file_menu
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: pictures that claim gigabytes passed"
rm -rf "$T"
exit 0
