#!/usr/bin/env bash
# A long random-use run of the program: seeded runs of what a person does
# (tests/e2e/brc_random_use.py) on the sample maps and a map of 2,000 topics,
# each under a private X server with openbox, one after the other (or --parallel
# at once). Every run
# keeps a record of its actions; a fault (a crash, a sanitizer's report, an
# assertion or other error that reaches the report window, a window that does
# not answer for 3 s, a save it could not check or read back) ends that run and keeps
# its folder, and the command goes on with the next run. Besides keys, clicks
# and menus, the runs put other programs on the clipboard (among them one
# that never answers and one that answers slowly), type and paste long lines
# into the text boxes, use the notes panel as a window of its own and type
# dead-key sequences into the caption editor. Before each checked save the
# run closes the windows over the main window and brings the run's map back
# to the front (a second start of the program with its path, else File >
# Open), as a person would. At the end a table of the runs is printed (and kept
# in the work folder as runs.txt); the exit code is 1 when any run found a
# fault.
#
#   bash scripts/random-use.sh                      # 60 minutes over 6 seeds, sanitizer build
#   bash scripts/random-use.sh --release --minutes 40   # the Release build (build/release-tests)
#   bash scripts/random-use.sh --minutes 10 --seeds "7 8" --build build/rel
#   bash scripts/random-use.sh --seeds "1 2 3 4 5 6" --parallel 3   # three runs at once
#   bash scripts/random-use.sh --replay RECORD --map MAP   # the actions of a record again
#
# Options:
#   --build DIR     the build to run (default build/test, the AddressSanitizer
#                   and UndefinedBehaviorSanitizer build of scripts/test.sh);
#                   it is built first (the program and the run's helpers, -j$JOBS, 3 when unset)
#   --release       the Release build without sanitizers of scripts/test.sh --release
#                   (build/release-tests), where faults of memory show as crashes or
#                   as the C library's reports of a damaged heap (MALLOC_CHECK_=3)
#   --minutes M     minutes of actions in all, shared evenly by the runs (default 60)
#   --seeds "S..."  the seeds (default "1 2 3 4 5 6"); each runs on one map, the
#                   maps taken in turn
#   --maps "F..."   the maps, separated by spaces (so their paths hold none;
#                   default: the three sample maps and a generated map of
#                   --topics topics)
#   --topics N      the size of the generated map (default 2000)
#   --work DIR      where the runs' folders go (default build dir/random-use)
#   --parallel N    runs at once (default 1), each under an X server of its own
#   --go-on-after-slow  a window that answers late (but within a minute) is a
#                   fault noted in the run's result, and the run goes on
#   --replay FILE   sends the actions of a record again (with --map)
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=build/test
MINUTES=60
SEEDS="1 2 3 4 5 6"
MAPS=""
TOPICS=2000
WORK=""
REPLAY=""
REPLAY_MAP=""
PARALLEL=1
GO_ON=()
while [ $# -gt 0 ]; do
    case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --release) BUILD=build/release-tests; shift ;;
    --minutes) MINUTES=$2; shift 2 ;;
    --seeds) SEEDS=$2; shift 2 ;;
    --maps) MAPS=$2; shift 2 ;;
    --topics) TOPICS=$2; shift 2 ;;
    --work) WORK=$2; shift 2 ;;
    --parallel) PARALLEL=$2; shift 2 ;;
    --go-on-after-slow) GO_ON=(--go-on-after-slow); shift ;;
    --replay) REPLAY=$2; shift 2 ;;
    --map) REPLAY_MAP=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -uo/p' "$0" | sed 's/^# \{0,1\}//' | head -n -1; exit 0 ;;
    *) echo "random-use: unknown option $1" >&2; exit 2 ;;
    esac
done

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    if [ "$BUILD" = build/test ]; then
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBRC_SANITIZE=ON \
            -DBRC_BUILD_BENCH=ON -DBRC_WERROR=ON || exit 2
    elif [ "$BUILD" = build/release-tests ]; then
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRC_SANITIZE=OFF -DBRC_BUILD_BENCH=OFF \
            -DBRC_WERROR=ON || exit 2
    else
        echo "random-use: $BUILD is not a configured build" >&2
        exit 2
    fi
fi
cmake --build "$BUILD" -j "${JOBS:-3}" --target brindlecove brc_e2e_x brc_e2e_check brc_random_use_clip || exit 2
# Without the sanitizers, the C library checks the program's heap at every
# call and ends it on damage it finds (a fault of the run).
MALLOC_CHECK=()
grep -q '^BRC_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" || MALLOC_CHECK=(--malloc-check)
BUILD=$(cd "$BUILD" && pwd)
BIN="$BUILD/src/brindlecove"
XHELPER="$BUILD/tests/e2e/brc_e2e_x"
CLIP="$BUILD/tests/e2e/brc_random_use_clip"
CHECK="$BUILD/tests/e2e/brc_e2e_check"
WORK=${WORK:-$BUILD/random-use}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
RUNNER="$PWD/tests/e2e/brc_random_use.sh"

if [ -n "$REPLAY" ]; then
    [ -f "$REPLAY" ] && [ -f "$REPLAY_MAP" ] || { echo "random-use: --replay needs a record and --map" >&2; exit 2; }
    BRC_RANDOM_USE_KEEP=1 bash "$RUNNER" "$BIN" "$XHELPER" "$CLIP" "$WORK" "$REPLAY_MAP" --replay "$REPLAY" \
        --checker "$CHECK" "${MALLOC_CHECK[@]}" "${GO_ON[@]}"
    exit $?
fi

if [ -z "$MAPS" ]; then
    LARGE="$WORK/Large $TOPICS.vbrk"
    [ -f "$LARGE" ] || "$CHECK" --make-large "$LARGE" "$TOPICS" >/dev/null || { echo "random-use: cannot write $LARGE" >&2; exit 2; }
    MAP_LIST=("$BUILD/src/Samples/Project Plan.vbrk" "$LARGE" "$BUILD/src/Samples/Weekly Meeting.vbrk"
        "$LARGE" "$BUILD/src/Samples/Reading Notes.vbrk" "$LARGE")
else
    read -r -a MAP_LIST <<<"$MAPS"
fi
read -r -a SEED_LIST <<<"$SEEDS"
RUNS=${#SEED_LIST[@]}
SECONDS_EACH=$((MINUTES * 60 / RUNS))
TABLE="$WORK/runs.txt"

# One seed's run; its line of the table goes to a file of its own.
run_seed() {
    local seed=$1 map=$2 log="$WORK/run-$1.log" rc actions result
    rm -f "$WORK/run-$seed.result"
    echo "random-use: seed $seed on $(basename "$map") for $SECONDS_EACH s"
    BRC_RANDOM_USE_KEEP=1 bash "$RUNNER" "$BIN" "$XHELPER" "$CLIP" "$WORK" "$map" --seed "$seed" \
        --seconds "$SECONDS_EACH" --checker "$CHECK" "${MALLOC_CHECK[@]}" "${GO_ON[@]}" >"$log" 2>&1
    rc=$?
    actions=$(sed -n 's/.* \([0-9]*\) actions in .*/\1/p' "$log" | tail -n1)
    case $rc in
    0) result=passed ;;
    77) result=skipped ;;
    *) result="FAULT (see $log)" ;;
    esac
    printf '%-10s %-28s %-8s %s\n' "$seed" "$(basename "$map")" "${actions:-?}" "$result" >"$WORK/run-$seed.result"
}

for i in "${!SEED_LIST[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
        wait -n
    done
    run_seed "${SEED_LIST[$i]}" "${MAP_LIST[$((i % ${#MAP_LIST[@]}))]}" &
done
wait
printf '%-10s %-28s %-8s %s\n' seed map actions result >"$TABLE"
failed=0
for seed in "${SEED_LIST[@]}"; do
    if [ -f "$WORK/run-$seed.result" ]; then
        cat "$WORK/run-$seed.result" >>"$TABLE"
        grep -q 'FAULT' "$WORK/run-$seed.result" && failed=1
    else
        printf '%-10s %-28s %-8s %s\n' "$seed" - - "FAULT (no result)" >>"$TABLE"
        failed=1
    fi
done
cat "$TABLE"
exit $failed
