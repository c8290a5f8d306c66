#!/usr/bin/env bash
# Installs what is missing, builds the program (release with debug info) with
# everything it reads at run time beside it (sample maps, picture libraries,
# manual), and starts it. Arguments go to the program.
# BRC_RUN_PLAN=1 only configures and prints the commands the build would run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRC_BUILD_TESTS=OFF -DBRC_BUILD_BENCH=OFF
if [ "${BRC_RUN_PLAN:-}" = 1 ]; then
    exec ninja -C "$BUILD_DIR" -t commands brindlecove
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target brindlecove
exec "$BUILD_DIR/src/brindlecove" "$@"
