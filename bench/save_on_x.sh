#!/usr/bin/env bash
# Ctrl+S in the real program as a person meets it: on an X server of its own
# (Xvfb) with openbox, a map of the given size (brc_e2e_check --make-large)
# opened from a file, one topic inserted (Insert, Escape), then Ctrl+S. From
# the moment the keys are sent, the window is asked again and again from
# outside for the window manager's ping (brc_e2e_x --serve), each answer
# awaited before the next question, until the file is saved anew and the
# window answers again. Prints, for each save, the longest wait for an
# answer ("window ms") and the time from the keys until the file was whole
# ("save ms", to the probe's step).
#   bash bench/save_on_x.sh <program> <brc_e2e_check> <brc_e2e_x> [topics] [saves]
# e.g. with the program of a Release build and the helpers of the test build:
#   bash bench/save_on_x.sh build/bench/src/brindlecove build/test/tests/e2e/brc_e2e_check \
#       build/test/tests/e2e/brc_e2e_x 100000 5
set -uo pipefail

BIN=$(realpath "$1")
CHECK=$(realpath "$2")
export BRC_E2E_X
BRC_E2E_X=$(realpath "$3")
TOPICS=${4:-100000}
SAVES=${5:-5}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/e2e_common.sh
source "$here/../tests/e2e/e2e_common.sh"
e2e_enter_xvfb "$0" "$BIN" "$CHECK" "$BRC_E2E_X" "$TOPICS" "$SAVES"
command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
e2e_private_session "${TMPDIR:-/tmp}" brc-save-x
trap 'kill "$PID" 2>/dev/null; kill "$WM" 2>/dev/null; rm -rf "$T"' EXIT
e2e_start_wm
MAP="$T/large.vbrk"
"$CHECK" --make-large "$MAP" "$TOPICS" >/dev/null || fail "cannot write $MAP"

"$BIN" "$MAP" >"$T/program.log" 2>&1 &
PID=$!
WID=$(main_window 300) || fail "no main window (see $T/program.log)"
xdotool windowfocus --sync "$WID" 2>/dev/null
wait_title "$WID" "[large] - Brindlecove" 300 || fail "the map did not open: $(xdotool getwindowname "$WID")"
e2e_sync "" 300 || fail "the program does not answer"

for ((i = 1; i <= SAVES; i++)); do
    key Insert
    key Escape
    python3 - "$BRC_E2E_X" "$WID" "$MAP" <<'EOF' || fail "save $i: no answer or no save"
import os, subprocess, sys, time, zipfile

tool, wid, path = sys.argv[1], sys.argv[2], sys.argv[3]
def stamp():
    try:
        s = os.stat(path)
        return (s.st_ino, s.st_size, s.st_mtime_ns)
    except OSError:
        return None
def whole():
    try:
        return zipfile.ZipFile(path).testzip() is None
    except Exception:
        return False
probe = subprocess.Popen([tool, "--serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
def ask():
    t = time.monotonic()
    probe.stdin.write(f"sync {wid} 60\n")
    probe.stdin.flush()
    rc = probe.stdout.readline().strip()
    if rc != "0":
        sys.exit(f"the window did not answer ({rc})")
    return (time.monotonic() - t) * 1000
ask()
before = stamp()
start = time.monotonic()
subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+s"], check=True)
longest = 0.0
saved = None
while True:
    longest = max(longest, ask())
    if saved is None and stamp() != before and whole():
        saved = (time.monotonic() - start) * 1000
        # The window's answers after the save's end count too.
        ends = time.monotonic() + 0.5
    if saved is not None and time.monotonic() > ends:
        break
    if time.monotonic() - start > 120:
        sys.exit("no save within 120 s")
probe.stdin.close()
probe.wait()
print(f"window ms {longest:.0f}  save ms {saved:.0f}")
EOF
done
exit_by_file_menu
