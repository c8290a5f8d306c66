#!/usr/bin/env bash
# The run command (scripts/run.sh) builds only the program's target; that
# target must also make what the program reads at run time beside it: the
# sample maps, the picture libraries and the manual. The run command's own
# configuration is made in a scratch folder and asked for its build commands.
# Usage: run_command_data.sh <source folder> <work folder>.
set -uo pipefail

SRC=$1
WORK=$2
mkdir -p "$WORK"
B=$(mktemp -d "$WORK/run_plan.XXXXXX") || exit 1
trap 'rm -rf "$B"' EXIT

BUILD_DIR="$B" BRC_RUN_PLAN=1 bash "$SRC/scripts/run.sh" >"$B/plan.txt" 2>&1 || {
    tail -n 30 "$B/plan.txt"
    echo "run-plan: FAILED: the run command's configuration failed" >&2
    exit 1
}
missing=""
grep -q "brc_make_samples $B/src" "$B/plan.txt" || missing="$missing sample-maps"
grep -q "brc_make_library $B/src" "$B/plan.txt" || missing="$missing picture-libraries"
grep -q "BrindlecoveManual.html $B/src/BrindlecoveManual.html" "$B/plan.txt" || missing="$missing manual"
if [ -n "$missing" ]; then
    echo "run-plan: FAILED: the run command does not build:$missing" >&2
    exit 1
fi
echo "run-plan: the run command builds the samples, the picture libraries and the manual"
