#!/usr/bin/env bash
# A fresh profile whose home holds nothing, not even a documents folder,
# with the real program under a private X server (and openbox when it is
# installed):
#   1. File > Open (Ctrl+O) shows its dialog (the screen is kept for a look:
#      the file-name box stays empty) and Esc closes it;
#   2. View > Homemap (Alt+Home) opens the home map the program ships, copied
#      into a new documents folder;
#   3. in the outline (Ctrl+Shift+O) Down selects a row, F2 edits it,
#      Shift+Enter breaks the line, Enter stores, Ctrl+S saves: the saved home
#      map holds both lines in one topic.
# Usage: e2e_home_map.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start e2e_home --screen 1280x800 --maybe-wm -- "$0" "$@"
rmdir "$HOME/Documents" || fail "cannot empty the home $HOME"
HOMEMAP="$HOME/Documents/Homemap.vbrk"

"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 120) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
e2e_sync || fail "the program does not answer"

# The file dialog: a window of the program's name other than the main one,
# up to $1 seconds; "gone" waits until it is not shown.
file_dialog() {
    local until=$((SECONDS + $1)) id shown
    while [ $SECONDS -lt $until ]; do
        shown=
        for id in $(xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null); do
            [ "$id" != "$WID" ] && shown=1
        done
        if [ "${2:-}" = gone ]; then [ -z "$shown" ] && return 0; else [ -n "$shown" ] && return 0; fi
        sleep 0.1
    done
    return 1
}

# 1. File > Open without a documents folder.
key ctrl+o
file_dialog 30 || fail "Ctrl+O opened no file dialog"
e2e_sync || fail "the program does not answer with its file dialog open"
e2e_fb_shot "$WORK/e2e_home_open_dialog.png"
key Escape
file_dialog 30 gone || fail "Esc did not close the file dialog"

# 2. The home map.
key alt+Home
wait_title "$WID" "[Homemap]" 30 || fail "View > Homemap opened no home map: $(xdotool getwindowname "$WID")"
[ -f "$HOMEMAP" ] || fail "no home map at $HOMEMAP"
e2e_sync || fail "the program does not answer after opening the home map"
e2e_fb_shot "$WORK/e2e_home_map.png"
TREE=$("$CHECK" "$HOMEMAP") || fail "checker cannot read $HOMEMAP"
[[ "$TREE" == "Home(Start here("* ]] || fail "the home map is not the one the program ships: $TREE"

# 3. Two lines typed in the outline, saved.
key ctrl+shift+o
key Down
key F2
type_text "Begin here" 60
key shift+Return
type_text "every morning" 60
e2e_fb_shot "$WORK/e2e_home_outline_editing.png"
key Return
save_and_wait "$HOMEMAP"
TREE=$("$CHECK" --lines "$HOMEMAP") || fail "checker cannot read the saved $HOMEMAP"
[[ "$TREE" == "Home(Start here("*"Begin here/every morning"* ]] \
    || fail "the saved home map does not hold the two lines typed in the outline: $TREE"

exit_by_file_menu
PID=
[ -n "$WM" ] && kill "$WM" 2>/dev/null
echo "e2e: home map passed"
rm -rf "$T"
exit 0
