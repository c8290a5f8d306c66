#!/usr/bin/env bash
# Installs what is missing, builds the tests (Debug, AddressSanitizer +
# UndefinedBehaviorSanitizer), checks that the benchmarks and the fuzz targets
# compile (gcc and clang, no code generated) and runs the tests. Fails on any
# compile error or test failure.
#   bash scripts/test.sh                     # the CI run
#   bash scripts/test.sh --release           # the same tests built in Release (build/release-tests)
#   bash scripts/test.sh -R Filter           # further arguments go to ctest
# --release builds the tests alone, optimised and without sanitizers, so that
# they run at the speed of the program people use.
set -euo pipefail
cd "$(dirname "$0")/.."

release=0
if [ "${1:-}" = "--release" ]; then
    release=1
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

BUILD_DIR="${BUILD_DIR:-build/test}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBRC_SANITIZE=ON -DBRC_BUILD_BENCH=ON -DBRC_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
BUILD_DIR="$BUILD_DIR-fuzz-check" JOBS="$JOBS" bash scripts/fuzz.sh --check
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
