#!/usr/bin/env bash
# The docked panels under a real window manager (openbox) on a private X
# server of 1,280 x 800:
#   1. the program's first start: its window lies inside the screen; the
#      screen is saved as dock_first_start_screen.png in the work folder,
#      then File > Exit;
#   2. the shell tests of the first-start layout, of maximising and
#      restoring a docked panel, and of a floating panel closed or hidden
#      while its title bar is dragged and a dialog closed while it holds the
#      mouse and the keys, run on the same display (their window
#      pictures go to the tests' artifacts folder).
# Usage: e2e_dock_layout.sh <shell tests> <program> <work folder>. Exit 77: skipped.
set -uo pipefail

TESTS=$1
BIN=$2
WORK=$3
HERE=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
e2e_start dock --screen 1280x800 --need xwininfo -- "$0" "$@"

# 1. The first start.
"$BIN" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 60) || fail "no main window (see $T/program.log)"
# Where the window really is (xdotool counts the frame's title bar twice
# under openbox), once the window manager has placed and sized it and the
# program has laid it out: the same in two looks with the program's answer
# between them.
info='' last=''
until=$((SECONDS + 60))
while [ $SECONDS -lt $until ]; do
    e2e_sync || fail "the program does not answer"
    info=$(xwininfo -id "$WID") || fail "no geometry of the main window"
    [ "$info" = "$last" ] && break
    last=$info
done
X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
echo "main window: ${WIDTH}x${HEIGHT} at ${X},${Y}"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ] \
    || fail "the window (${WIDTH}x${HEIGHT} at ${X},${Y}) is not inside the 1280x800 screen"
shot "$WORK/dock_first_start_screen.png"
exit_by_file_menu
PID=

# 2. The same first start and the maximise-restore sequence as shell tests.
QT_QPA_PLATFORM=xcb "$TESTS" TestDockPanels firstStartShowsTheDesignedLayout \
    maximiseThenRestoreKeepsTheColumnWidth panelGoneMidDragLeavesNoGrab dialogGoneLeavesNoGrab >"$T/tests.log" 2>&1
rc=$?
grep -E "^(PASS|FAIL|Totals)" "$T/tests.log"
[ $rc -eq 0 ] || fail "the dock tests failed under openbox (see $T/tests.log)"
kill "$WM" 2>/dev/null
echo "e2e dock: passed"
exit 0
