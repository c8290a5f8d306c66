#!/usr/bin/env bash
# The commands that look at the clipboard while another program holds it and
# never answers (it hangs), under openbox, on the map of Root, Alpha (cyan)
# and Beta (magenta). After each key the window answers within a few seconds
# (a wait for that program would take far longer):
#   1. a click on Alpha, Ctrl+H: the hyperlink dialog opens (without a link
#      from the clipboard), "https://example.invalid/typed" typed, Return;
#      Esc closes the hyperlinks pop-up that shows the new link; Ctrl+Shift+B
#      opens the dialog that offers the clipboard's text as topics, empty and
#      without a message, and Esc closes it;
#   2. a click on Alpha and Ctrl+Y open Alpha's document, "kept words" typed, Ctrl+A; Paste as
#      Text (Ctrl+Shift+V) and Paste Special (the editor's Edit menu, S) each
#      say in a message box that the clipboard did not answer (Return closes
#      it) and change nothing; Ctrl+F opens Find, Esc closes it; End, Ctrl+Y
#      hides the editor;
#   3. a click on Beta, Ctrl+X cuts it; a click on Alpha, Ctrl+V pastes it
#      there; Ctrl+S: the saved map reads Root(Alpha(Beta)), Alpha has one
#      hyperlink and its document reads "kept words".
# Then another program that answers slowly (200 ms for each request) holds
# the text "https://example.invalid/slow":
#   4. a click on Alpha, Ctrl+H: the dialog offers that link, Return adds it;
#      Esc, a click on Alpha, Ctrl+Y, Ctrl+End, a space, Paste Special: its dialog offers the text,
#      Return pastes it; Ctrl+Y, Ctrl+S: Alpha has two hyperlinks and its
#      document reads "kept words https://example.invalid/slow".
# Usage: e2e_clipboard_silent_commands.sh <program> <checker> <clipboard helper> <work folder>.
# Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
CLIP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start clipcommands -- "$0" "$@"
MAP="$T/commands.vbrk"
CLIPPID=
trap e2e_end_clipboard_program_wm EXIT

"$CHECK" --make-filled "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
e2e_hold_clipboard silent
e2e_x --sync "$WID" 4 || fail "the window did not answer after the clipboard changed hands"

# 1. The hyperlink dialog.
e2e_click_alpha_left
e2e_clipboard_probe_key ctrl+h
wait_shown '^Edit Hyperlink$' 30 >/dev/null || fail "Ctrl+H opened no hyperlink dialog"
e2e_sync || fail "the hyperlink dialog does not answer"
type_text "https://example.invalid/typed"
e2e_clipboard_probe_key Return
wait_gone '^Edit Hyperlink$' 30 || fail "Return did not close the hyperlink dialog"
# (The new link shows in the hyperlinks pop-up, which Esc closes.)
e2e_clipboard_probe_key Escape

# The dialog that offers the clipboard's text as topics opens empty, without
# a message.
MULTI='^Insert multiple topics in linear mode$'
e2e_click_alpha_left
e2e_clipboard_probe_key ctrl+shift+b
wait_shown "$MULTI" 30 >/dev/null || fail "Ctrl+Shift+B opened no dialog"
e2e_sync || fail "the dialog of Ctrl+Shift+B does not answer"
[ -z "$(xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null)" ] \
    || fail "the dialog of Ctrl+Shift+B showed a message"
e2e_clipboard_probe_key Escape
wait_gone "$MULTI" 30 || fail "Esc did not close the dialog of Ctrl+Shift+B"

# 2. The document editor's pastes, and its Find.
e2e_click_alpha_left
e2e_clipboard_probe_key ctrl+y
type_text "kept words"
e2e_clipboard_probe_key ctrl+a
e2e_clipboard_probe_key ctrl+shift+v
e2e_clipboard_no_answer_box "Paste as Text"
e2e_clipboard_probe_key alt+e
e2e_clipboard_probe_key s
e2e_clipboard_no_answer_box "Paste Special"
e2e_clipboard_probe_key ctrl+f
wait_shown '^Find$' 30 >/dev/null || fail "Ctrl+F in the document editor opened no Find dialog"
e2e_clipboard_probe_key Escape
wait_gone '^Find$' 30 || fail "Esc did not close the Find dialog"
e2e_clipboard_probe_key End
e2e_clipboard_probe_key ctrl+y

# 3. Cut and paste of a topic.
click_colour ff00ff
e2e_clipboard_probe_key ctrl+x
e2e_click_alpha_left
e2e_clipboard_probe_key ctrl+v
save_and_wait "$MAP"
TREE=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[ "$TREE" = "Root(Alpha(Beta))" ] || fail "the saved map reads \"$TREE\", not \"Root(Alpha(Beta))\""
"$CHECK" --parts "$MAP" | grep -q '^Alpha |.*| links: 1 |' \
    || fail "Alpha does not have the one hyperlink typed: $("$CHECK" --parts "$MAP")"
DOC=$("$CHECK" --doc "$MAP" Alpha)
[ "$DOC" = "kept words" ] || fail "Alpha's document reads \"$DOC\", not \"kept words\""

# 4. A slow program's link and text still come over.
e2e_hold_clipboard slow 200 "https://example.invalid/slow"
e2e_sync || fail "the program did not answer after the slow program took the clipboard"
e2e_click_alpha_left
key ctrl+h
wait_shown '^Edit Hyperlink$' 30 >/dev/null || fail "Ctrl+H opened no hyperlink dialog"
e2e_sync || fail "the hyperlink dialog does not answer"
key Return
wait_gone '^Edit Hyperlink$' 30 || fail "the hyperlink dialog did not take the clipboard's link"
key Escape
e2e_click_alpha_left
key ctrl+y
key ctrl+End
type_text " "
key alt+e
key s
wait_shown '^Paste Special$' 30 >/dev/null || fail "Paste Special showed no dialog for the slow program's text"
e2e_sync || fail "the Paste Special dialog does not answer"
key Return
wait_gone '^Paste Special$' 30 || fail "Return did not close the Paste Special dialog"
key ctrl+y
save_and_wait "$MAP"
"$CHECK" --parts "$MAP" | grep -q '^Alpha |.*| links: 2 |' \
    || fail "Alpha does not have the slow program's link: $("$CHECK" --parts "$MAP")"
DOC=$("$CHECK" --doc "$MAP" Alpha)
[ "$DOC" = "kept words https://example.invalid/slow" ] \
    || fail "Alpha's document reads \"$DOC\", not \"kept words https://example.invalid/slow\""

exit_by_file_menu
wait "$PID"
rc=$?
PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "e2e: commands beside a clipboard owner that never answers passed"
