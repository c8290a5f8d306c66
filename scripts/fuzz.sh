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
#   bash scripts/fuzz.sh --many 600 docimport rtf windowstate [-- options]
#       # several targets built once and run side by side, each for that long
#       # (its output in $BUILD_DIR/log-<name>.txt), then for each: the runs,
#       # the corpus and the failing inputs saved. Options after "--" go to
#       # every libFuzzer (-fork=1 -ignore_crashes=1 goes on past a failure).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
    echo "usage: scripts/fuzz.sh <name> [seconds] [libFuzzer options...] | --check |" \
        "--many <seconds> <name>... [-- libFuzzer options...]" >&2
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
# Configures the fuzz build and builds the targets fuzz_<name> named.
build_targets() {
    bash scripts/setup.sh
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DBRC_BUILD_FUZZ=ON -DBRC_BUILD_TESTS=OFF -DBRC_BUILD_BENCH=OFF -DBRC_SANITIZE=ON
    local targets=()
    for n in "$@"; do
        targets+=("fuzz_$n")
    done
    cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"
}

# The fuzzer's command line for fuzz_<name> run for $2 seconds with the
# options after them; the growing corpus starts from a copy of the seeds.
fuzz_command() {
    local name=$1 seconds=$2
    shift 2
    local seeds="tests/data/fuzz_$name"
    if [ ! -d "$seeds" ]; then
        echo "fuzz: no seed corpus in $seeds" >&2
        exit 1
    fi
    local corpus="$BUILD_DIR/corpus-$name" artifacts="$BUILD_DIR/artifacts-$name"
    mkdir -p "$corpus" "$artifacts"
    cp -n "$seeds"/* "$corpus"/
    local dict=()
    if [ -f "fuzz/fuzz_$name.dict" ]; then
        dict=(-dict="fuzz/fuzz_$name.dict")
    fi
    FUZZ_CMD=("$BUILD_DIR/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$artifacts/" "${dict[@]}"
        "$@" "$corpus")
}

BUILD_DIR="${BUILD_DIR:-build/fuzz}"
JOBS="${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ "$1" = "--many" ]; then
    shift
    if [ $# -lt 2 ]; then
        echo "usage: scripts/fuzz.sh --many <seconds> <name>... [-- libFuzzer options...]" >&2
        exit 2
    fi
    seconds=$1
    shift
    names=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        names+=("${1#fuzz_}")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    build_targets "${names[@]}"
    # Failing inputs of this run: those saved after this mark.
    mark="$BUILD_DIR/.many-start"
    touch "$mark"
    pids=()
    for n in "${names[@]}"; do
        fuzz_command "$n" "$seconds" "$@"
        echo "fuzz: $n for $seconds seconds, output in $BUILD_DIR/log-$n.txt"
        "${FUZZ_CMD[@]}" >"$BUILD_DIR/log-$n.txt" 2>&1 &
        pids+=($!)
    done
    failed=0
    for i in "${!names[@]}"; do
        n=${names[$i]}
        rc=0
        wait "${pids[$i]}" || rc=$?
        log="$BUILD_DIR/log-$n.txt"
        # libFuzzer's last status line ("#123 DONE cov: ... corp: 45/6789b ...").
        runs=$(grep -aoE '^#[0-9]+' "$log" | tail -n1 | tr -d '#')
        corp=$(grep -aoE 'corp: [0-9]+(/[0-9]+[a-zA-Z]*)?' "$log" | tail -n1 | cut -d' ' -f2)
        cov=$(grep -aoE 'cov: [0-9]+' "$log" | tail -n1 | cut -d' ' -f2)
        found=$(find "$BUILD_DIR/artifacts-$n" -type f -newer "$mark" | wc -l)
        echo "fuzz: $n: exit $rc, ${runs:-0} runs, coverage ${cov:-?}, corpus ${corp:-?} (inputs/bytes), \
$(find "$BUILD_DIR/corpus-$n" -type f | wc -l) files in $BUILD_DIR/corpus-$n, $found failing inputs new in \
$BUILD_DIR/artifacts-$n"
        if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then
            failed=1
        fi
    done
    exit $failed
fi

name="${1#fuzz_}"
shift
seconds=60
if [ $# -gt 0 ]; then
    seconds="$1"
    shift
fi
build_targets "$name"
fuzz_command "$name" "$seconds" "$@"
exec "${FUZZ_CMD[@]}"
