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

BUILD_DIR="${BUILD_DIR:-build/test}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBRC_SANITIZE=ON -DBRC_BUILD_BENCH=ON -DBRC_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
BUILD_DIR="$BUILD_DIR-fuzz-check" JOBS="$JOBS" bash scripts/fuzz.sh --check
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
