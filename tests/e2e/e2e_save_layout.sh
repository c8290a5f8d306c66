#!/usr/bin/env bash
# Layout > Save... under a real window manager (openbox) on a private X
# server: the keys start in the name box of "Save Windows Layout", so a name
# typed at once and Enter save the window layout under that name; the
# layout file (desktop.ini) then holds a section of that name. The dialog's
# screen is saved as save_layout.png.
# Usage: e2e_save_layout.sh <program> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start save_layout -- "$0" "$@"

"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window"
xdotool windowfocus --sync "$WID" 2>/dev/null
e2e_sync "$WID" 60 || fail "the program did not answer within 60 s"

# The dialog shows; the name is typed at once and Enter pressed.
key alt+y
xdotool key --clearmodifiers s
DLG=$(wait_shown '^Save Windows Layout' 20) || fail "Save Windows Layout did not show"
# The keys go to the dialog once the window manager has made it active.
until=$((SECONDS + 20))
while [ "$(xdotool getactivewindow 2>/dev/null)" != "$DLG" ] && [ $SECONDS -lt $until ]; do sleep 0.1; done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$DLG" ] || fail "Save Windows Layout did not become active"
xdotool type --delay 40 "Evening work"
e2e_sync "$DLG" 60 || fail "the dialog did not take the name within 60 s"
shot save_layout.png
xdotool key --clearmodifiers Return

# desktop.ini holds the layout under that name.
INI=$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME" -name desktop.ini 2>/dev/null | head -n1)
until=$((SECONDS + 20))
while ! { [ -n "$INI" ] && grep -qx '\[Evening work\]' "$INI"; } && [ $SECONDS -lt $until ]; do
    sleep 0.3
    INI=$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME" -name desktop.ini 2>/dev/null | head -n1)
done
[ -n "$INI" ] && grep -qx '\[Evening work\]' "$INI" || fail "no layout \"Evening work\" in ${INI:-desktop.ini}"
xdotool search --onlyvisible --name '^Save Windows Layout' >/dev/null 2>&1 && fail "the dialog stayed open"

exit_by_file_menu
kill "$WM" 2>/dev/null
echo "e2e save layout: passed"
exit 0
