# What the end-to-end scripts share; sourced by them.

# Runs "$@" (a command) under an X server of its own with the screen size
# $1 (WIDTHxHEIGHT) and the extra server arguments $2; returns its code. The
# server picks a free display number itself (-displayfd), so runs from other
# build trees on the same machine never collide over one.
e2e_run_on_own_x() {
    local size=$1 extra=$2
    shift 2
    local dir fifo rc display srv
    dir=$(mktemp -d "${TMPDIR:-/tmp}/brc-x.XXXXXX") || return 1
    fifo="$dir/displayfd"
    mkfifo "$fifo" || { rm -rf "$dir"; return 1; }
    # shellcheck disable=SC2086 # the extra arguments are words
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp $extra 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
    srv=$!
    display=$(timeout 30 head -n1 "$fifo")
    if [ -z "$display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        kill "$srv" 2>/dev/null
        rm -rf "$dir"
        return 1
    fi
    DISPLAY=":$display" "$@"
    rc=$?
    kill "$srv" 2>/dev/null
    wait "$srv" 2>/dev/null
    rm -rf "$dir"
    return $rc
}

# Runs the calling script again under a private X server (once); exits 77
# (skipped) when Xvfb or xdotool is missing. Call: e2e_enter_xvfb "$0" "$@".
e2e_enter_xvfb() {
    [ "${BRC_E2E_INNER:-}" = 1 ] && return 0
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
    export BRC_E2E_INNER=1
    e2e_run_on_own_x 1280x900 "" bash "$@"
    exit $?
}

# Like e2e_enter_xvfb, with a screen of $1 (WIDTHxHEIGHT) whose picture the
# X server keeps in a folder under $2 (BRC_E2E_FB), so that e2e_fb_shot can
# save it. Call: e2e_enter_xvfb_fb 1280x800 "$WORK" "$0" "$@"; exits with the
# inner run's code.
e2e_enter_xvfb_fb() {
    [ "${BRC_E2E_INNER:-}" = 1 ] && return 0
    local size=$1 work=$2
    shift 2
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
    mkdir -p "$work" || exit 1
    local fb
    fb=$(mktemp -d "$work/fb.XXXXXX")
    export BRC_E2E_INNER=1 BRC_E2E_FB="$fb"
    e2e_run_on_own_x "$size" "-fbdir $fb" bash "$@"
    local rc=$?
    rm -rf "$fb"
    exit $rc
}

# The screen of an e2e_enter_xvfb_fb run as the PNG $1.
e2e_fb_shot() {
    [ -f "${BRC_E2E_FB:-}/Xvfb_screen0" ] && python3 "$(dirname "${BASH_SOURCE[0]}")/xwd_to_png.py" "$BRC_E2E_FB/Xvfb_screen0" "$1"
}

fail() { echo "e2e: FAILED: $*" >&2; [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null; exit 1; }

# A new folder T under the work folder $1 with a home, XDG folders and a
# private runtime folder of its own, all exported.
e2e_private_session() {
    mkdir -p "$1" || fail "no work folder $1"
    T=$(mktemp -d "$1/$2.XXXXXX") && [ -d "$T" ] || fail "no temporary folder under $1"
    export HOME="$T/home" XDG_CONFIG_HOME="$T/config" XDG_DATA_HOME="$T/data" XDG_CACHE_HOME="$T/cache" \
        XDG_RUNTIME_DIR="$T/run" QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# The id of the program's main window (the one whose title ends in the
# program's name), waiting up to $1 seconds.
main_window() {
    local until=$((SECONDS + $1)) id
    while [ $SECONDS -lt $until ]; do
        id=$(xdotool search --onlyvisible --name 'Brindlecove$' 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    return 1
}

wait_title() { # window, text, seconds
    local until=$((SECONDS + $3))
    while [ $SECONDS -lt $until ]; do
        [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == *"$2"* ]] && return 0
        sleep 0.3
    done
    return 1
}

# File > Exit in the program's window $WID, then wait up to 30 seconds for
# the program $PID to end; fails when it does not.
exit_by_file_menu() {
    xdotool windowfocus --sync "$WID" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    sleep 0.6
    xdotool key --clearmodifiers x
    local until=$((SECONDS + 30))
    while kill -0 "$PID" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
    kill -0 "$PID" 2>/dev/null && fail "the program did not end after File > Exit"
    return 0
}

# A picture of the whole screen into $1, when an X screenshot tool is there.
shot() {
    if command -v import >/dev/null; then
        import -window root "$1" 2>/dev/null
    elif command -v convert >/dev/null; then
        convert x:root "$1" 2>/dev/null
    fi
}
