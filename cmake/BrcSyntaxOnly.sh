#!/usr/bin/env bash
# Compiler and linker launcher for builds that only need the compiler's
# verdict, not its code (the benchmark and fuzz-target checks of the tests):
#   BrcSyntaxOnly.sh compile <compiler command...>
#       runs the command with -fsyntax-only (every error and warning, no code)
#       and leaves an empty file where the object would be; precompiled
#       headers are built for real, since the later compiles load them. A
#       source the build marks with -DBRC_SYNTAX_CHECK_SKIP=<reason> is not
#       compiled: a line names it and the reason.
#   BrcSyntaxOnly.sh link <linker command...>
#       runs nothing and leaves an empty file where the program would be.
set -uo pipefail
mode="$1"
shift
out=""
prev=""
for a in "$@"; do
    if [ "$prev" = "-o" ]; then out="$a"; fi
    prev="$a"
done
case "$mode" in
compile)
    case "$out" in
    "" | *.gch | *.pch) exec "$@" ;;
    esac
    skip=""
    for a in "$@"; do
        case "$a" in -DBRC_SYNTAX_CHECK_SKIP=*) skip="${a#-DBRC_SYNTAX_CHECK_SKIP=}" ;; esac
    done
    if [ -n "$skip" ]; then
        # The build marks sources this compiler cannot take for a reason
        # outside the project (a library header); say so and go on.
        echo "compile check: skipped ${out##*/} ($skip)"
    else
        "$@" -fsyntax-only || exit $?
    fi
    ;;
link) ;;
*)
    echo "BrcSyntaxOnly.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
if [ -n "$out" ]; then
    mkdir -p "$(dirname "$out")"
    : >"$out"
fi
