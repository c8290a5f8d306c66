#!/usr/bin/env bash
# A Word file's page break before a heading, through the outline import and
# the exports, under a window manager (openbox). The file was written by
# LibreOffice ("One heading", its body ending in a page break, "Two
# heading", its body: two pages there). A map of Root, Alpha and Beta:
#   1. Ctrl+Home, File > Import > Split and Import Word Outline (Alt+F, I,
#      S), the file's path typed into the dialog, Enter.
#   2. Export > PDF With TOC (Alt+X, P), Enter (the entire map), the PDF's
#      path, Enter; Esc closes the finish report. pdftotext shows "Two
#      heading" at the top of a page, "One heading" on the page before.
#   3. Export > Word Document (Alt+X, W), Enter, the path, Enter, Enter
#      (Export Now), Esc: the paragraph of "Two heading" breaks the page
#      before it (w:pageBreakBefore, or a page break ending the paragraph
#      before).
#   4. The same Word export again into the same file: one question only,
#      "File [breaks.docx] already exists, overwrite it?" (the save dialog
#      asks nothing; the question's screen is kept as
#      e2e_export_word_breaks_question.png in the work folder), and OK writes
#      it.
# After each dialog the main window has the focus again.
# Usage: e2e_export_word_breaks.sh <program> <checker> <Word file> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCX_IN=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_export_word_breaks --need pdftotext -- "$0" "$@"

MAP="$T/plan.vbrk"
"$CHECK" --make "$MAP" || fail "cannot write $MAP"
WORD="$T/two pages.docx"
cp "$DOCX_IN" "$WORD" || fail "cannot copy $DOCX_IN"
OUT="$T/out"
mkdir -p "$OUT"

e2e_open_map "$MAP"

main_has_focus() { # after what
    e2e_sync || fail "$1: the program does not answer"
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] \
        || fail "$1: the active window is \"$(xdotool getactivewindow getwindowname 2>/dev/null)\", not the map's"
}
# Types the path $2 into the file dialog titled by the pattern $1 and
# presses Enter; the dialog goes without asking anything itself.
choose_file() {
    local dlg
    dlg=$(wait_shown "$1" 30) || fail "no dialog \"$1\""
    e2e_sync "$dlg" 60 || fail "the dialog \"$1\" does not answer"
    key ctrl+a
    type_text "$2" 10
    key Return
    wait_gone "$1" 30 || fail "the dialog \"$1\" stayed after Enter (did it ask something itself?)"
}
# Presses $2 in the window titled by the pattern $1 once it shows (within
# $3 seconds, 60 when not given), and waits until it has gone.
press_in() {
    local w
    w=$(wait_shown "$1" "${3:-60}") || fail "no window \"$1\""
    e2e_sync "$w" 60 || fail "\"$1\" does not answer"
    key "$2"
    wait_gone "$1" 30 || fail "\"$1\" stayed after $2"
}

# 1. The outline import under the central topic.
key ctrl+Home
key alt+f
key i
key s
choose_file '^Open' "$WORD"
e2e_sync || fail "the import does not answer"
wait_gone "^Importing" 60 || fail "the import did not end"
main_has_focus "the import"

# 2. PDF.
key alt+x
key p
press_in '^Export Scope' Return
choose_file '^Save As' "$OUT/breaks.pdf"
press_in '^Export/Save Finished' Escape 120
main_has_focus "the PDF export"
[ -f "$OUT/breaks.pdf" ] || fail "no PDF was written"
pages=$(pdfinfo "$OUT/breaks.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
found=0
for p in $(seq 1 "${pages:-0}"); do
    first=$(pdftotext -f "$p" -l "$p" "$OUT/breaks.pdf" - | sed '/^\s*$/d' | head -n1)
    if [ "$first" = "Two heading" ]; then
        pdftotext -f $((p - 1)) -l $((p - 1)) "$OUT/breaks.pdf" - | grep -c "^One heading$" >/dev/null \
            || fail "page $((p - 1)), before \"Two heading\", does not hold \"One heading\""
        found=1
    fi
done
[ $found = 1 ] || fail "no page of the PDF starts with \"Two heading\": $(pdftotext "$OUT/breaks.pdf" - | tr '\f\n' '#|')"

# 3. Word.
word_export() {
    key alt+x
    key w
    press_in '^Export Scope' Return
    choose_file '^Save As' "$OUT/breaks.docx"
}
word_export
press_in '^Export Options' Return
press_in '^Export/Save Finished' Escape 120
main_has_focus "the Word export"
python3 - "$OUT/breaks.docx" <<'EOF' || fail "the Word file does not break the page before \"Two heading\""
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode("utf-8")
paras = re.findall(r"<w:p>.*?</w:p>", xml, re.S)
at = next(i for i, p in enumerate(paras) if "Two heading" in p)
own = "<w:pageBreakBefore/>" in paras[at]
before = at > 0 and '<w:br w:type="page"/>' in paras[at - 1]
sys.exit(0 if own or before else 1)
EOF

# 4. The same file again: one question, ours.
STAMP=$(e2e_file_stamp "$OUT/breaks.docx")
word_export
Q=$(wait_shown '^Brindlecove$' 30) || fail "replacing breaks.docx was not asked"
e2e_sync "$Q" 60 || fail "the question does not answer"
e2e_fb_shot "$WORK/e2e_export_word_breaks_question.png"
key Return
wait_gone '^Brindlecove$' 30 || fail "the question stayed after Enter"
press_in '^Export Options' Return
press_in '^Export/Save Finished' Escape 120
main_has_focus "the second Word export"
[ "$(e2e_file_stamp "$OUT/breaks.docx")" != "$STAMP" ] || fail "OK did not write breaks.docx again"
[ "$(ls -A "$OUT" | tr '\n' ' ')" = "breaks.docx breaks.pdf " ] || fail "left in the folder: $(ls -A "$OUT" | tr '\n' ' ')"

e2e_running || fail "the program ended (see $T/program.log)"
kill "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=
kill "$WM" 2>/dev/null
echo "e2e export breaks: passed"
rm -rf "$T"
exit 0
