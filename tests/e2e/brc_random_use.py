#!/usr/bin/env python3
"""A seeded run of what a person does with the program, on the real binary.

Runs inside an X server of its own with a window manager (brc_random_use.sh
prepares both, the private home and the tools) and sends the program, in an
order a seeded generator chooses: the keys of its menus and key table,
typing in several scripts, clicks, double clicks, clicks with Shift or Ctrl,
right-click menus and their entries (by keys and by clicks, and keys that
change the map while such a menu is open), drags, wheel steps, the
clipboard empty or holding text, HTML, a picture or a file list, or held by
a program that never answers or answers slowly, long lines typed and pasted
into the text boxes (the inbox's box, dialog fields, the search boxes),
clicks and right-click menus in the notes panel as a window of its own,
dead-key sequences in the caption editor, and a save every few hundred
actions. Every action goes to the record (one JSON object
a line) before it is sent, so a run can be replayed action for action.

After every action the program's window is probed from outside (the window
manager's ping through brc_e2e_x, answered by the window's thread): the run
fails on a window that does not answer within 3 s of its own time (what the
window's thread and the X server spent waiting for a core of a busy machine
is not its own; the kernel's scheduler statistics tell it), on a crash (the
program ends by a signal or with a sanitizer's report), on a sanitizer's
report in its log, on an assertion or another error that reaches the issue
report window, on the report window itself, and on a save it could not
check (the map not saved, or its content not read back). Before such a save
the run brings the program where a person saving would: every window over
the main window closed, the main window active, the run's map in front
(opened again when the actions closed it); only when that fails is the save
unchecked. The X server repeats no key, so the program gets what the record
says. A normal end of the program (the
actions reached File > Exit and a save question's answer) starts it again on
its map and goes on.

Nothing leaves the machine: the program runs in a network namespace of its
own when the system allows one, finds stand-ins for the desktop's opener,
mailer and browser first on its path, and the clipboard and files the run
uses are local. Run as root, the program runs as the user "nobody" in a
folder of the run's own, so that no action can write outside it.

Usage:
  brc_random_use.py --program BIN --map MAP --work DIR --x-helper BRC_E2E_X
                    --clip-helper BRC_RANDOM_USE_CLIP --fb XWD_FILE
                    (--seed N [--actions N] [--seconds S] | --replay RECORD)
                    [--save-every N] [--answer-seconds S] [--late-seconds S]
                    [--start-seconds S]
A crash of a build without sanitizers leaves a core file in the run's folder;
its threads' stacks (by gdb) go with the fault. BRC_RANDOM_USE_HOLD=S keeps
the program and its X server S seconds after the actions or the fault, for a
look from outside (the display is named on stderr).
Exit code 0: no fault; 1: a fault (described on stderr and in DIR/fault.txt);
2: the run could not start.
"""

import argparse
import ctypes
import json
import mmap
import os
import random
import resource
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

# ---------------------------------------------------------------- what a person presses

# The keys of the menus and the key table (xdotool names), as a person uses
# them on the canvas, the outline, the panels and the document editor.
KEY_TABLE = [
    "Insert", "Tab", "Return", "shift+Return", "Delete", "BackSpace", "F2", "F3", "shift+F3", "F7", "F8",
    "F9", "F11", "F12", "shift+F12", "Escape", "space", "Home", "End", "Prior", "Next",
    "Left", "Right", "Up", "Down", "shift+Left", "shift+Right", "shift+Up", "shift+Down",
    "ctrl+Left", "ctrl+Right", "ctrl+Up", "ctrl+Down", "alt+Up", "alt+Down", "alt+Home", "alt+Return",
    "ctrl+z", "ctrl+y", "ctrl+shift+z", "ctrl+x", "ctrl+c", "ctrl+v", "ctrl+shift+v", "ctrl+Insert",
    "shift+Insert", "ctrl+a", "ctrl+f", "ctrl+h", "ctrl+r", "ctrl+e", "ctrl+l", "ctrl+j", "ctrl+b",
    "ctrl+i", "ctrl+u", "ctrl+d", "ctrl+k", "ctrl+m", "ctrl+t", "ctrl+shift+t", "ctrl+shift+b",
    "ctrl+shift+i", "ctrl+shift+m", "ctrl+alt+m", "ctrl+space", "ctrl+Return", "ctrl+Tab",
    "ctrl+shift+Tab", "ctrl+Prior", "ctrl+Next", "ctrl+Home", "ctrl+End", "ctrl+n", "ctrl+w",
    "ctrl+s", "ctrl+F12", "shift+alt+1", "shift+alt+2", "shift+alt+3", "shift+alt+0", "Menu",
    "shift+F10", "ctrl+plus", "ctrl+minus", "ctrl+0",
]
# Keys that open a menu of the menu bar, and keys within an open menu.
MENU_KEYS = ["alt+f", "alt+e", "alt+v", "alt+i", "alt+o", "alt+t", "alt+h", "alt+n", "alt+p", "alt+l", "alt+w"]
IN_MENU_KEYS = ["Down", "Down", "Down", "Up", "Right", "Left", "Return", "Escape", "Home", "End"]
# Menus of the main window's menu bar the run's checked saves use: where
# their titles are (pixels from the window's left edge, in the middle of the
# bar) and their Alt keys.
MENU_BAR = {"File": (19, "f"), "Export": (64, "x")}
# Keys that change the map, sent while a right-click menu is open.
MAP_CHANGING_KEYS = ["Delete", "Insert", "ctrl+z", "ctrl+y", "ctrl+v", "ctrl+x", "Return", "Tab",
                     "ctrl+a", "F2", "space", "shift+alt+1", "ctrl+w", "ctrl+n", "F11", "F7"]
# Words of several scripts, typed into whatever has the keys.
WORDS = [
    "plan", "Idee", "café", "naïve", "Ångström", "ñandú", "Привет", "мир", "Γειά", "σου", "שלום",
    "مرحبا", "नमस्ते", "こんにちは", "日本語", "中文测试", "한국어", "ภาษาไทย", "Ω≈ç√∫", "1234", "x",
    "a b", "www.example.invalid", "e-mail", "(1)", "50%", "#tag",
]
# What the program and its tools must not be handed: nothing here is ever
# typed (no path can be made of the typed text).
UNSAFE = set("/\\~`$")

CLIP_STATES = ["empty", "text", "html", "image", "files", "large text", "large html", "silent", "slow",
               "long line"]
# Keys that give the keys to a text box: the inbox's box, the find and
# replace dialogs, the hyperlink dialog, the caption editor, the notes, the
# document editor; "" types where the keys are.
TEXT_BOX_KEYS = ["ctrl+alt+shift+i", "ctrl+f", "ctrl+h", "ctrl+k", "F2", "ctrl+t", "ctrl+y", ""]
# Dead keys (composed with the next letter) and what follows them.
DEAD_KEYS = ["dead_grave", "dead_acute", "dead_circumflex", "dead_diaeresis", "dead_tilde", "dead_cedilla"]
DEAD_FOLLOWERS = ["a", "e", "o", "u", "c", "n", "w", "space", "grave", "apostrophe", "BackSpace"]
# Keys that use the clipboard, sent with another program taking it meanwhile.
CLIP_KEYS = ["ctrl+v", "ctrl+c", "ctrl+x", "shift+Insert", "ctrl+Insert", "ctrl+shift+v"]
# Keys that open the right-click menu of what has the keys (an editor, the
# canvas, a panel).
MENU_OPENING_KEYS = ("Menu", "shift+F10")
# What the program's log shows of a fault that did not end it.
LOG_FAULTS = ("Assertion failure", "AddressSanitizer", "runtime error:", "Qt has caught an exception",
              "exception thrown from an event handler", "malloc(): ", "free(): ", "double free", "corrupted",
              "QObject: shared QObject was deleted", "ASSERT failure", "ASSERT:", "terminate called",
              "malloc_consolidate", "unaligned", "free_check", "malloc_check")


class Fault(Exception):
    """A fault of the program under the run."""


class RunError(Exception):
    """The run itself could not go on (not the program's fault)."""


def now():
    return time.monotonic()


class Screen:
    """The X server's screen as its framebuffer file (Xvfb -fbdir), read in place."""

    def __init__(self, path):
        self.path = path
        self.map = None
        self.width = self.height = 0

    def open(self):
        if self.map is not None:
            return True
        try:
            f = open(self.path, "rb")
        except OSError:
            return False
        self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        f.close()
        h = struct.unpack(">25I", self.map[:100])
        self.header, self.width, self.height = h[0], h[4], h[5]
        self.bpp, self.bpl, ncolors = h[11], h[12], h[19]
        self.offset = self.header + ncolors * 12
        return self.bpp in (24, 32)

    def pixel(self, x, y):
        if not self.open() or not (0 <= x < self.width and 0 <= y < self.height):
            return (255, 255, 255)
        o = self.offset + y * self.bpl + x * (self.bpp // 8)
        b, g, r = self.map[o], self.map[o + 1], self.map[o + 2]
        return (r, g, b)


class Program:
    """The program under the run: started, watched, probed, ended."""

    def __init__(self, args, work, x):
        self.args = args
        self.work = work
        self.x = x
        self.proc = None
        self.wid = None
        self.starts = 0
        self.log_path = os.path.join(work, "program.log")
        self.sanitizer_dir = os.path.join(work, "sanitizer")
        self.log_seen = 0
        self.x_server = x_server_of(os.path.dirname(os.path.abspath(args.fb)))

    def command(self):
        cmd = [self.args.program, self.args.map]
        if os.geteuid() == 0:
            # The person the actions stand for may write only in the run's
            # folder (when that user can start the program where it lies).
            nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"]
            if subprocess.run(nobody + ["test", "-x", self.args.program], stderr=subprocess.DEVNULL).returncode == 0:
                cmd = nobody + cmd
            else:
                print("random use: the user nobody cannot start %s; the program runs as root" % self.args.program,
                      file=sys.stderr)
            if subprocess.run(["unshare", "-n", "true"], stderr=subprocess.DEVNULL).returncode == 0:
                cmd = ["unshare", "-n"] + cmd
        return cmd

    def environment(self):
        env = dict(os.environ)
        stubs = os.path.join(self.work, "stubs")
        env["PATH"] = stubs + os.pathsep + env.get("PATH", "")
        env["BROWSER"] = os.path.join(stubs, "xdg-open")
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=0:halt_on_error=1:log_path=%s/asan" % self.sanitizer_dir
        env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:log_path=%s/ubsan" % self.sanitizer_dir
        env["BRC_ISSUE_SERVER_URL"] = "http://127.0.0.1:9/api"
        if self.args.malloc_check:
            # The C library's own checks of its heap at every call (with
            # glibc 2.34 and later they live in libc_malloc_debug).
            env["MALLOC_CHECK_"] = "3"
            debug = "/lib/x86_64-linux-gnu/libc_malloc_debug.so.0"
            if os.path.exists(debug):
                env["LD_PRELOAD"] = debug
        env.pop("SESSION_MANAGER", None)
        return env

    def start(self):
        self.starts += 1
        with open(self.log_path, "ab") as log:
            log.write(b"\n--- start %d\n" % self.starts)
            log.flush()
            self.proc = subprocess.Popen(self.command(), stdout=log, stderr=subprocess.STDOUT,
                                         env=self.environment(), cwd=self.work, start_new_session=True,
                                         preexec_fn=allow_core)
        self.wid = None
        name = "[%s" % os.path.splitext(os.path.basename(self.args.map))[0]
        until = now() + self.args.start_seconds
        while now() < until:
            self.check_alive()
            for wid in self.x.windows("Brindlecove$"):
                if name in " ".join(self.x.ask("getwindowname %s" % wid)):
                    self.wid = wid
            if self.wid:
                break
            time.sleep(0.3)
        if not self.wid:
            raise Fault("the map did not open in a window within %d s of the start" % self.args.start_seconds)
        if self.x.sync(self.wid, self.args.start_seconds) == 1:
            raise Fault("the window does not answer after the start")

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def check_alive(self):
        self.check_reports()
        if self.running():
            return
        rc = self.proc.returncode
        if rc < 0:
            raise Fault("the program ended by signal %s%s" % (signal.Signals(-rc).name, self.stack_of_core()))
        if rc != 0:
            raise Fault("the program ended with exit code %d" % rc)

    def new_log(self):
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self.log_seen)
                text = f.read()
                self.log_seen += len(text)
                return text.decode("utf-8", "replace")
        except OSError:
            return ""

    def check_reports(self):
        for name in sorted(os.listdir(self.sanitizer_dir)):
            with open(os.path.join(self.sanitizer_dir, name), "r", errors="replace") as f:
                report = f.read()
            if report.strip():
                raise Fault("sanitizer report %s:\n%s" % (name, report[:8000]))
        text = self.new_log()
        for marker in LOG_FAULTS:
            if marker in text:
                start = max(0, text.find(marker) - 2000)
                raise Fault("the program's log reports \"%s\":\n%s" % (marker, text[start:start + 6000]))
        if self.x.windows("^brindlecove [0-9]"):
            raise Fault("the issue report window shows (an error reached the crash hook)")

    def queued_seconds(self):
        """The seconds the window's thread and the X server (whose answers it
        waits for) waited for a core so far."""
        return queued_seconds(self.proc.pid if self.proc else None) + queued_seconds(self.x_server)

    def stack_of_the_window_thread(self):
        if not self.running() or not shutil.which("gdb"):
            return ""
        try:
            r = subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply 1 bt 40"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=180)
        except subprocess.TimeoutExpired:
            return "(gdb did not answer)"
        return r.stdout.decode("utf-8", "replace")[-8000:]

    def stack_of_core(self):
        """The stacks of the program's threads in its core file (in the run's
        folder when the system writes cores there), for a crash of a build
        without sanitizers."""
        cores = [os.path.join(self.work, n) for n in os.listdir(self.work) if re.fullmatch(r"core(\.\d+)?", n)]
        if not cores or not shutil.which("gdb"):
            return "\n(no core file in the run's folder)"
        core = max(cores, key=os.path.getmtime)
        try:
            r = subprocess.run(["gdb", "-batch", "-ex", "bt 60", "-ex", "thread apply all bt 20", self.args.program,
                                core], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        except subprocess.TimeoutExpired:
            return "\n(gdb did not read %s in time)" % core
        return "\ncore %s:\n%s" % (core, r.stdout.decode("utf-8", "replace")[-12000:])

    def stop(self):
        if self.proc is None or self.proc.poll() is not None:
            return
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def allow_core():
    """Lets the program write a core file on a crash (where the system's
    pattern puts it: the run's folder for a plain "core")."""
    try:
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    except (ValueError, OSError):
        pass


def queued_seconds(pid):
    """The seconds the process's main thread waited for a core so far (0 when unknown)."""
    try:
        with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
            return int(f.read().split()[1]) / 1e9
    except (OSError, IndexError, ValueError, TypeError):
        return 0.0


def x_server_of(fb_dir):
    """The process of the Xvfb that keeps its screen in fb_dir (None when not found)."""
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/cmdline" % name, "rb") as f:
                    words = f.read().decode("utf-8", "replace").split("\0")
            except OSError:
                continue
            if words and os.path.basename(words[0]) == "Xvfb" and fb_dir in words:
                return int(name)
    return None


class X:
    """The X display through one xdotool reading commands from a pipe and one
    brc_e2e_x answering pings, both kept running (starting a program for
    every step would be slow on a busy machine). A command that makes
    xdotool fail (a window that went) ends it; it is started again."""

    def __init__(self, x_helper):
        self.x_helper = x_helper
        self.xdo = None
        self.pinger = None

    def _xdo(self):
        if self.xdo is None or self.xdo.poll() is not None:
            self.xdo = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, bufsize=0)
        return self.xdo

    def do(self, line):
        """Sends one xdotool command line (not waited for)."""
        try:
            p = self._xdo()
            p.stdin.write((line + "\n").encode("utf-8"))
        except (BrokenPipeError, OSError):
            self.xdo = None

    def ask(self, line=None):
        """Sends the line (if any) and returns its output lines, once xdotool has run it."""
        out = []
        try:
            p = self._xdo()
            if line:
                p.stdin.write((line + "\n").encode("utf-8"))
            p.stdin.write(b"getmouselocation\n")
            while True:
                got = p.stdout.readline()
                if not got:
                    self.xdo = None
                    return out
                text = got.decode("utf-8", "replace").strip()
                if text.startswith("x:") and " screen:" in text:
                    return out
                out.append(text)
        except (BrokenPipeError, OSError):
            self.xdo = None
            return out

    def windows(self, pattern):
        return [w for w in self.ask('search --onlyvisible --name "%s"' % pattern) if w.isdigit()]

    def sync(self, wid, seconds):
        """brc_e2e_x --sync's answer for the window: 0 answered, 1 not in time, 3 gone."""
        self.ask()  # xdotool has sent everything before
        for _ in range(2):
            try:
                if self.pinger is None or self.pinger.poll() is not None:
                    self.pinger = subprocess.Popen([self.x_helper, "--serve"], stdin=subprocess.PIPE,
                                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
                self.pinger.stdin.write(("sync %s %d\n" % (wid, max(1, round(seconds)))).encode())
                got = self.pinger.stdout.readline().strip()
                if got:
                    return int(got)
            except (BrokenPipeError, OSError, ValueError):
                pass
            self.pinger = None
        return 2

    def close(self):
        for p in (self.xdo, self.pinger):
            if p is not None and p.poll() is None:
                p.stdin.close()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


class Clipboard:
    """The clipboard's state, held by the helper program while it owns it."""

    def __init__(self, helper, work):
        self.helper = helper
        self.work = work
        self.proc = None
        self.previous = None

    def set(self, state, rng_text):
        args = [self.helper, state]
        if state == "text":
            args.append(rng_text)
        elif state == "html":
            args.append("<p><b>%s</b> and <i>more</i></p><ul><li>one</li><li>two</li></ul>" % rng_text)
        elif state == "large text":
            # About 100 KB in 1,800 lines, as a long copy from a web page or a file.
            args = [self.helper, "text", "\n".join("Line %d: %s and the quick brown fox" % (i, rng_text)
                                                     for i in range(1, 1801))]
        elif state == "large html":
            # About 60 KB of HTML: 800 paragraphs and a table.
            rows = "".join("<tr><td>%d</td><td><b>%s</b></td></tr>" % (i, rng_text) for i in range(200))
            args = [self.helper, "html", "".join("<p>Paragraph %d: <i>%s</i> text</p>" % (i, rng_text)
                                                 for i in range(800)) + "<table>%s</table>" % rows]
        elif state == "long line":
            # One line of 20,000 to 200,000 characters, as a copied log line or minified file.
            words = (rng_text + " ") * (20000 // (len(rng_text) + 1) + 1)
            path = os.path.join(self.work, "files", "long line.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(words * (1 + len(rng_text) % 10))
            args = [self.helper, "textfile", path]
        elif state == "slow":
            # Answers each request after 0.7 s: what a loaded or remote program does.
            args = [self.helper, "slow", "700", rng_text]
        elif state == "image":
            args.append("120x80")
        elif state == "files":
            args += [os.path.join(self.work, "files", n) for n in ("note.txt", "picture.png")]
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # Ready once it printed so (or ended, for "empty").
        proc.stdout.readline()
        if state == "empty":
            proc.wait()
            proc = None
        # The owner it replaced goes on answering (with a refusal) what the
        # program asked it before; an owner that ended under such a question
        # would hold the program in Qt's wait for the answer. It is ended at
        # the next change.
        self._end(self.previous)
        self.previous, self.proc = self.proc, proc

    @staticmethod
    def _end(proc):
        if proc is not None:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def stop(self):
        self._end(self.previous)
        self._end(self.proc)
        self.previous = self.proc = None


class Actions:
    """Chooses actions (seeded) and sends them; each one is a dict the record keeps."""

    def __init__(self, rng, program, screen, x):
        self.rng = rng
        self.program = program
        self.screen = screen
        self.x = x
        self.menu_open = False
        self.last_point = (0, 0)
        self.frame = (0, 0, 1280, 900)
        self.frame_age = 0

    def geometry(self):
        """The main window's place on the screen, looked up again every 25 actions."""
        if self.frame_age <= 0:
            g = dict(l.split("=", 1) for l in self.x.ask("getwindowgeometry --shell %s" % self.program.wid)
                     if "=" in l)
            try:
                self.frame = (int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]))
            except (KeyError, ValueError):
                pass
            self.frame_age = 25
        self.frame_age -= 1
        return self.frame

    def point(self, aimed):
        """A point of the window on the screen; aimed: preferably on something drawn (a topic, a
        line, text)."""
        x0, y0, w, h = self.geometry()
        # The part of the window on the screen (a window may reach beyond it).
        if self.screen.open():
            right, bottom = min(x0 + w, self.screen.width), min(y0 + h, self.screen.height)
            x0, y0 = max(0, x0), max(0, y0)
            w, h = max(1, right - x0), max(1, bottom - y0)
        rng = self.rng
        if aimed:
            for _ in range(60):
                x = x0 + rng.randrange(max(1, w))
                y = y0 + 90 + rng.randrange(max(1, h - 120))
                r, g, b = self.screen.pixel(x, y)
                if r + g + b < 700 and not (abs(r - g) < 8 and abs(g - b) < 8 and r > 200):
                    return x, y
        return x0 + rng.randrange(max(1, w)), y0 + rng.randrange(max(1, h))

    def choose(self):
        rng = self.rng
        if self.menu_open:
            self.menu_open = False
            kind = rng.choices(["menu_keys", "menu_click", "menu_map_key", "other"], [5, 3, 2, 1])[0]
            if kind == "menu_keys":
                keys = ["Down"] * rng.randrange(0, 12) + [rng.choice(["Return", "Return", "Right", "Escape"])]
                return {"kind": "keys", "keys": keys}
            if kind == "menu_click":
                x, y = self.last_point
                x, y = x + rng.randrange(5, 120), y + rng.randrange(5, 400)
                if self.screen.open():
                    x, y = min(x, self.screen.width - 1), min(y, self.screen.height - 1)
                return {"kind": "click", "x": x, "y": y, "button": 1, "mods": []}
            if kind == "menu_map_key":
                return {"kind": "keys", "keys": [rng.choice(MAP_CHANGING_KEYS)]}
        kind = rng.choices(
            ["key", "type", "click", "dblclick", "modclick", "rclick", "drag", "wheel", "clip", "menubar",
             "editor_menu", "clip_during", "long_text", "notes_window", "dead_keys"],
            [30, 8, 15, 5, 5, 8, 6, 6, 3, 4, 4, 3, 3, 3, 2])[0]
        if kind == "key":
            return {"kind": "keys", "keys": [rng.choice(KEY_TABLE)]}
        if kind == "long_text":
            # A text box gets the keys, then a long line typed or pasted.
            opener = [k for k in [rng.choice(TEXT_BOX_KEYS)] if k]
            if rng.random() < 0.5:
                # Letters of the keyboard's map: xdotool types any other by
                # changing the map for each key, which every X client then
                # reads anew (a cost of the run, not of the program).
                word = rng.choice([w for w in WORDS if w.isascii()])
                text = " ".join([word] * rng.randrange(40, 120))
                return {"kind": "long_type", "keys": opener,
                        "text": "".join(c for c in text if c not in UNSAFE)}
            return {"kind": "long_paste", "keys": opener, "text": rng.choice(WORDS),
                    "paste": rng.choice(["ctrl+v", "shift+Insert"])}
        if kind == "notes_window":
            # The notes as a window of their own (Ctrl+T shows them so when
            # they are not docked): a click, a double click or a right-click
            # somewhere in it, given as fractions of its size.
            return {"kind": "notes_window", "fx": round(rng.random(), 3), "fy": round(rng.random(), 3),
                    "button": rng.choice([1, 1, 3, 3]), "repeat": rng.choice([1, 1, 2])}
        if kind == "dead_keys":
            keys = ["F2"]
            for _ in range(rng.randrange(1, 5)):
                keys.append(rng.choice(DEAD_KEYS))
                keys += [rng.choice(DEAD_FOLLOWERS) for _ in range(rng.randrange(0, 3))]
            keys.append(rng.choice(["Return", "Return", "Escape", "Tab"]))
            return {"kind": "keys", "keys": keys}
        if kind == "editor_menu":
            # The document editor (Ctrl+Y) or the notes (Ctrl+T) with the
            # keys, or whatever has them, and its right-click menu by key.
            first = rng.choice([["ctrl+y"], ["ctrl+t"], []])
            return {"kind": "keys", "keys": first + [rng.choice(MENU_OPENING_KEYS)]}
        if kind == "clip_during":
            # Another program takes the clipboard while the program handles a
            # key that uses it (clipboard managers do so after every copy).
            return {"kind": "clip_during", "keys": [rng.choice(CLIP_KEYS)],
                    "states": [rng.choice(CLIP_STATES) for _ in range(rng.randrange(1, 4))],
                    "text": rng.choice(WORDS)}
        if kind == "type":
            text = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(1, 4)))
            return {"kind": "type", "text": "".join(c for c in text if c not in UNSAFE)}
        if kind in ("click", "dblclick", "modclick", "rclick"):
            x, y = self.point(rng.random() < 0.7)
            mods = [rng.choice(["shift", "ctrl"])] if kind == "modclick" else []
            button = 3 if kind == "rclick" else 1
            return {"kind": "click", "x": x, "y": y, "button": button, "mods": mods,
                    "repeat": 2 if kind == "dblclick" else 1}
        if kind == "drag":
            x, y = self.point(True)
            x2, y2 = self.point(rng.random() < 0.5)
            mods = rng.choice([[], [], ["shift"], ["ctrl"], ["alt"]])
            return {"kind": "drag", "x": x, "y": y, "x2": x2, "y2": y2, "steps": rng.randrange(2, 8),
                    "button": rng.choice([1, 1, 1, 3]), "mods": mods}
        if kind == "wheel":
            x, y = self.point(False)
            return {"kind": "wheel", "x": x, "y": y, "up": rng.random() < 0.5, "steps": rng.randrange(1, 6),
                    "mods": rng.choice([[], [], ["ctrl"], ["shift"]])}
        if kind == "clip":
            return {"kind": "clip", "state": rng.choice(CLIP_STATES), "text": rng.choice(WORDS)}
        keys = [rng.choice(MENU_KEYS)] + [rng.choice(IN_MENU_KEYS) for _ in range(rng.randrange(0, 6))]
        return {"kind": "keys", "keys": keys}

    def send(self, action, clipboard):
        kind = action["kind"]
        mods = action.get("mods", [])
        down = " ".join("keydown %s" % m for m in mods)
        up = " ".join("keyup %s" % m for m in reversed(mods))
        if kind == "keys":
            self.x.do(" ".join("key --clearmodifiers %s" % k for k in action["keys"]))
            if action["keys"] and action["keys"][-1] in MENU_OPENING_KEYS:
                self.menu_open = True
        elif kind == "clip_during":
            self.x.do(" ".join("key --clearmodifiers %s" % k for k in action["keys"]))
            for state in action["states"]:
                clipboard.set(state, action["text"])
        elif kind == "type":
            self.x.do('type --delay 8 "%s"' % action["text"].replace('"', ""))
        elif kind == "long_type":
            self.x.do(" ".join("key --clearmodifiers %s" % k for k in action["keys"]))
            self.x.do('type --delay 2 "%s"' % action["text"].replace('"', ""))
        elif kind == "long_paste":
            clipboard.set("long line", action["text"])
            self.x.do(" ".join("key --clearmodifiers %s" % k for k in action["keys"] + [action["paste"]]))
        elif kind == "notes_window":
            self.x.do("key --clearmodifiers ctrl+t")
            self.x.sync(self.program.wid, 30)
            found = wait_for(lambda: self.x.windows("^Notes"), 5)
            if found:
                g = dict(l.split("=", 1) for l in self.x.ask("getwindowgeometry --shell %s" % found[0])
                         if "=" in l)
                try:
                    x = int(g["X"]) + int(int(g["WIDTH"]) * action["fx"])
                    y = int(g["Y"]) + int(int(g["HEIGHT"]) * action["fy"])
                except (KeyError, ValueError):
                    return
                self.x.do("mousemove --sync %d %d click --repeat %d --delay 60 %d" % (
                    x, y, action["repeat"], action["button"]))
                if action["button"] == 3:
                    self.menu_open = True
                    self.last_point = (x, y)
        elif kind == "click":
            self.x.do("%s mousemove --sync %d %d click --repeat %d --delay 60 %d %s" % (
                down, action["x"], action["y"], action.get("repeat", 1), action["button"], up))
            if action["button"] == 3:
                self.menu_open = True
                self.last_point = (action["x"], action["y"])
        elif kind == "drag":
            n = action["steps"]
            moves = " ".join("mousemove %d %d sleep 0.02" % (
                action["x"] + (action["x2"] - action["x"]) * i // n,
                action["y"] + (action["y2"] - action["y"]) * i // n) for i in range(1, n + 1))
            self.x.do("%s mousemove --sync %d %d mousedown %d %s mouseup %d %s" % (
                down, action["x"], action["y"], action["button"], moves, action["button"], up))
            if action["button"] == 3:
                self.menu_open = True
                self.last_point = (action["x2"], action["y2"])
        elif kind == "wheel":
            self.x.do("%s mousemove --sync %d %d click --repeat %d --delay 30 %d %s" % (
                down, action["x"], action["y"], action["steps"], 4 if action["up"] else 5, up))
        elif kind == "clip":
            clipboard.set(action["state"], action["text"])
        elif kind == "save":
            self.x.do("key --clearmodifiers Escape key --clearmodifiers Escape key --clearmodifiers ctrl+s")


def key_repeat_off():
    """Turns off the X server's repeat of held keys. xdotool releases a key
    right after pressing it, but on a busy machine the release can reach the
    server late enough for it to repeat the key: a Return that closed a
    dialog reached the map after it as a row of Returns, and the run's record
    no longer said what the program was sent. False when it could not."""
    try:
        x11 = ctypes.CDLL("libX11.so.6")
    except OSError:
        return False
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    x11.XAutoRepeatOff(display)
    x11.XCloseDisplay(display)
    return True


def file_stamp(path):
    try:
        st = os.stat(path)
        return (st.st_ino, st.st_size, st.st_mtime_ns)
    except OSError:
        return None


def wait_for(what, seconds, step=0.2):
    """what() until it gives something true, for up to seconds; its last answer."""
    until = now() + seconds
    got = what()
    while not got and now() < until:
        time.sleep(step)
        got = what()
    return got


class Preparation:
    """Brings the program into the state a checked save needs, as a person
    does before saving: every window of the program over the main window
    closed (dialogs, message boxes, tool windows, menus: Escape, else the
    window manager's close), the main window active, and the run's map in
    front: a second start of the program with its path hands it to the
    running window, which shows its tab or, when the actions closed it,
    opens it again; else File > Open."""

    def __init__(self, program, x, args, work):
        self.program = program
        self.x = x
        self.args = args
        self.work = work
        self.name = os.path.splitext(os.path.basename(args.map))[0]

    @staticmethod
    def say(text):
        print("random use: before the save: %s" % text, file=sys.stderr, flush=True)

    def title(self):
        return " ".join(self.x.ask("getwindowname %s" % self.program.wid))

    def ours(self):
        title = self.title()
        return "[%s]" % self.name in title or "[%s*]" % self.name in title

    def answer(self, seconds=60):
        """Waits until the program has handled what it was sent; a window that
        does not answer within seconds is a fault (a freeze)."""
        if self.x.sync(self.program.wid, seconds) == 1 and self.program.running():
            raise Fault("the window did not answer within %d s while the save was prepared\n%s"
                        % (seconds, self.program.stack_of_the_window_thread()))

    def others(self):
        """The program's visible windows besides its main window."""
        if not self.program.running():
            return []
        return [w for w in self.x.ask("search --onlyvisible --all --pid %d --name \"\"" % self.program.proc.pid)
                if w.isdigit() and w != self.program.wid]

    def active(self):
        got = [w for w in self.x.ask("getactivewindow") if w.isdigit()]
        return got[0] if got else None

    def activate(self, wid):
        """Gives the window the keys (as a click on its title bar does); False when it did not get them."""
        self.x.do("windowactivate %s" % wid)
        return wait_for(lambda: self.active() == wid, 5, 0.1)

    def close_others(self):
        """Closes the windows over the main window; the names of those that stay."""
        for _ in range(12):
            others = self.others()
            if not others:
                return []
            # A menu or a pop-up list holds the keys while it shows: Escape closes it.
            self.x.do("key --clearmodifiers Escape")
            self.answer()
            refused = False
            for wid in self.others():
                if not self.activate(wid):
                    # A window under a modal one does not take the keys; the modal one is closed first.
                    self.say("%r does not take the keys" % self.title_of(wid))
                    refused = True
                    continue
                self.say("Escape to %r" % self.title_of(wid))
                self.x.do("key --clearmodifiers Escape")
                self.answer()
                if wid not in self.others():
                    continue
                # A floating panel gives the keys back to the main window on
                # Escape and stays: it is activated again. Alt+F4 goes only to
                # it, never to the main window.
                if self.active() != wid and not self.activate(wid):
                    continue
                if self.active() == wid:
                    # A window that ignores Escape: its close button (the window manager's Alt+F4).
                    self.say("%r did not close on Escape: closed by the window manager" % self.title_of(wid))
                    self.x.do("key --clearmodifiers alt+F4")
                    self.answer()
            if refused:
                # A drag in progress holds the pointer, and its picture (a
                # window of the program) takes no keys: a click ends it, where
                # a drop does nothing (the empty end of the menu bar).
                self.pointer_off_notices()
                self.x.do("click 1")
                self.answer()
        return [self.title_of(w) for w in self.others()]

    def origin(self):
        """The main window's top left corner on the screen (xdotool's
        getwindowgeometry counts the window manager's frame twice)."""
        try:
            r = subprocess.run(["xwininfo", "-id", str(self.program.wid)], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=30)
            got = dict(re.findall(r"Absolute upper-left (X|Y): +(-?[0-9]+)", r.stdout.decode()))
            return int(got["X"]), int(got["Y"])
        except (OSError, subprocess.TimeoutExpired, KeyError, ValueError):
            return 0, 0

    def width(self):
        try:
            r = subprocess.run(["xwininfo", "-id", str(self.program.wid)], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=30)
            return int(re.search(r"Width: +([0-9]+)", r.stdout.decode()).group(1))
        except (OSError, subprocess.TimeoutExpired, AttributeError, ValueError):
            return 0

    def pointer_off_notices(self):
        """Moves the pointer to the empty end of the main window's menu bar. A
        notice stays for as long as the pointer is over it (so that it can be
        read), and one that came up under a pointer the run left there would
        stay for good, taken for a window of the program that does not close."""
        x0, y0 = self.origin()
        self.x.do("mousemove %d %d" % (x0 + max(10, self.width() - 30), y0 + 10))

    def shown(self, names):
        """The program's windows (besides the main window) of one of the names ("A|B")."""
        return [w for w in self.others() if re.match("(%s)( — |$)" % names, self.title_of(w))]

    def title_of(self, wid):
        return " ".join(self.x.ask("getwindowname %s" % wid))

    def keyboard_held(self):
        """True while another X client holds the keyboard (an active grab)."""
        try:
            return subprocess.run([self.args.x_helper, "--keyboard-held"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=30).returncode == 0
        except (OSError, subprocess.TimeoutExpired):
            return False

    def release_pressed(self):
        """Lets go of the modifier keys and mouse buttons the X server still
        has down. A key or button the run pressed and whose release never
        went (the xdotool that was to send it ended on a window that went)
        stays down: every later click is then one with Alt, say, which the
        window manager takes for a move of the window, and the program's
        menus never see it."""
        try:
            r = subprocess.run([self.args.x_helper, "--pressed"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=30)
            mask = int(r.stdout.decode().strip() or "0") if r.returncode == 0 else 0
        except (OSError, subprocess.TimeoutExpired, ValueError):
            return
        keys = [k for bit, names in ((0x1, "Shift_L Shift_R"), (0x4, "Control_L Control_R"),
                                     (0x8, "Alt_L Alt_R Meta_L"), (0x40, "Super_L Super_R"))
                if mask & bit for k in names.split()]
        buttons = [b for b in range(1, 6) if mask & (0x80 << b)]
        if not keys and not buttons:
            return
        self.say("keys or buttons left down by the run (X's mask 0x%x): released" % mask)
        if keys:
            self.x.do("keyup %s" % " ".join(keys))
        for b in buttons:
            self.x.do("mouseup %d" % b)
        self.answer()

    def free_keyboard(self):
        """None when the keyboard is free, else a note. A grab of the window
        manager (its menu, its window cycling, a move or resize it runs) takes
        every key and keeps the program's menus from opening, which would pass
        for the program's fault: the window manager is started again (its
        keeper in brc_random_use.sh does that when it ends), which ends its
        grabs. A grab that stays is the program's."""
        if not self.keyboard_held():
            return None
        pid_file = os.path.join(self.work, "openbox.pid")
        try:
            with open(pid_file) as f:
                old = int(f.read().strip())
        except (OSError, ValueError):
            return "another X client holds the keyboard, and no window manager's process is known"
        self.say("another X client holds the keyboard: the window manager is started again")
        try:
            os.kill(old, signal.SIGTERM)
        except OSError:
            pass

        def restarted():
            try:
                with open(pid_file) as f:
                    pid = int(f.read().strip())
                os.kill(pid, 0)
                return pid != old
            except (OSError, ValueError):
                return False

        if not wait_for(restarted, 30) or subprocess.run(
                [self.args.x_helper, "--wm", "30"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
            return "the window manager did not start again"
        if wait_for(lambda: not self.keyboard_held(), 10):
            return None
        return "the keyboard stays held after the window manager started again (a grab of the program)"

    def main_window(self):
        """The main window active, nothing over it, its caption editor and menus closed."""
        # A button the run left down is a drag in progress, which holds the
        # pointer and the keys until it ends; a notice under the pointer stays.
        self.release_pressed()
        self.pointer_off_notices()
        stay = self.close_others()
        if stay:
            return "windows of the program stay open: %s" % ", ".join(stay)
        note = self.free_keyboard()
        if note:
            return note
        # (Also after the window manager's Alt+F4 on a window that ignored Escape.)
        self.release_pressed()
        if not self.activate(self.program.wid):
            return "the main window does not take the keys (%s is active)" % self.title_of(self.active())
        x0, y0 = self.origin()
        if x0 < 0 or y0 < 0:
            # Dragged partly off the screen, its menu bar with it: moved back.
            self.x.do("windowmove %s %d %d" % (self.program.wid, max(0, x0), max(0, y0)))
            self.answer()
        self.x.do("key --clearmodifiers Escape key --clearmodifiers Escape")
        self.answer()
        return None

    def second_start(self):
        """The program started again with the run's map, which it hands to the running window."""
        program = self.program
        with open(program.log_path, "ab") as log:
            log.write(b"\n--- a second start with the map\n")
            log.flush()
            proc = subprocess.Popen(program.command(), stdout=log, stderr=subprocess.STDOUT,
                                    env=program.environment(), cwd=self.work, start_new_session=True)
        try:
            rc = proc.wait(self.args.start_seconds)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise Fault("a second start of the program with the map did not end within %d s (it did not "
                        "hand the map to the running window)" % self.args.start_seconds)
        if rc < 0:
            raise Fault("a second start of the program with the map ended by signal %s" % signal.Signals(-rc).name)
        program.check_alive()
        if rc != 0:
            print("random use: a second start with the map ended with exit code %d" % rc, file=sys.stderr)
        return wait_for(self.ours, 60, 0.3)

    def file_open(self):
        """File > Open, the map's path typed into the file dialog."""
        self.x.do("key --clearmodifiers alt+f")
        self.answer()
        self.x.do("key --clearmodifiers o")
        self.answer()
        # The file dialog (titled with the program's name only).
        dialog = wait_for(self.others, 30)
        if not dialog or not self.activate(dialog[0]):
            return False
        # The folder first (the name box's completion list takes a path's
        # Returns), then the map's name.
        for part in (os.path.dirname(self.args.map) + "/", os.path.basename(self.args.map)):
            self.x.do("key --clearmodifiers ctrl+a")
            self.x.do('type --delay 4 "%s"' % part)
            self.answer()
            self.x.do("key --clearmodifiers Return")
            self.answer()
        for _ in range(2):
            if self.active() != dialog[0]:
                break
            self.x.do("key --clearmodifiers Return")
            self.answer()
        return wait_for(self.ours, 60, 0.3)

    def menu(self, title, by_keys):
        """Opens a menu of the main window's menu bar: by a click on its title
        (a box of a toolbar or the document editor holding the keys takes its
        Alt key or has a menu of the same name), or by its Alt key."""
        if by_keys:
            self.x.do("key --clearmodifiers alt+%s" % MENU_BAR[title][1])
        else:
            x0, y0 = self.origin()
            self.x.do("mousemove --sync %d %d click 1" % (x0 + MENU_BAR[title][0], y0 + 9))
        self.answer()

    def export(self, path, by_keys=False):
        """Export > Plain Text of the whole map into path; None when written, else a note."""
        x = self.x
        self.menu("Export", by_keys)
        # Whether a menu showed: when none did, the window took neither the
        # click on the menu bar nor the Alt key (seen with Qt's mouse and
        # keyboard grabs left on the main window and a view, no pop-up open).
        # A menu is a window of the program without a title.
        menu_shown = bool(wait_for(lambda: [w for w in self.others() if not self.title_of(w)], 3))
        x.do("key --clearmodifiers t")
        self.answer()
        dialog = wait_for(lambda: self.shown("Export Scope|Save As"), 30)
        if not dialog:
            return "no export dialog showed (%s)%s" % (", ".join(
                "%r" % self.title_of(w) for w in [self.active()] + self.others()),
                "" if menu_shown else "; no menu showed on %s" % ("Alt+X" if by_keys else "a click on Export"))
        if "Export Scope" in self.title_of(dialog[0]):
            if not self.activate(dialog[0]):
                return "the export's scope box does not take the keys"
            scope, dialog = dialog[0], []
            x.do("key --clearmodifiers alt+e")
            self.answer()
            for _ in range(2):
                if self.active() != scope:
                    break
                x.do("key --clearmodifiers Return")
                self.answer()
                dialog = wait_for(lambda: self.shown("Save As"), 15)
                if dialog:
                    break
        if not dialog:
            return "no file dialog after the export's scope box"
        if not self.activate(dialog[0]):
            return "the export's file dialog does not take the keys"
        x.do("key --clearmodifiers ctrl+a")
        x.do('type --delay 4 "%s"' % path)
        self.answer()
        # The name box's completion list, when it shows, takes the first Return.
        for _ in range(3):
            if self.active() != dialog[0]:
                break
            x.do("key --clearmodifiers Return")
            self.answer()
            if not wait_for(lambda: self.shown("Save As"), 2):
                break
        if not wait_for(lambda: os.path.exists(path) and x.sync(self.program.wid, 5) == 0, 120, 0.5):
            return "the export was not written"
        # The export's closing box (its file named), closed before the save.
        if wait_for(lambda: self.shown("Export/Save Finished"), 30):
            x.do("key --clearmodifiers Escape")
            wait_for(lambda: not self.shown("Export/Save Finished"), 30)
        return None

    def run(self):
        """None when the program is ready for the save, else a note of what kept it from that."""
        program = self.program
        if not program.running():
            # Ended by the actions (File > Exit): started again on its map.
            program.check_alive()
            program.start()
        note = self.main_window()
        if note:
            return note
        if self.ours():
            return None
        for step, what in ((self.second_start, "a second start with its path"), (self.file_open, "File > Open")):
            self.say("the run's map is not in front (%s): %s" % (self.title(), what))
            step()
            note = self.main_window()
            if note:
                return note
            if self.ours():
                return None
        return "the run's map is not in front after a second start and File > Open (%s)" % self.title()


def checked_save(action, program, x, args, work, shot=lambda name: None):
    """A save whose result is read back: the program exports the whole map as
    plain text (Export > Plain Text), saves it (Ctrl+S), and the saved file,
    read by the map reader and exported the same way by brc_e2e_check, must
    give the same text. Returns a note when the check could not be made (the
    program could not be brought to the export or the save); raises Fault on
    content the save lost or changed."""
    name = os.path.splitext(os.path.basename(args.map))[0]
    prepare = Preparation(program, x, args, work)
    # In this run's folder (a replayed record names the folder of its run).
    exported = os.path.join(work, "exports", os.path.basename(action["export"]))
    os.makedirs(os.path.dirname(exported), exist_ok=True)
    if os.path.exists(exported):
        os.remove(exported)

    def unchecked(note):
        # The window thread's stack goes with it: a drag or a wait that holds
        # the person's input shows there.
        shot("unchecked-%d.png" % action["i"])
        return "%s\nthe window's thread:\n%s" % (note, program.stack_of_the_window_thread())

    note = None
    for attempt in range(3):
        if attempt:
            shot("unchecked-%d-%d.png" % (action["i"], attempt))
            prepare.say("%s; again" % note)
        note = prepare.run() or prepare.export(exported, by_keys=attempt == 1)
        if not note:
            break
    if note:
        return unchecked(note)
    before = file_stamp(args.map)
    # Saved through the File menu: Ctrl+S runs nothing while the document
    # editor or a panel has the keys, and the run may have left them there.
    # The menu is opened by a click on its title in the menu bar (the
    # document editor's menu bar has a File menu of its own, which Alt+F
    # opens while the editor has the keys), then by Alt+F.
    for attempt in range(2):
        note = prepare.run()
        if note:
            return unchecked(note)
        prepare.menu("File", by_keys=attempt == 1)
        x.do("key --clearmodifiers s")
        saved = wait_for(lambda: file_stamp(args.map) != before and x.sync(program.wid, 5) == 0,
                         60 * (attempt + 1), 0.5)
        title = prepare.title()
        if saved or "[%s*]" % name not in title:
            break
        shot("unchecked-%d-save.png" % action["i"])
        prepare.say("the map was not saved (%s); again" % title)
    else:
        return unchecked("the map was not saved (%s)" % title)
    if program.running():
        program.check_alive()
    mine = exported + ".saved.txt"
    r = subprocess.run([args.checker, "--export-text", args.map, mine], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if r.returncode != 0:
        raise Fault("the saved map cannot be read back: %s" % r.stdout.decode("utf-8", "replace")[-2000:])
    def lines(path):
        with open(path, "rb") as f:
            data = f.read()
        return data.decode("utf-16" if data[:2] in (b"\xff\xfe", b"\xfe\xff") else "utf-8",
                           "replace").splitlines()

    shown, kept = lines(exported), lines(mine)

    def within(part, whole):
        """part's lines, in order, among whole's."""
        rest = iter(whole)
        return all(any(line == other for other in rest) for line in part)

    # The program exports what the map shows: topics a filter hides are left
    # out. Everything it showed must be in the file, in its order.
    if not within(shown, kept):
        import difflib
        diff = "\n".join(list(difflib.unified_diff(shown, kept, "the program's export before the save",
                                                    "the saved map's export", lineterm=""))[:80])
        raise Fault("the saved map holds other content than the program showed just before the save "
                    "(its export %s, the saved map %s):\n%s" % (exported, args.map, diff))
    return None


def prepare_work(work):
    stubs = os.path.join(work, "stubs")
    os.makedirs(stubs, exist_ok=True)
    # The desktop's opener, mailer and browsers: they note what they were
    # asked and open nothing.
    for name in ("xdg-open", "xdg-email", "gio", "sensible-browser", "x-www-browser", "www-browser",
                 "firefox", "chromium", "google-chrome", "kde-open", "gnome-open"):
        path = os.path.join(stubs, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\necho \"$0 $*\" >> \"%s/opened.txt\"\nexit 0\n" % work)
        os.chmod(path, 0o755)
    os.makedirs(os.path.join(work, "sanitizer"), exist_ok=True)
    os.makedirs(os.path.join(work, "exports"), exist_ok=True)  # the program's exports before a save
    files = os.path.join(work, "files")
    os.makedirs(files, exist_ok=True)
    with open(os.path.join(files, "note.txt"), "w") as f:
        f.write("A note of the run\n")
    # A picture of 2 x 2 pixels (PNG).
    with open(os.path.join(files, "picture.png"), "wb") as f:
        f.write(bytes.fromhex(
            "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73"
            "0000001649444154789c63f8cfc0f09f81e13f03c37f0600002bf805fb3b6b6a2b"
            "0000000049454e44ae426082"))


def main():
    p = argparse.ArgumentParser(description="A seeded random-use run of the program.")
    p.add_argument("--program", required=True)
    p.add_argument("--map", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--x-helper", required=True)
    p.add_argument("--clip-helper", required=True)
    p.add_argument("--fb", required=True, help="the X server's framebuffer file")
    p.add_argument("--seed", type=int)
    p.add_argument("--actions", type=int, default=0, help="actions to send (0: no bound)")
    p.add_argument("--seconds", type=float, default=0, help="seconds of actions (0: no bound)")
    p.add_argument("--replay", help="a record of an earlier run, to send again")
    p.add_argument("--save-every", type=int, default=300)
    p.add_argument("--malloc-check", action="store_true",
                   help="the C library checks the program's heap at every call (a build without sanitizers)")
    p.add_argument("--checker", help="brc_e2e_check: every save is read back and compared with the "
                                     "program's plain-text export made just before it")
    p.add_argument("--answer-seconds", type=float, default=3)
    p.add_argument("--go-on-after-slow", action="store_true",
                   help="a window that answers late (but within --late-seconds) is a fault noted in "
                        "the run's result, and the run goes on")
    p.add_argument("--start-seconds", type=int, default=180)
    p.add_argument("--late-seconds", type=float, default=60,
                   help="how long a late window is waited for before it counts as frozen")
    args = p.parse_args()
    if args.seed is None and not args.replay:
        p.error("--seed or --replay is needed")

    work = os.path.abspath(args.work)
    args.program = os.path.abspath(args.program)  # it starts in the run's folder
    os.makedirs(work, exist_ok=True)
    prepare_work(work)
    if os.geteuid() == 0:
        # The program's own user writes its home, its map and its logs here.
        os.chown(work, 65534, 65534)
        for root, dirs, files in os.walk(work):
            for n in dirs + files:
                os.lchown(os.path.join(root, n), 65534, 65534)
    replay = None
    if args.replay:
        with open(args.replay) as f:
            lines = [json.loads(l) for l in f if l.strip()]
        head, replay = lines[0], lines[1:]
        seed = head.get("seed", 0)
    else:
        seed = args.seed
    rng = random.Random(seed)
    x = X(args.x_helper)
    if not key_repeat_off():
        print("random use: the X server's key repeat could not be turned off", file=sys.stderr)
    screen = Screen(args.fb)
    program = Program(args, work, x)
    clipboard = Clipboard(args.clip_helper, work)
    actions = Actions(rng, program, screen, x)
    record_path = os.path.join(work, "actions.jsonl")
    record = open(record_path, "w")
    record.write(json.dumps({"seed": seed, "map": args.map, "program": args.program}) + "\n")
    record.flush()
    count = 0
    late = 0
    slow_answers = []
    checks = checks_skipped = 0
    began = now()
    fault = None

    def fault_text(e):
        return "after action %d of seed %d on %s: %s" % (count, seed, os.path.basename(args.map), e)

    def picture(name="fault.png"):
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "xwd_to_png.py"),
                        args.fb, os.path.join(work, name)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def hold():
        """With BRC_RANDOM_USE_HOLD=S, the program and its X server stay S
        seconds after the actions, for a look from outside at their state."""
        seconds = float(os.environ.get("BRC_RANDOM_USE_HOLD", "0"))
        if seconds and program.running():
            print("random use: holding for %g s on DISPLAY=%s, program %d"
                  % (seconds, os.environ.get("DISPLAY"), program.proc.pid), file=sys.stderr, flush=True)
            time.sleep(seconds)

    try:
        program.start()
        while True:
            if replay is not None:
                if count >= len(replay):
                    break
                action = dict(replay[count])
            else:
                if args.actions and count >= args.actions:
                    break
                if args.seconds and now() - began >= args.seconds:
                    break
                if count and count % args.save_every == 0:
                    action = {"kind": "checked_save" if args.checker else "save",
                              "export": os.path.join(work, "exports", "export-%d.txt" % count)}
                else:
                    action = actions.choose()
            count += 1
            action["i"] = count
            action["t"] = round(now() - began, 2)
            record.write(json.dumps(action, ensure_ascii=False) + "\n")
            record.flush()
            if action["kind"] == "checked_save":
                note = checked_save(action, program, x, args, work, picture)
                if note:
                    # A save whose result could not be read back may have lost work.
                    checks_skipped += 1
                    raise Fault("a save could not be checked: %s" % note)
                checks += 1
            else:
                actions.send(action, clipboard)
            asked, queued = now(), program.queued_seconds()
            rc = x.sync(program.wid, args.answer_seconds)
            if rc == 1 and program.running():
                # Late: what the window's thread does meanwhile (gdb holds the
                # program while it reads the stack: that time is not the
                # program's), and was it the program, or a machine too busy to
                # give it a core?
                held_from = now()
                late_stack = program.stack_of_the_window_thread()
                held = now() - held_from
                rc = x.sync(program.wid, args.late_seconds)
                waited = now() - asked
                own = waited - (program.queued_seconds() - queued) - held
                if rc == 1 and program.running():
                    picture()
                    stack = program.stack_of_the_window_thread()
                    raise Fault("the window did not answer within %g s\n%s" % (args.late_seconds, stack))
                # A long line typed is judged by the key: each one answered
                # within a tenth of the bound is not late.
                allowed = args.answer_seconds
                if action["kind"] == "long_type":
                    allowed = max(allowed, len(action["text"]) * args.answer_seconds / 10)
                if rc == 0 and own > allowed:
                    slow = "the window answered after %.1f s, %.1f s of it its own" % (waited, own)
                    with open(os.path.join(work, "slow-%d.txt" % count), "w") as f:
                        f.write("%s\nthe window's thread %.1f s after the action:\n%s\n"
                                % (slow, args.answer_seconds, late_stack))
                    if not args.go_on_after_slow:
                        picture()
                        raise Fault(slow)
                    # Noted (with a picture and the stack), and the run goes on:
                    # the faults that come after it are found in the same run.
                    picture("slow-%d.png" % count)
                    slow_answers.append("after action %d: %s" % (count, slow))
                    print("random use: FAULT after action %d: %s (the run goes on)" % (count, slow),
                          file=sys.stderr, flush=True)
                if rc == 0:
                    late += 1
                    print("random use: action %d answered after %.1f s, %.1f s of it its own (a busy machine)"
                          % (count, waited, own), file=sys.stderr)
            if not program.running():
                program.check_alive()
                # Ended by the actions (File > Exit and a save question's answer): start it again.
                program.start()
                actions.frame_age = 0
            program.check_alive()
        hold()
    except Fault as e:
        fault = fault_text(e)
        picture()
        hold()
    finally:
        clipboard.stop()
        try:
            if fault is None:
                program.check_alive()
        except Fault as e:
            fault = fault_text(e)
        program.stop()
        x.close()
        record.close()
    summary = ("seed %d, %s: %d actions in %.0f s, %d starts, %d late answers on a busy machine, "
               "%d saves read back and compared, %d saves without the check") % (
        seed, os.path.basename(args.map), count, now() - began, program.starts, late, checks, checks_skipped)
    if slow_answers:
        fault = "\n".join(slow_answers + ([fault] if fault else []))
    if fault:
        with open(os.path.join(work, "fault.txt"), "w") as f:
            f.write(fault + "\n")
        print("random use: FAULT %s\n%s\nrecord: %s" % (summary, fault, record_path), file=sys.stderr)
        return 1
    print("random use: passed, %s" % summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
