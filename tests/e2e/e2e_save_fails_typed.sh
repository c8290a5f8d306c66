#!/usr/bin/env bash
# Keys typed while a save runs that then fails land in the map once its
# error box is closed, never in the box, under a window manager (openbox):
# the program runs with a file-size limit (ulimit -f) of half its map of
# 40,000 topics; Insert and "added" make a topic; then Ctrl+S, Insert,
# "lost" and Return typed at once, while the save runs. The save fails: the
# error box shows and stays (the Return typed for the map does not answer
# it) and the file is untouched; Return closes it. With the limit lifted
# (prlimit on the running program) Ctrl+S saves the map, which holds "Lost"
# under "Added" (a caption typed takes a capital first letter). The box's screen is kept as save_fails_typed_failed.png in
# the work folder when a step fails.
# Usage: e2e_save_fails_typed.sh <program> <checker> <doc map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
DOCMAP=$3
WORK=$4

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
command -v prlimit >/dev/null || { echo "prlimit missing"; exit 77; }
e2e_enter_xvfb_fb 1280x900 "$WORK" "$0" "$@"
e2e_private_session "$WORK" savefailstyped
e2e_fail_keeps_screen save_fails_typed
MAP="$T/typed.vbrk"
e2e_start_wm
trap 'kill "$WM" 2>/dev/null; [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null' EXIT

alive() { e2e_running || fail "the program ended $1 (see $T/program.log)"; }

e2e_start_under_file_limit "$MAP" typed

key Insert
type_text "added"
key Return
wait_title "$WID" "[typed*] - Brindlecove" 20 || fail "the map is not shown as changed: $(xdotool getwindowname "$WID")"

# All at once: the save starts with Ctrl+S, the rest comes while it runs.
# The program's windows shown before the save (the new topic's hint shows
# for a while) are not its error box.
BEFORE=" $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | tr '\n' ' ') "
# The program is held still while they are typed, so that every key after
# Ctrl+S comes while the save runs: a fast save of the smaller half could
# otherwise fail before the last key, and that Return then answers the box
# as a key typed at it does.
kill -STOP "$PID"
xdotool key --clearmodifiers ctrl+s Insert l o s t Return
kill -CONT "$PID"
# The error box: a window over the main one, shown after the save began,
# that stays once the program has answered (on a slow machine the save's
# progress window shows first and goes), titled with the program's name as
# its message boxes are.
error_box() {
    local until=$((SECONDS + $1)) id
    while [ $SECONDS -lt $until ]; do
        for id in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
            [ "$id" != "$WID" ] && [[ "$BEFORE" != *" $id "* ]] || continue
            [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "Brindlecove" ] || continue
            e2e_sync "$WID" 60 >/dev/null 2>&1
            if xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$id"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}
BOX=$(error_box 120) || { alive "when the save went past the file-size limit"; fail "no error box after the save, or it went away unseen (a key typed for the map answered it)"; }
alive "when the save went past the file-size limit"
e2e_sync "$BOX" 60 || fail "the program does not answer with its error box shown"
e2e_sync "$WID" 60 || fail "the program does not answer with its error box shown"
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$BOX" \
    || fail "the error box went away unseen: a key typed for the map answered it"
cmp -s "$MAP" "$T/before.vbrk" || fail "the failed save changed $MAP"
xdotool windowactivate --sync "$BOX" 2>/dev/null
xdotool key --clearmodifiers Return
until ! xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$BOX"; do
    alive "while its error box closed"
    sleep 0.1
done
alive "after the error box closed"

# The limit lifted: Ctrl+S comes after what was typed during the failed save.
prlimit --pid "$PID" --fsize=unlimited || fail "cannot lift the program's file-size limit"
save_and_wait "$MAP" 120
TREE=$("$CHECK" "$MAP") || fail "the saved map cannot be read"
[[ "$TREE" == *"Added(Lost)"* ]] || fail "what was typed during the failed save is not in the map: $(grep -o "Added[^,]*" <<<"$TREE" | head -c 300)"
wait_title "$WID" "[typed] - Brindlecove" 20 || fail "after the save the map is still shown as changed: $(xdotool getwindowname "$WID")"

exit_by_file_menu
echo "e2e: keys typed during a failed save landed in the map after its box"
rm -rf "$T"
exit 0
