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
    # The server takes connections before the run begins (a client that
    # cannot reach it fails in a way that looks like the program's fault).
    if ! DISPLAY=":$display" timeout 30 xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo "e2e: the X server of display :$display takes no connection" >&2
        cat "$dir/xvfb.log" >&2
        kill "$srv" 2>/dev/null
        rm -rf "$dir"
        return 1
    fi
    DISPLAY=":$display" "$@"
    rc=$?
    # A failed run says whether its X server was still there, and what the
    # server logged.
    if [ $rc -ne 0 ] && [ $rc -ne 77 ]; then
        kill -0 "$srv" 2>/dev/null || echo "e2e: the X server of display :$display had ended" >&2
        [ -s "$dir/xvfb.log" ] && { echo "e2e: the X server's log:" >&2; cat "$dir/xvfb.log" >&2; }
    fi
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

# What a failed run leaves for whoever reads the test's output: the end of
# the program's log and a crash report the program wrote (the run's folders
# are kept, but a CI machine's are gone with it).
e2e_tell_program_state() {
    local log report
    [ -n "${T:-}" ] && [ -d "$T" ] || return 0
    log="$T/program.log"
    if [ -s "$log" ]; then
        echo "e2e: the end of $log:" >&2
        tail -n 40 "$log" >&2
        if grep -q "could not connect to display" "$log"; then
            if timeout 10 xdotool getdisplaygeometry >/dev/null 2>&1; then
                echo "e2e: the X server of DISPLAY=$DISPLAY answers now" >&2
            else
                echo "e2e: the X server of DISPLAY=$DISPLAY does not answer" >&2
            fi
            ls -la /tmp/.X11-unix >&2
        fi
    fi
    while IFS= read -r report; do
        echo "e2e: crash report $report:" >&2
        head -n 60 "$report" >&2
    done < <(find "$T" -name CrashReport.txt 2>/dev/null)
}

fail() {
    echo "e2e: FAILED: $*" >&2
    e2e_tell_program_state
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null
    exit 1
}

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

# Whether the window title $1 is the splash's ("Brindlecove  v1.2.3.4", to
# which the window system adds " — Brindlecove").
is_splash() {
    [[ "$1" =~ ^Brindlecove\ \ v[0-9.]+( — Brindlecove)?$ ]]
}

# The id of the program's main window (the one whose title ends in the
# program's name), waiting up to $1 seconds; gives up at once when the
# program $PID (when set) has ended.
main_window() {
    local until=$((SECONDS + $1)) id state
    while [ $SECONDS -lt $until ]; do
        for id in $(xdotool search --onlyvisible --name 'Brindlecove$' 2>/dev/null); do
            is_splash "$(xdotool getwindowname "$id" 2>/dev/null)" || { echo "$id"; return 0; }
        done
        if [ -n "${PID:-}" ]; then
            state=$(ps -o stat= -p "$PID" 2>/dev/null)
            if [ -z "$state" ] || [[ "$state" == Z* ]]; then
                echo "e2e: the program ended before its window showed" >&2
                return 1
            fi
        fi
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
    e2e_sync "" 60 || fail "the program did not handle Alt+F within 60 s"
    xdotool key --clearmodifiers x
    local until=$((SECONDS + 30))
    while kill -0 "$PID" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.3; done
    kill -0 "$PID" 2>/dev/null && fail "the program did not end after File > Exit"
    return 0
}

# A picture of the whole screen into the PNG $1: the screen the X server
# keeps (e2e_start, e2e_enter_xvfb_fb), else through an X screenshot tool
# when one is there.
shot() {
    if [ -n "${BRC_E2E_FB:-}" ]; then
        e2e_fb_shot "$1"
    elif command -v import >/dev/null; then
        import -window root "$1" 2>/dev/null
    elif command -v convert >/dev/null; then
        convert x:root "$1" 2>/dev/null
    fi
}

# --- Bounded waits: each step waits for what it expects, never a fixed time.

# Runs the X helper brc_e2e_x (tests/e2e/brc_e2e_x.cpp) with "$@": found
# through BRC_E2E_X (ctest sets it), else beside the checker $CHECK, else in
# the folder the script runs in (ctest runs it in the build's tests/e2e).
e2e_x() {
    local tool=${BRC_E2E_X:-}
    [ -x "$tool" ] || tool="$(dirname "${CHECK:-/nonexistent/x}")/brc_e2e_x"
    [ -x "$tool" ] || tool="$PWD/brc_e2e_x"
    [ -x "$tool" ] || { echo "e2e: no brc_e2e_x helper (set BRC_E2E_X)" >&2; return 2; }
    "$tool" "$@"
}

# Waits (up to $2 seconds, 60 when not given) until the program of the X
# window $1 ($WID when empty) has handled every key, click and event sent to
# it before: returns 0 then, also when the window has gone meanwhile (its
# program ended); 1 when the program did not answer in time. Returns 0 at once
# when there is no window to ask.
e2e_sync() {
    local win=${1:-${WID:-}} rc
    [ -n "$win" ] || return 0
    e2e_x --sync "$win" "${2:-60}"
    rc=$?
    [ $rc -eq 0 ] || [ $rc -eq 3 ]
}

# True while the program $PID runs (a process that ended stays a zombie
# until waited for) and shows no crash report (the report's window is titled
# with the program's name and version).
e2e_running() {
    local state
    state=$(ps -o stat= -p "$PID" 2>/dev/null)
    [ -n "$state" ] && [[ "$state" != Z* ]] || return 1
    ! xdotool search --onlyvisible --name '^brindlecove [0-9]' >/dev/null 2>&1
}

# Presses keys (xdotool key names, e.g. ctrl+s Return) and waits until the
# program of $WID has handled them; fails when it did not within 60 seconds.
key() {
    xdotool key --clearmodifiers "$@"
    e2e_sync "" 60 || fail "the program did not handle the keys \"$*\" within 60 s"
}

# Types the text $1 (xdotool, $2 ms between keys, 40 when not given) and
# waits until the program of $WID has handled it.
type_text() {
    xdotool type --delay "${2:-40}" "$1"
    e2e_sync "" 60 || fail "the program did not handle the text \"$1\" within 60 s"
}

# Starts openbox (its process in WM) and waits up to 30 seconds until it
# manages the screen; fails when it does not.
e2e_start_wm() {
    openbox --sm-disable >"${T:-${TMPDIR:-/tmp}}/openbox.log" 2>&1 &
    # shellcheck disable=SC2034 # the caller's, to end openbox with
    WM=$!
    e2e_x --wm 30 || fail "openbox did not start within 30 s"
}

# The id of a visible window whose name matches the pattern $1, waiting up to
# $2 seconds; returns 1 when none showed.
wait_shown() {
    local until=$((SECONDS + $2)) id
    while [ $SECONDS -lt $until ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds until no visible window's name matches the pattern $1.
wait_gone() {
    local until=$((SECONDS + $2))
    while [ $SECONDS -lt $until ]; do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# What tells one state of the file $1 from another (inode, size and the time
# of its last change, to the nanosecond); "none" when it is not there.
e2e_file_stamp() {
    stat -c '%i %s %y' "$1" 2>/dev/null || echo none
}

# Waits up to $3 seconds (60 when not given) until the file $1 differs from
# the stamp $2 (e2e_file_stamp before the save) and is a whole zip archive
# (a map as the save leaves it); returns 1 when it did not.
wait_saved() {
    local file=$1 before=$2 until=$((SECONDS + ${3:-60}))
    while [ $SECONDS -lt $until ]; do
        if [ "$(e2e_file_stamp "$file")" != "$before" ] \
            && python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' \
                "$file" 2>/dev/null; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Presses Ctrl+S in the program and waits up to $2 seconds (60 when not
# given) until the map file $1 is saved anew; fails when it is not.
save_and_wait() {
    local before
    before=$(e2e_file_stamp "$1")
    key ctrl+s
    wait_saved "$1" "$before" "${2:-60}" || fail "Ctrl+S did not save $1 within ${2:-60} s"
}

# Looks again and again at the screen's region $3 $4 $5 $6 (x y width height)
# only, until pixels of the colour $1 (RRGGBB, within the tolerance $2) span
# at least $7 pixels across and reach down to the screen's row $8, for up to
# $9 seconds; prints "left top right bottom" of that colour's pixels in the
# last look ("none" when there were none) and saves the region as the PNG
# ${10} when given. Returns 1 when the colour did not show so in time.
wait_region_colour() {
    e2e_x --watch "$@"
}

# Waits up to $2 seconds until a pixel of the colour $1 (RRGGBB, within the
# tolerance $3, 39 when not given, as the checker's) shows anywhere on the
# screen; returns 1 when none did.
wait_colour() {
    local w h
    read -r w h < <(xdotool getdisplaygeometry)
    e2e_x --watch "$1" "${3:-39}" 0 0 "$w" "$h" 0 0 "$2" >/dev/null
}

# Makes fail() also keep the screen of an e2e_enter_xvfb_fb run as
# $WORK/$1_failed.png and end openbox ($WM) besides the program ($PID).
e2e_fail_keeps_screen() {
    E2E_FAIL_SHOT="$WORK/$1_failed.png"
    fail() {
        echo "e2e: FAILED: $*" >&2
        e2e_tell_program_state
        e2e_fb_shot "$E2E_FAIL_SHOT"
        [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null
        [ -n "${WM:-}" ] && kill "$WM" 2>/dev/null
        exit 1
    }
}

# Starts the program $BIN on the map $1 (its output in $T/program.log), the
# program in PID and its main window in WID; waits until the map's tab is
# open and unmodified and the program answers, and activates the window.
e2e_open_map() {
    local name
    name=$(basename "$1" .vbrk)
    "$BIN" "$1" >"$T/program.log" 2>&1 &
    PID=$!
    WID=$(main_window 60) || fail "no main window (see $T/program.log)"
    wait_title "$WID" "[$name] - Brindlecove" 60 || fail "the map did not open: $(xdotool getwindowname "$WID")"
    e2e_sync || fail "the program does not answer"
    xdotool windowactivate --sync "$WID" 2>/dev/null
}

# Clicks the middle one of the screen's pixels of the colour $1 (RRGGBB) with
# the checker $CHECK, and waits until the program handled the click; fails
# when the colour is not on the screen (the screen is saved as $2 then, when
# given).
e2e_click_colour() {
    local at
    at=$(BRC_E2E_SHOT="${2:-}" "$CHECK" --locate "$1") || fail "$1 is not on the screen"
    # shellcheck disable=SC2086 # "x y"
    xdotool mousemove --sync $at click 1
    e2e_sync "" 60 || fail "the program did not handle the click"
}

# --- The start the scripts share.

# Call right after sourcing this file, with $WORK set:
#   e2e_start NAME [--screen WxH] [--no-wm | --maybe-wm] [--need TOOL]... -- "$0" "$@"
# Exits 77 (skipped) when Xvfb, xdotool, openbox (not with --no-wm or
# --maybe-wm, which starts it only when it is there) or a TOOL named is
# missing. Runs the script again under an X server of its own with a
# screen of WxH (1280x900 when not given) whose picture is kept; there, makes
# fail() keep the screen as $WORK/NAME_failed.png and end the program ($PID)
# and openbox ($WM), makes the private session T under $WORK (its own HOME,
# XDG folders and runtime folder), and starts openbox, which is ended when
# the script exits (a script that sets its own EXIT trap ends $WM there).
e2e_start() {
    local name=$1 screen=1280x900 wm=1 tool
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        case "$1" in
        --screen) screen=$2; shift 2 ;;
        --no-wm) wm=0; shift ;;
        --maybe-wm) wm=1; command -v openbox >/dev/null || wm=0; shift ;;
        --need) tool=$2; shift 2
            command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; } ;;
        *) echo "e2e_start: unknown option $1" >&2; exit 2 ;;
        esac
    done
    shift
    if [ "$wm" = 1 ]; then
        command -v openbox >/dev/null || { echo "openbox missing"; exit 77; }
    fi
    e2e_enter_xvfb_fb "$screen" "$WORK" "$@"
    e2e_fail_keeps_screen "$name"
    e2e_private_session "$WORK" "$name"
    WM=
    if [ "$wm" = 1 ]; then
        e2e_start_wm
        trap 'kill "$WM" 2>/dev/null' EXIT
    fi
}

# The quick-capture inbox of the run's data folder (read with sqlite3): its
# number of notes, the newest note's text, and the wait for the five demo
# notes a first start writes.
inbox_count() {
    sqlite3 -readonly "$XDG_DATA_HOME/Brindlecove/Inbox.db" "SELECT COUNT(*) FROM InboxNote" 2>/dev/null || echo 0
}
inbox_newest() {
    sqlite3 -readonly "$XDG_DATA_HOME/Brindlecove/Inbox.db" \
        "SELECT Notes FROM InboxNote ORDER BY DateCreated DESC LIMIT 1" 2>/dev/null
}
wait_inbox_demo_notes() {
    local until=$((SECONDS + 60))
    while [ "$(inbox_count)" -lt 5 ] && [ $SECONDS -lt $until ]; do sleep 0.2; done
    [ "$(inbox_count)" -eq 5 ] || fail "the first start did not store the five demo notes ($(inbox_count) notes)"
}

# Waits up to 30 seconds until the keys go to the window $1; fails naming
# $2 (what should have them) and the window that has them when they do not.
keys_in() {
    local until=$((SECONDS + 30))
    while [ $SECONDS -lt $until ]; do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the keys are not in $2 but in \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""
}

# Waits up to 10 seconds until the title of $WID is $1 exactly; fails saying
# after what ($2) when it is not.
title_is() {
    wait_title "$WID" "$1" 10 && [ "$(xdotool getwindowname "$WID")" = "$1" ] \
        || fail "$2: the title reads \"$(xdotool getwindowname "$WID")\", not \"$1\""
}

# The id of a visible, named window of the program $PID other than its main
# window $WID, waiting up to $1 seconds; returns 1 when none showed. The
# splash is not one: on a busy machine it may still show for a while after
# the main window, until the start-up has run.
other_window() {
    local until=$((SECONDS + $1)) id name
    while [ $SECONDS -lt $until ]; do
        for id in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
            [ "$id" != "$WID" ] || continue
            name=$(xdotool getwindowname "$id" 2>/dev/null)
            [ -n "$name" ] && ! is_splash "$name" && { echo "$id"; return 0; }
        done
        sleep 0.2
    done
    return 1
}

# Clicks the middle one of the screen's pixels of the colour $1 (RRGGBB)
# once it shows, waiting up to $2 seconds (30 when not given), and waits
# until the program handled the click; fails when the colour does not show
# (the screen is saved as $WORK/locate_$1.png then).
click_colour() {
    local at
    wait_colour "$1" "${2:-30}" || fail "no pixel of colour $1 shows on the screen"
    at=$(BRC_E2E_SHOT="$WORK/locate_$1.png" "$CHECK" --locate "$1") \
        || fail "no pixel of colour $1 on the screen (see $WORK/locate_$1.png)"
    # shellcheck disable=SC2086 # "x y"
    xdotool mousemove --sync $at click 1
    e2e_sync || fail "the program did not handle the click on colour $1"
}

# Writes the map $1 of 40,000 topics with $DOCMAP (a copy kept as
# $T/before.vbrk) and starts the program on it under a file-size limit
# (ulimit -f, the soft limit only, so that prlimit can lift it) of half the
# map's size, so that its save fails; waits until the map named $2 is open
# and the program answers. Sets PID and WID.
e2e_start_under_file_limit() {
    local map=$1 name=$2 size limit_kib
    "$DOCMAP" "$map" 40000 || fail "cannot write $map"
    cp "$map" "$T/before.vbrk"
    size=$(stat -c %s "$map")
    limit_kib=$((size / 2048))
    [ "$limit_kib" -ge 32 ] || fail "the map of $size bytes is too small for the test"
    # ulimit -f counts blocks of 1,024 bytes.
    (ulimit -S -f "$limit_kib" && exec "$BIN" "$map") >"$T/program.log" 2>&1 &
    PID=$!
    WID=$(main_window 60) || fail "no main window (see $T/program.log)"
    xdotool windowactivate --sync "$WID" 2>/dev/null
    wait_title "$WID" "[$name] - Brindlecove" 60 || fail "the map did not open: $(xdotool getwindowname "$WID")"
    e2e_sync "$WID" 60 || fail "the program did not answer after the map opened"
}

# --- Another program at the clipboard.

# The clipboard helper $CLIP started with "$@" takes the clipboard (the one
# started before ends); waits up to 30 seconds until it says it holds it
# ("ready"), and fails when it does not. Its process in CLIPPID.
e2e_hold_clipboard() {
    e2e_end_clipboard
    coproc CLIPPROC { "$CLIP" "$@"; }
    CLIPPID=$CLIPPROC_PID
    local ready
    read -r -t 30 ready <&"${CLIPPROC[0]}"
    [ "$ready" = ready ] || fail "the clipboard helper did not take the clipboard"
}

# Ends the clipboard helper (CLIPPID) when one runs.
e2e_end_clipboard() {
    [ -n "${CLIPPID:-}" ] && kill "$CLIPPID" 2>/dev/null && wait "$CLIPPID" 2>/dev/null
    CLIPPID=
}

# The keys $@ to the program ($WID), which has handled them within a few
# seconds (a wait for a program holding the clipboard that never answers
# lasts as long as it holds it; Qt gives up each request after 5 s).
e2e_clipboard_probe_key() {
    xdotool key --clearmodifiers "$@"
    e2e_x --sync "$WID" 4 \
        || fail "the window did not answer within 4 s after the keys $* while another program holds the clipboard"
}

# The message that the clipboard did not answer (shown by $1), closed with
# Return.
e2e_clipboard_no_answer_box() {
    local box
    box=$(wait_shown '^Brindlecove$' 30) || fail "$1 showed no message (see $T/program.log)"
    e2e_sync "$box" 60 || fail "the message box after $1 does not answer"
    xdotool windowfocus --sync "$box" 2>/dev/null
    key Return
    wait_gone '^Brindlecove$' 30 || fail "Return did not close the message after $1"
    e2e_sync || fail "the program does not answer after the message of $1"
}

# A click near the left end of Alpha, the topic filled cyan (its middle
# shows the word count of its document, a click on which opens the
# document).
e2e_click_alpha_left() {
    local box
    box=$("$CHECK" --bounds 00ffff) || fail "Alpha is not on the screen"
    # shellcheck disable=SC2086 # "left top right bottom"
    set -- $box
    xdotool mousemove --sync $(($1 + 4)) $((($2 + $4) / 2)) click 1
    e2e_sync || fail "the program did not handle the click on Alpha"
}

# For an EXIT trap: ends the clipboard helper, the program ($PID) and
# openbox ($WM).
e2e_end_clipboard_program_wm() {
    e2e_end_clipboard
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
    [ -n "${WM:-}" ] && kill "$WM" 2>/dev/null
    return 0
}
