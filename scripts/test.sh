#!/usr/bin/env bash
# Installs what is missing, builds the tests (Debug, AddressSanitizer +
# UndefinedBehaviorSanitizer), checks that the benchmarks and the fuzz targets
# compile (gcc and clang, no code generated) and runs the tests. Fails on any
# compile error or test failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build/test}"
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBRC_SANITIZE=ON -DBRC_BUILD_BENCH=ON -DBRC_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
BUILD_DIR="$BUILD_DIR-fuzz-check" JOBS="$JOBS" bash scripts/fuzz.sh --check
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
