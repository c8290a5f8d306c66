#!/usr/bin/env bash
# Runs a benchmark as a person meets the program: on an X server of its own
# (Xvfb, which picks its display itself) with the openbox window manager, on
# Qt's xcb platform, with a private home and runtime folder.
#   bash bench/run_on_x.sh taskset -c 0,1 build/rel/bench/bench_docedit_stored --benchmark_filter=Runs
# The X helper that waits for openbox is taken from BRC_E2E_X, else from the
# build folder of the benchmark named (its tests/e2e/brc_e2e_x).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/e2e_common.sh
source "$here/../tests/e2e/e2e_common.sh"

if [ "${BRC_E2E_INNER:-}" != 1 ]; then
    command -v Xvfb >/dev/null || { echo "Xvfb missing" >&2; exit 77; }
    command -v openbox >/dev/null || { echo "openbox missing" >&2; exit 77; }
    if [ -z "${BRC_E2E_X:-}" ]; then
        for a in "$@"; do
            case "$a" in
            */bench/bench_*) BRC_E2E_X="$(cd "$(dirname "$a")/.." && pwd)/tests/e2e/brc_e2e_x" ;;
            esac
        done
    fi
    [ -x "${BRC_E2E_X:-}" ] || { echo "no brc_e2e_x helper (set BRC_E2E_X)" >&2; exit 2; }
    export BRC_E2E_X BRC_E2E_INNER=1
    e2e_run_on_own_x 1600x1000 "" bash "$0" "$@"
    exit $?
fi

e2e_private_session "${TMPDIR:-/tmp}" brc-bench-x
trap 'kill "$WM" 2>/dev/null; rm -rf "$T"' EXIT
e2e_start_wm
"$@"
