#!/usr/bin/env bash
# Installs what is missing, builds the program (release with debug info) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRC_BUILD_TESTS=OFF -DBRC_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)" --target brindlecove
exec "$BUILD_DIR/src/brindlecove" "$@"
