#!/usr/bin/env bash
# Installs what is missing, builds the tests (Debug, AddressSanitizer +
# UndefinedBehaviorSanitizer), checks that the benchmarks and the fuzz targets
# compile (gcc and clang, no code generated) and runs the tests. Fails on any
# compile error or test failure.
#   bash scripts/test.sh                     # the CI run
#   bash scripts/test.sh --release           # the same tests built in Release (build/release-tests)
#   bash scripts/test.sh --tsan              # the threaded parts under ThreadSanitizer (build/tsan)
#   bash scripts/test.sh -R Filter           # further arguments go to ctest
# --release builds the tests alone, optimised and without sanitizers, so that
# they run at the speed of the program people use. --tsan builds the test
# programs of the layers that run work on other threads with ThreadSanitizer
# (no AddressSanitizer) and runs the tests of those parts: the progress run,
# the thread pool and threads of the utility library, the map reader's
# parallel pieces and the save's flush, the filter and its sidebar, the
# document editor's import, write-back and clipboard, the waits that keep the
# window answering and the error reports of other threads; any report fails
# the run (ctest -R narrows it).
set -euo pipefail
cd "$(dirname "$0")/.."

release=0
tsan=0
if [ "${1:-}" = "--release" ]; then
    release=1
    shift
elif [ "${1:-}" = "--tsan" ]; then
    tsan=1
    shift
fi

bash scripts/setup.sh

JOBS="${JOBS:-$(nproc)}"
if [ "$release" -eq 1 ]; then
    BUILD_DIR="${BUILD_DIR:-build/release-tests}"
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRC_SANITIZE=OFF -DBRC_BUILD_BENCH=OFF -DBRC_WERROR=ON
    cmake --build "$BUILD_DIR" -j "$JOBS"
    exec ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
fi

if [ "$tsan" -eq 1 ]; then
    BUILD_DIR="${BUILD_DIR:-build/tsan}"
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DBRC_TSAN=ON -DBRC_SANITIZE=OFF \
        -DBRC_BUILD_BENCH=OFF -DBRC_WERROR=ON
    cmake --build "$BUILD_DIR" -j "$JOBS" --target brc_tests_kz brc_tests_storage brc_tests_controller brc_tests_panels
    # halt_on_error: a report ends the test, so ctest counts it failed;
    # die_after_fork=0: tests that start child processes (QProcess) go on;
    # ignore_noninstrumented_modules=1: what Qt (not built with
    # ThreadSanitizer) reads and writes inside its own calls of malloc, free
    # and the like is not taken for this program's accesses.
    export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:ignore_noninstrumented_modules=1:second_deadlock_stack=1:history_size=4:suppressions=$PWD/tests/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
    if [ $# -eq 0 ]; then
        set -- -R '^(kz_tst_(KzProgress|KzThreadPool|KzThreadUtils|KzMainThreadCall|KzIdledAction|KzOneTimeExec|uProcQueue|KzWait|KzThrowSites)|storage_tst_.*|controller_tst_mtSqlMapFilter|panels_tst_(FilterSidebar|DocEditorImportOnShell|docEditorStoredDocs|docEditorClipboardHands))$'
    fi
    exec ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
fi

# step <name> <command...>: runs the command; with BRC_STEP_TIMES set (as
# scripts/ci-time.sh does), appends "<name> <wall s> <cpu s>" to that file:
# the processor time (user and system) of every process the step ran, which
# tells what the step costs also on a busy machine. (The shell's "times"
# must run in this shell, not in a subshell, to count them.)
step() {
    local name=$1 start=$SECONDS rc=0
    shift
    [ -n "${BRC_STEP_TIMES:-}" ] && times >"$BRC_STEP_TIMES.before"
    "$@" || rc=$?
    if [ -n "${BRC_STEP_TIMES:-}" ]; then
        times >"$BRC_STEP_TIMES.after"
        awk -v name="$name" -v wall=$((SECONDS - start)) '
            function secs(t, p) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
            FNR == 2 { c[FILENAME] = secs($1) + secs($2) }
            END { printf "%s %d %.1f\n", name, wall, c[ARGV[2]] - c[ARGV[1]] }' \
            "$BRC_STEP_TIMES.before" "$BRC_STEP_TIMES.after" >>"$BRC_STEP_TIMES"
        rm -f "$BRC_STEP_TIMES.before" "$BRC_STEP_TIMES.after"
    fi
    return $rc
}

BUILD_DIR="${BUILD_DIR:-build/test}"
# A CI machine starts with an empty compiler cache: there ccache would only
# add its own work to every compile.
use_ccache=ON
[ -n "${CI:-}" ] && use_ccache=OFF
step configure cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBRC_SANITIZE=ON \
    -DBRC_BUILD_BENCH=ON -DBRC_WERROR=ON -DBRC_USE_CCACHE=$use_ccache
step build cmake --build "$BUILD_DIR" -j "$JOBS"
BUILD_DIR="$BUILD_DIR-fuzz-check" JOBS="$JOBS" step fuzz-check bash scripts/fuzz.sh --check
step tests ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
