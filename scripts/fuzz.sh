#!/usr/bin/env bash
# Builds one libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs it on a copy of its seed corpus.
#   bash scripts/fuzz.sh rtf            # fuzz/fuzz_rtf.cpp for 60 seconds
#   bash scripts/fuzz.sh rtf 600        # for ten minutes
# Seeds come from tests/data/fuzz_<name>/ and are never written to (a
# dictionary fuzz/fuzz_<name>.dict is used when present): the
# growing corpus lives in $BUILD_DIR/corpus-<name>/, inputs that fail in
# $BUILD_DIR/artifacts-<name>/. Further arguments go to libFuzzer.
#   bash scripts/fuzz.sh --check        # every fuzz target and the layers it
#                                       # links, compiled with clang for errors
#                                       # only (no code, nothing run)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
    echo "usage: scripts/fuzz.sh <name> [seconds] [libFuzzer options...] | --check" >&2
    exit 2
fi

if [ "$1" = "--check" ]; then
    # The test command runs this after its own setup, so no setup here. The
    # compiler runs with -fsyntax-only and nothing is linked
    # (cmake/BrcSyntaxOnly.sh): every clang error and warning, at a fraction
    # of a build's time.
    BUILD_DIR="${BUILD_DIR:-build/fuzz-check}"
    JOBS="${JOBS:-$(nproc)}"
    launcher="bash;$PWD/cmake/BrcSyntaxOnly.sh"
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DBRC_BUILD_FUZZ=ON -DBRC_BUILD_TESTS=OFF -DBRC_BUILD_BENCH=OFF -DBRC_SANITIZE=ON \
        -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher;compile" -DCMAKE_CXX_LINKER_LAUNCHER="$launcher;link" >/dev/null
    targets=()
    for f in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$f" .cpp)")
    done
    cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"
    echo "fuzz: ${targets[*]} compile with clang"
    exit 0
fi
name="${1#fuzz_}"
shift
seconds=60
if [ $# -gt 0 ]; then
    seconds="$1"
    shift
fi

bash scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build/fuzz}"
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DBRC_BUILD_FUZZ=ON -DBRC_BUILD_TESTS=OFF -DBRC_BUILD_BENCH=OFF -DBRC_SANITIZE=ON
cmake --build "$BUILD_DIR" -j "$JOBS" --target "fuzz_$name"

seeds="tests/data/fuzz_$name"
if [ ! -d "$seeds" ]; then
    echo "fuzz: no seed corpus in $seeds" >&2
    exit 1
fi
corpus="$BUILD_DIR/corpus-$name"
artifacts="$BUILD_DIR/artifacts-$name"
mkdir -p "$corpus" "$artifacts"
cp -n "$seeds"/* "$corpus"/

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
dict=()
if [ -f "fuzz/fuzz_$name.dict" ]; then
    dict=(-dict="fuzz/fuzz_$name.dict")
fi
exec "$BUILD_DIR/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$artifacts/" "${dict[@]}" "$@" "$corpus"
