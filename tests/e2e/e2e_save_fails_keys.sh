#!/usr/bin/env bash
# Keys pressed while a save runs that then fails never answer its error box,
# under a window manager (openbox): a map of Root, Alpha and Beta opens;
# Insert and "Gamma" typed modify it; the map file is then replaced by a
# folder of the same name (the save cannot put the new file there). Escape
# held down (the X server repeats it, as it does for a person who holds a
# key) and a click on the toolbar's Save button: the error box shows and
# stays there with the keys, through five seconds of the held key's repeats
# and after its release; Escape pressed anew closes it, the main window has the keys again
# and the map is still modified. Once the folder is gone, Ctrl+S saves the
# map with Gamma in it. The box's screen is kept as e2e_save_fails_keys.png
# in the work folder.
# Usage: e2e_save_fails_keys.sh <program> <checker> <work folder>. Exit 77: skipped.
set -uo pipefail

BIN=$1
CHECK=$2
WORK=$3

# shellcheck source=e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"
e2e_start savefailskeys -- "$0" "$@"
MAP="$T/failing.vbrk"
HELD=
trap '[ -n "$HELD" ] && xdotool keyup Escape; [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null; kill "$WM" 2>/dev/null' EXIT

"$CHECK" --make "$MAP" || fail "cannot write $MAP"
e2e_open_map "$MAP"
UNMODIFIED=$(xdotool getwindowname "$WID")

key Insert
type_text Gamma
key Return
[ "$(xdotool getwindowname "$WID")" != "$UNMODIFIED" ] || fail "Insert and Gamma did not modify the map"
rm -f "$MAP" && mkdir "$MAP" || fail "cannot put a folder where $MAP was"

# Escape goes down and stays down (repeating), then a click on the toolbar's
# Save button starts the save.
xdotool keydown Escape
HELD=1
e2e_sync || fail "the program did not handle Escape"
xdotool mousemove --sync 86 52 click 1
BOX=$(wait_shown '^Brindlecove$' 60) || fail "no error box showed for the failed save (or a key closed it)"
# Its repeats come about 25 times a second once they begin (after about
# 0.7 s): none of them may close the box.
wait_gone '^Brindlecove$' 5 && fail "the error box went away unseen: the held key answered it"
xdotool keyup Escape
HELD=
e2e_sync "" 60 || fail "the program did not answer with the error box shown"
e2e_sync "$BOX" 60 || fail "the error box does not answer"
xdotool search --onlyvisible --name '^Brindlecove$' 2>/dev/null | grep -qx "$BOX" \
    || fail "the error box went away unseen: the held key answered it"
e2e_fb_shot "$WORK/e2e_save_fails_keys.png"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$BOX" ] \
    || fail "the keys are not in the error box but in \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""
e2e_running || fail "the program ended, or reported an error, when the save failed"
key Escape
wait_gone '^Brindlecove$' 30 || fail "Escape did not close the error box"
e2e_sync || fail "the program does not answer after the error box"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] || fail "the main window did not get the keys back"
[ "$(xdotool getwindowname "$WID")" != "$UNMODIFIED" ] \
    || fail "the map shows unmodified after the failed save: $(xdotool getwindowname "$WID")"

rmdir "$MAP" || fail "cannot take the folder away"
key ctrl+s
wait_saved "$MAP" none 60 || fail "Ctrl+S did not save the map once it could"
TREE=$("$CHECK" "$MAP") || fail "cannot read the saved $MAP"
[[ "$TREE" == *Gamma* ]] || fail "the saved map lost Gamma: $TREE"
exit_by_file_menu
PID=
echo "e2e: keys pressed during a failing save left its error box alone"
rm -rf "$T"
exit 0
