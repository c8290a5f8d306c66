#!/usr/bin/env bash
# A seeded random-use run of the program (brc_random_use.py) under a private
# X server of 1,280 x 900 with openbox, in a home of its own, on a copy of a
# map. The run's folder (the record of every action, the program's log, the
# sanitizers' reports, a picture of the screen at a fault) is kept when the
# run fails, and named on stderr.
# Usage: brc_random_use.sh <program> <brc_e2e_x> <brc_random_use_clip> <work folder> <map>
#                          [driver options: --seed N --actions N --seconds S --replay RECORD ...]
# Exit 77: skipped (no Xvfb, xdotool or openbox).
set -uo pipefail

BIN=$1
XHELPER=$2
CLIP=$3
WORK=$4
MAP=$5
shift 5
HERE=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_common.sh
source "$HERE/e2e_common.sh"
command -v openbox >/dev/null && command -v python3 >/dev/null || { echo "openbox or python3 missing"; exit 77; }
[ -f "$MAP" ] || { echo "no map $MAP" >&2; exit 2; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$BIN" "$XHELPER" "$CLIP" "$WORK" "$MAP" "$@"

export BRC_E2E_X="$XHELPER"
e2e_private_session "$WORK" random
# openbox itself has been seen to abort in a long run ("free(): invalid
# pointer"): without a window manager no window takes the keys and Alt+F4
# closes nothing, which would pass for the program's fault. It is started
# again whenever it ends (brc_random_use.py ends it when it holds the
# keyboard before a save), and each time that is said.
keep_wm() {
    while :; do
        openbox --sm-disable >>"$T/openbox.log" 2>&1 &
        echo $! >"$T/openbox.pid"
        wait $!
        echo "random use: the window manager ended (exit code $?): started again" >&2
        sleep 1
    done
}
keep_wm &
KEEPER=$!
trap 'kill "$KEEPER" 2>/dev/null; kill "$(cat "$T/openbox.pid" 2>/dev/null)" 2>/dev/null' EXIT
e2e_x --wm 30 || fail "openbox did not start within 30 s"
cp "$MAP" "$T/" || fail "cannot copy $MAP"
python3 "$HERE/brc_random_use.py" --program "$BIN" --map "$T/$(basename "$MAP")" --work "$T" \
    --x-helper "$XHELPER" --clip-helper "$CLIP" --fb "$BRC_E2E_FB/Xvfb_screen0" "$@"
rc=$?
if [ $rc -eq 0 ] && [ -z "${BRC_RANDOM_USE_KEEP:-}" ]; then
    rm -rf "$T"
else
    echo "random use: the run's folder is $T" >&2
fi
exit $rc
