#!/usr/bin/env bash
# Memory that runs out while a map opens, under a window manager: the
# program runs under an address-space limit (prlimit --as) with a small map
# open and edited; a second start hands it a map saved with the document
# editor open whose shown document holds 19,000 paragraphs of 2,014,000 runs,
# more than the limit leaves room for. The program says so (a message naming
# the map that is not opened, or the editor of a map opened without its
# document), goes on with the small map as it was (the edit is saved), and
# File > Exit ends it with code 0.
# The limit lies halfway between the address space the program takes with
# the small map alone (after the same steps) and with the large map open
# too, both measured first without a limit on the same machine: room to read
# the large map, not to make its views and show its document (where Qt,
# which does not check its allocations there, ended the program). Skipped in a build with
# AddressSanitizer, which reserves more address space than any such limit.
# Usage: e2e_memory_open.sh <program> <checker> <doc map helper> <notes map helper> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
NOTESMAP=$4
WORK=$5

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start memopen --need prlimit -- "$0" "$@"
if [[ "$(ldd "$BIN" 2>/dev/null)" == *libasan* ]]; then
    echo "built with AddressSanitizer: no address-space limit applies"
    exit 77
fi
SMALL="$T/small.vbrk"
LARGE="$T/large.vbrk"

"$CHECK" --make "$SMALL" || fail "cannot write $SMALL"
"$NOTESMAP" document "$LARGE" 19000 2014000 || fail "cannot write $LARGE"

# The most address space the program has had, in MiB.
vm_peak() { awk '/^VmPeak:/ { print int($2 / 1024) }' "/proc/$PID/status"; }
# Waits until the program's address space has not grown for two seconds
# (its document is in), at most $1 seconds.
settle() {
    local until=$((SECONDS + $1)) last=-1 same=0 now
    while [ $SECONDS -lt $until ]; do
        e2e_sync "$WID" 60 || return 1
        now=$(vm_peak)
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ $same -ge 4 ] && return 0
        else
            same=0
            last=$now
        fi
        sleep 0.5
    done
    return 1
}
start() { # limit in MiB (0: none)
    if [ "$1" -gt 0 ]; then
        prlimit --as=$(($1 * 1024 * 1024)) "$BIN" "$SMALL" >"$T/program.log" 2>&1 &
    else
        "$BIN" "$SMALL" >"$T/program.log" 2>&1 &
    fi
    PID=$!
    WID=$(main_window 60) || fail "no main window (see $T/program.log)"
    xdotool windowfocus --sync "$WID" 2>/dev/null
    wait_title "$WID" "[small] - Brindlecove" 60 || fail "the small map did not open: $(xdotool getwindowname "$WID")"
}
# One arena for the window thread and one more for the others: the address
# space then follows what is allocated, not how many threads allocate.
export MALLOC_ARENA_MAX=2
hand_over() { timeout 60 "$BIN" "$LARGE" >>"$T/second.log" 2>&1 || fail "the second start ended with an error"; }

# The small map edited: a topic "Edited" inserted below the one selected.
edit_small() {
    xdotool key --clearmodifiers Insert
    type_text "Edited"
    key Return
    wait_title "$WID" "[small*] - Brindlecove" 20 || fail "the edit did not mark the small map changed"
    settle 60 || fail "the program did not settle after the edit"
}

# 1. Measured without a limit, on a copy of the small map: the address space
#    after the same steps as below, and with the large map open too.
cp "$SMALL" "$T/small.copy" || fail "cannot copy $SMALL"
start 0
settle 60 || fail "the program did not settle with the small map"
edit_small
SMALL_PEAK=$(vm_peak)
hand_over
wait_title "$WID" "[large] - Brindlecove" 120 || fail "the large map did not open: $(xdotool getwindowname "$WID")"
settle 300 || fail "the program did not settle with the large map"
LARGE_PEAK=$(vm_peak)
kill "$PID"
wait "$PID"
mv "$T/small.copy" "$SMALL"
# Halfway: room enough to read the large map, not to show it.
LIMIT=$(((SMALL_PEAK + LARGE_PEAK) / 2))
echo "e2e: address space with the small map ${SMALL_PEAK} MiB, with the large one too ${LARGE_PEAK} MiB; limit ${LIMIT} MiB"
[ $((LARGE_PEAK - SMALL_PEAK)) -ge 60 ] || fail "the large map takes too little room to set a limit below it"

# 2. Under the limit: the small map edited, the large one handed over.
start "$LIMIT"
settle 60 || fail "the program did not settle with the small map under the limit"
edit_small
hand_over
# Either the large map is not opened (a message names it), or it opens and
# its document, not shown, says why in the editor; then its tab is closed.
OUTCOME=""
until=$((SECONDS + 300))
while [ -z "$OUTCOME" ] && [ $SECONDS -lt $until ]; do
    kill -0 "$PID" 2>/dev/null || fail "the program died (see $T/program.log)"
    if [[ "$(xdotool getwindowname "$WID")" == "[large]"* ]]; then
        OUTCOME=opened
    elif BOX=$(other_window 1); then
        OUTCOME=refused
    fi
done
[ -n "$OUTCOME" ] || fail "the large map neither opened nor was refused within 300 s"
echo "e2e: the large map was $OUTCOME"
if [ "$OUTCOME" = opened ]; then
    settle 300 || fail "the program did not settle with the large map"
    BOX=$(other_window 1) || BOX=""
fi
[ -n "$BOX" ] && { xdotool windowactivate --sync "$BOX" 2>/dev/null; e2e_sync "$BOX" 60 || fail "the program does not answer with its message shown"; }
"$CHECK" --shot "$WORK/e2e_memory_open.png"
[ -n "$BOX" ] && key Return
kill -0 "$PID" 2>/dev/null || fail "the program died (see $T/program.log)"
e2e_sync "$WID" 60 || fail "the program does not answer after the message"
xdotool windowactivate --sync "$WID" 2>/dev/null
if [ "$OUTCOME" = opened ]; then
    key ctrl+w
    wait_title "$WID" "[small*] - Brindlecove" 30 || fail "the large map did not close: $(xdotool getwindowname "$WID")"
fi
wait_title "$WID" "[small*] - Brindlecove" 20 || fail "the small map is not the one shown: $(xdotool getwindowname "$WID")"
# File > Exit asks to save the small map; Yes saves it.
before=$(e2e_file_stamp "$SMALL")
xdotool key --clearmodifiers alt+f
e2e_sync "$WID" 60 || fail "the program did not handle Alt+F"
xdotool key --clearmodifiers x
BOX=$(other_window 30) || fail "File > Exit did not ask to save the small map"
xdotool windowactivate --sync "$BOX" 2>/dev/null
e2e_sync "$BOX" 60 || fail "the program does not answer with its question shown"
xdotool key --clearmodifiers Return
until=$((SECONDS + 60))
while kill -0 "$PID" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
kill -0 "$PID" 2>/dev/null && fail "the program did not end after File > Exit"
wait "$PID"
rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc (see $T/program.log)"
wait_saved "$SMALL" "$before" 10 || fail "the small map was not saved on exit"
TREE=$("$CHECK" "$SMALL" | head -n1)
[[ "$TREE" == "Root("* && "$TREE" == *Alpha* && "$TREE" == *Beta* && "$TREE" == *Edited* ]] \
    || fail "the small map was not kept with its edit: $TREE"
echo "e2e: memory running out while a map opens passed"
rm -rf "$T"
exit 0
