#!/usr/bin/env bash
# Times the CI command (.ci/run) the way a new CI machine runs it: a fresh
# clone in a temporary folder, an empty compiler cache of its own, and only
# the CPUs given. Prints wall, user and system time, the load of the machine
# before and during the run, and the slowest build steps.
#   bash scripts/ci-time.sh                  # HEAD, every CPU
#   bash scripts/ci-time.sh --cpus 0,1       # pinned to two CPUs
#   bash scripts/ci-time.sh --ref main --no-ccache --keep
# Options:
#   --cpus LIST   CPUs for taskset (e.g. 0,1 or 0-7); default: all
#   --ref REF     the commit to clone (default: HEAD of this repository)
#   --no-ccache   no compiler cache at all (default: ccache with an empty cache;
#                 the CI build itself, with CI set, compiles without ccache)
#   --keep        keep the temporary folder (the clone and its build)
#   --out FILE    also write the summary to FILE
# The build folder's .ninja_log stays in the summary's folder for later study.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

cpus=""
ref="HEAD"
keep=0
ccache_mode="empty"
out=""
while [ $# -gt 0 ]; do
    case "$1" in
    --cpus) cpus="$2"; shift 2 ;;
    --ref) ref="$2"; shift 2 ;;
    --no-ccache) ccache_mode="off"; shift ;;
    --keep) keep=1; shift ;;
    --out) out="$2"; shift 2 ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "ci-time: unknown option $1" >&2; exit 2 ;;
    esac
done

commit=$(git rev-parse --verify "$ref^{commit}")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/brc-ci-time-XXXXXX")
cleanup() {
    [ -n "${sampler:-}" ] && kill "$sampler" 2>/dev/null || true
    if [ "$keep" -eq 0 ]; then rm -rf "$tmp/src" "$tmp/ccache"; fi
}
trap cleanup EXIT

git clone -q --no-local "$repo" "$tmp/src"
git -C "$tmp/src" checkout -q "$commit"

mkdir -p "$tmp/ccache"
if [ "$ccache_mode" = "off" ]; then
    export CCACHE_DISABLE=1
else
    export CCACHE_DIR="$tmp/ccache"
    unset CCACHE_DISABLE
fi
# The clone must not reuse anything of this worktree's environment.
unset BUILD_DIR JOBS

pin=()
if [ -n "$cpus" ]; then
    pin=(taskset -c "$cpus")
fi
ncpu=$("${pin[@]}" nproc)

# The machine's load, sampled every 15 s while the run lasts.
: >"$tmp/load.txt"
(while true; do cut -d' ' -f1 /proc/loadavg >>"$tmp/load.txt"; sleep 15; done) &
sampler=$!

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
start=$(date -u +%FT%TZ)
status=0
: >"$tmp/steps.txt"
(cd "$tmp/src" && BRC_STEP_TIMES="$tmp/steps.txt" "${pin[@]}" /usr/bin/time -f '%e %U %S %M' -o "$tmp/time.txt" \
    bash .ci/run) >"$tmp/run.log" 2>&1 || status=$?
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
sampler=""

# The last line holds the figures (GNU time puts "Command exited with..." above
# them on a failure).
read -r wall user sys maxrss < <(tail -n1 "$tmp/time.txt") || true
wall=${wall:-0} user=${user:-0} sys=${sys:-0}
load_avg=$(awk '{ s += $1; n++ } END { if (n) printf "%.1f", s / n; else print "?" }' "$tmp/load.txt")
load_max=$(sort -g "$tmp/load.txt" | tail -n1)
ninja_log="$tmp/src/build/test/.ninja_log"

summarize() {
    echo "ci-time: commit $(git rev-parse --short "$commit"), started $start"
    echo "  cpus: ${cpus:-all} ($ncpu), compiler cache: $ccache_mode"
    echo "  result: $([ "$status" -eq 0 ] && echo passed || echo "FAILED (exit $status)")"
    printf '  wall %.0f s (%.1f min), user %.0f s, system %.0f s, cpu %.1f min\n' \
        "$wall" "$(echo "$wall / 60" | bc -l)" "$user" "$sys" "$(echo "($user + $sys) / 60" | bc -l)"
    echo "  load: before $load_before; during average $load_avg, highest $load_max"
    # Each step of the test command: its wall time, and its processor time
    # (user + system), which a busy machine stretches far less; on $ncpu idle
    # CPUs a step takes about its processor time / $ncpu when it keeps them
    # all busy.
    if [ -s "$tmp/steps.txt" ]; then
        echo "  steps (wall s, cpu s, cpu / cpus in min):"
        awk -v n="$ncpu" '{ printf "    %-12s %7d %8.0f %7.1f\n", $1, $2, $3, $3 / n / 60 }' "$tmp/steps.txt"
    fi
    if [ -f "$ninja_log" ]; then
        # Build steps and their summed wall time per kind (a rough share, since
        # the steps ran in parallel on a loaded machine).
        awk -F'\t' 'NR > 1 {
                d = ($2 - $1) / 1000; t = $4
                k = "compile other"
                if (t ~ /mocs_compilation/) k = "moc collection objects"
                else if (t ~ /cmake_pch/) k = "precompiled headers"
                else if (t ~ /^bench\//) k = "benchmarks"
                else if (t ~ /\.o$/ && t ~ /^tests\//) k = "compile tests"
                else if (t ~ /\.o$/ && t ~ /^src\//) k = "compile src"
                else if (t ~ /\.o$/ && t ~ /^fuzz\//) k = "compile fuzz"
                else if (t !~ /\.o$/ && t !~ /\.a$/ && t !~ /autogen/) k = "link"
                else if (t ~ /\.a$/) k = "archive"
                else if (t ~ /autogen/) k = "moc"
                s[k] += d; n[k]++; tot += d
            } END {
                for (k in s) printf "    %-24s %5d steps %8.0f s\n", k, n[k], s[k]
                printf "    %-24s %5d steps %8.0f s\n", "all (summed)", NR - 1, tot
            }' "$ninja_log" | sort -k1,1
        echo "  slowest steps (s):"
        awk -F'\t' 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$ninja_log" | sort -gr | head -n 15
        cp "$ninja_log" "$tmp/ninja_log.txt"
    fi
    echo "  log: $tmp/run.log"
}
summarize | tee "$tmp/summary.txt"
if [ -n "$out" ]; then cp "$tmp/summary.txt" "$out"; fi
if [ "$status" -ne 0 ]; then
    tail -n 40 "$tmp/run.log" >&2
fi
exit "$status"
