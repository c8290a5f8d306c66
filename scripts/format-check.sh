#!/usr/bin/env bash
# Fails when a tracked C++ source or header differs from what clang-format
# (.clang-format at the root) makes of it, and shows the difference. Every file
# is checked, so whatever a change touched is checked too.
#   bash scripts/format-check.sh         # check
#   bash scripts/format-check.sh --fix   # reformat the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "format-check: clang-format missing (scripts/setup.sh installs it)" >&2; exit 1; }

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
# clang-format names each file that differs in its -Wclang-format-violations
# warnings; the files go in batches, four at a time.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -P4 -n 64 clang-format --dry-run 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' | sort -u)
if [ "${#bad[@]}" -eq 0 ]; then
    echo "format-check: ${#files[@]} files formatted"
    exit 0
fi
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${bad[@]}"
    echo "format-check: reformatted ${#bad[@]} files"
    exit 0
fi
for f in "${bad[@]}"; do
    diff -u "$f" <(clang-format "$f") --label "$f" --label "$f (clang-format)" || true
done
echo "format-check: ${#bad[@]} files differ from clang-format: ${bad[*]}" >&2
echo "format-check: run 'bash scripts/format-check.sh --fix'" >&2
exit 1
