#!/usr/bin/env bash
# Builds the benchmarks in Release and runs one (or all when none is named).
#   bash scripts/bench.sh                 # every bench_* executable
#   bash scripts/bench.sh bench_layout    # one of them, extra args go to it
#   bash scripts/bench.sh bench_program   # the whole program: start to painted
# A named benchmark builds only what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build/bench}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRC_BUILD_TESTS=OFF -DBRC_BUILD_BENCH=ON
if [ $# -gt 0 ]; then
    name="$1"; shift
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target "$name"
    exec "$BUILD_DIR/bench/$name" "$@"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
for b in "$BUILD_DIR"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
