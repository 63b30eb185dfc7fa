#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The shared harness of the end-to-end tests of the real vornic binary.

Each test copies the binary into a fresh folder (so the settings file beside
it is its own), starts a private Xvfb with openbox, runs the program there and
drives it from outside as a user would: xdotool for clicks and keys, xprop and
xwininfo for the window's texts, state and place, ImageMagick's import for
pixels; AT-SPI, through Debian's pyatspi in a child run by the system
python, for what a screen reader is told. The session-bus cases start a
private dbus-daemon with a stand-in notification service
(notification_service.py, Debian's python3-dbus and python3-gi) and watch the
bus with dbus-monitor. The spoken case runs Debian's Orca with
speech-dispatcher writing what it would say to a file. Otherwise only the
standard library is used.

The cases live one file per area beside this one (test_*.py); vornic_e2e.py
lists and runs them. EXE, ARTIFACTS and BLOCKING_CANBERRA are set by the
runner before any case starts.
"""

import functools
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

EXE = None
ARTIFACTS = None
# A folder with a libcanberra.so.0 whose play never returns (tests/app).
BLOCKING_CANBERRA = None

SCREEN_W, SCREEN_H = 1024, 768
CLIENT_W, CLIENT_H = 230, 144

# Origin of the pages inside the client area, measured once from a
# screenshot: Label1 (page 7,7, 209 x 72) covers window x 9..217, y 30..101.
PAGE_X, PAGE_Y = 2, 23
LABEL1 = (7, 7, 209, 72)
# Where the Timer page's row of buttons begins, for pixel comparisons only:
# cases find the buttons themselves by their accessible names.
BUTTON_ROW_Y = 91

DEFAULT_INI = (b"[SETTINGS]\r\nWINDOW TOP=280\r\nWINDOW LEFT=367\r\nSTART RUNNING=YES\r\n"
               b"START MINIMIZED=NO\r\nCOUNT DOWN=YES\r\nCLOCK MODE=NO\r\nSTART TIME=30\r\n"
               b"USE WAV FILE=NO\r\nWAV FILE=\r\n")


def ini_at(left, top):
    """The default settings with the window's saved place at left, top."""
    return (DEFAULT_INI.replace(b"WINDOW TOP=280", b"WINDOW TOP=%d" % top)
            .replace(b"WINDOW LEFT=367", b"WINDOW LEFT=%d" % left))

LONG_TIME = re.compile(r"^([01]\d|2[0-3]):[0-5]\d:[0-5]\d$")
COUNT = re.compile(r"^(\d{2,}):([0-5]\d)$")

TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "dbus-daemon",
         "dbus-monitor", "dbus-send")
NOTIFICATION_SERVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "notification_service.py")
ATSPI_LISTENER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_listener.py")
ATSPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# Debian's pyatspi is installed for the system python only, whichever python
# runs these tests.
SYSTEM_PYTHON = "/usr/bin/python3"

# Prints one process's accessibility tree as JSON: role, name, description
# and children of every object.
ATSPI_TREE = r"""
import json, sys
import pyatspi

def walk(acc, depth):
    node = {"role": acc.getRoleName(), "name": acc.name or "",
            "description": acc.description or "", "children": []}
    if depth < 40:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                node["children"].append(walk(child, depth + 1))
    return node

pid = int(sys.argv[1])
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == pid:
        print(json.dumps(walk(app, 0)))
        break
"""

# Prints every object of one process's accessibility tree as a JSON list, in
# tree order: role, name, states and, for what takes a place on the screen,
# its extents there (x, y, width, height).
ATSPI_OBJECTS = r"""
import json, sys
import pyatspi

def walk(acc, depth, out):
    node = {"role": acc.getRoleName(), "name": acc.name or "",
            "states": sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())}
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        pass
    out.append(node)
    if depth < 40:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, out)

pid = int(sys.argv[1])
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == pid:
        out = []
        walk(app, 0, out)
        print(json.dumps(out))
        break
"""
# The pages' names, as their tabs and the pages themselves are named.
PAGES = ("Timer", "Set", "Alarm", "About")

SOURCES = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@functools.lru_cache(maxsize=None)
def quiet_time(source, name):
    """One of the program's own quiet times, in seconds, as its source sets it."""
    with open(os.path.join(SOURCES, source)) as f:
        m = re.search(r"\b" + name + r"\s*=\s*(\d+)\s*;", f.read())
    if not m:
        raise AssertionError(f"no {name} in {source}")
    return int(m.group(1)) / 1000


# Some steps must meet the window in the quiet state the program's own timers
# come back to, and nothing outside the program shows when they have: the
# window's event masks (xwininfo -events) read the same throughout, as the
# window manager asks for the events the program stops taking. So those steps
# wait the program's times out, read from its sources, with a margin for a
# busy machine.
MARGIN = 0.5


def settled():
    """After a show, a minimise, a restore or a move, the program takes
    property changes of its window for this long."""
    return quiet_time("platform/X11WindowEvents.h", "SettleMs") + MARGIN


def placed():
    """The moves in this first while after the window appears (or comes
    back) are the window manager's placing, not the user's."""
    return quiet_time("widgets/TForm.cpp", "ProgramMoveSettleMs") + MARGIN


def at_rest():
    """Longer than a user's move takes to come to rest, to be snapped and for
    that move to settle."""
    return max(quiet_time("platform/X11WindowEvents.h", "SettleMs"),
               quiet_time("widgets/TForm.cpp", "UserMoveRestMs") +
               quiet_time("widgets/TForm.cpp", "ProgramMoveSettleMs")) + MARGIN


def run(args, timeout=10.0, env=None, check=False):
    """Runs a helper tool; a tool that hangs counts as a failed call."""
    try:
        return subprocess.run(args, capture_output=True, timeout=timeout, env=env, check=check)
    except subprocess.TimeoutExpired as e:
        return subprocess.CompletedProcess(args, -1, e.stdout or b"", e.stderr or b"timeout")


def stop_process(proc, grace=5.0):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=grace)


def note(text):
    """Observations worth seeing next to a failure."""
    sys.stderr.write(text + "\n")


def count_seconds(text):
    m = COUNT.match(text or "")
    return int(m.group(1)) * 60 + int(m.group(2)) if m else None


def seconds_of_day(text):
    h, m, s = (int(p) for p in text.split(":"))
    return h * 3600 + m * 60 + s


def clock_distance(text):
    """Seconds between a long time text and the UTC clock, around midnight too."""
    now = time.gmtime()
    d = (seconds_of_day(text) - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec)) % 86400
    return min(d, 86400 - d)


def parse_xprop(text):
    """xprop -notype output as {property: value}; continuation lines are joined."""
    props = {}
    name = None
    for line in text.splitlines():
        if line[:1] in (" ", "\t") and name:
            props[name] += "\n" + line.strip()
            continue
        m = re.match(r"^([A-Za-z0-9_]+)(?:\s*=\s*(.*)|:\s*(.*))$", line)
        if not m:
            continue
        name = m.group(1)
        value = m.group(2) if m.group(2) is not None else m.group(3)
        props[name] = None if value == "not found." else value
    return props


def xprop_string(value):
    if value is None:
        return None
    m = re.match(r'^"(.*)"$', value, re.S)
    if not m:
        return None
    return re.sub(r"\\(.)", r"\1", m.group(1))


class Image:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    @staticmethod
    def from_ppm(raw):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", raw)
        if not m:
            return None
        w, h = int(m.group(1)), int(m.group(2))
        data = raw[m.end():]
        return Image(w, h, data) if len(data) >= w * h * 3 else None


def is_black(p):
    return max(p) <= 40


def is_white(p):
    # The display is pure white; the pages' own background is a shade darker.
    return min(p) >= 254


def label1_rect():
    x, y, w, h = LABEL1
    return PAGE_X + x, PAGE_Y + y, w, h


def display_colours(img):
    """'inverted' (white on black), 'normal' (black on white) or 'other' (the
    display label is not what is shown there, e.g. another page is in front)."""
    if img is None or img.width < CLIENT_W or img.height < CLIENT_H:
        return "other"
    x0, y0, w, h = label1_rect()
    corners = [img.pixel(x, y) for x in (x0 + 2, x0 + w - 3) for y in (y0 + 2, y0 + h - 3)]
    inside = [img.pixel(x, y) for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)]
    if all(is_black(p) for p in corners) and sum(is_white(p) for p in inside) >= 20:
        return "inverted"
    if all(is_white(p) for p in corners) and sum(is_black(p) for p in inside) >= 20:
        return "normal"
    return "other"


def ink_groups(img):
    """Column runs of dark ink across the display label, as (first, last) x."""
    x0, y0, w, h = label1_rect()
    groups, start = [], None
    for x in range(x0, x0 + w + 1):
        ink = x < x0 + w and any(is_black(img.pixel(x, y)) for y in range(y0, y0 + h))
        if ink and start is None:
            start = x
        elif not ink and start is not None:
            groups.append((start, x - 1))
            start = None
    return groups


# The X11 window managers a case can run under, as started on the display;
# each announces itself with _NET_SUPPORTING_WM_CHECK once it has the screen.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "kwin_x11": ["kwin_x11", "--replace"],
    # xfwm4 reads its settings through xfconfd, which needs a session bus.
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--replace", "--compositor=off",
              "--sm-client-disable"],
    "metacity": ["metacity", "--replace", "--sm-disable"],
    "icewm": ["icewm", "--replace"],
}


class XSession:
    """A private Xvfb with a window manager (openbox unless told), for one
    test."""

    def __init__(self, workdir, wm="openbox", screen=(SCREEN_W, SCREEN_H), monitors=()):
        self.workdir = workdir
        self.wm = wm
        self.screen = screen
        # (x, y, w, h) of each monitor the screen is split into, if any.
        self.monitors = monitors
        self.xvfb = None
        self.openbox = None  # the window manager's process, whichever it is
        self.display = None

    def start(self):
        read_end, write_end = os.pipe()
        try:
            with open(os.path.join(self.workdir, "xvfb.log"), "wb") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                    start_new_session=True)
            os.close(write_end)
            write_end = None
            # Xvfb writes the display number it took once it accepts clients.
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise RuntimeError("Xvfb did not report a display within 20 s")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise RuntimeError("Xvfb ended before reporting a display")
                number += chunk
            self.display = ":" + number.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if self.monitors:
            self.set_monitors()

        command = WINDOW_MANAGERS[self.wm]
        if shutil.which(command[0]) is None:
            raise unittest.SkipTest(f"{command[0]} is not installed: run tools/install-deps.sh")
        with open(os.path.join(self.workdir, f"{self.wm}.log"), "wb") as log:
            self.openbox = subprocess.Popen(command, env=self.wm_env(),
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            start_new_session=True)
        deadline = time.monotonic() + 20
        while b"window id" not in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                      env=self.env()).stdout:
            if self.openbox.poll() is not None:
                raise RuntimeError(f"{self.wm} ended at start")
            if time.monotonic() > deadline:
                raise RuntimeError(f"{self.wm} did not take the screen within 20 s")
            time.sleep(0.05)

    def set_monitors(self):
        """Splits the screen into RandR monitors, before the window manager
        starts; the first takes over the screen's output, so the whole
        screen is no monitor of its own."""
        if shutil.which("xrandr") is None:
            raise unittest.SkipTest("xrandr is not installed: run tools/install-deps.sh")
        listed = self.tool("xrandr", "--listmonitors").stdout.decode().splitlines()
        output = listed[1].split()[-1] if len(listed) > 1 else "none"
        for i, (x, y, w, h) in enumerate(self.monitors):
            res = self.tool("xrandr", "--setmonitor", f"vornic-{i}", f"{w}/{w // 4}x{h}/{h // 4}+{x}+{y}",
                            output if i == 0 else "none")
            if res.returncode != 0:
                raise RuntimeError(f"xrandr --setmonitor failed: {res.stderr.decode()}")

    def wm_env(self):
        """The window manager's environment: the display, and a home and
        runtime folder of the test's own, so no desktop's settings or session
        leak in."""
        env = self.env()
        if self.wm != "openbox":
            home = os.path.join(self.workdir, "wm-home")
            runtime = os.path.join(self.workdir, "wm-runtime")
            for folder in (home, runtime):
                os.makedirs(folder, mode=0o700, exist_ok=True)
            env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                       XDG_CONFIG_HOME=os.path.join(home, ".config"))
            for name in ("DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"):
                env.pop(name, None)
        return env

    def stop(self):
        # The window manager with what it started (a session bus, xfconfd).
        if self.openbox is not None and self.openbox.poll() is None:
            kill_group(self.openbox)
        stop_process(self.xvfb)

    def env(self):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        return env

    def tool(self, *args, timeout=10.0):
        return run(list(args), timeout=timeout, env=self.env())

    def clients(self):
        out = self.tool("xprop", "-root", "-notype", "_NET_CLIENT_LIST").stdout.decode()
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def props(self, win):
        res = self.tool("xprop", "-id", str(win), "-notype", "_NET_WM_PID", "WM_STATE",
                        "_NET_WM_NAME", "WM_NAME", "_NET_WM_ICON_NAME", "WM_ICON_NAME",
                        "_NET_FRAME_EXTENTS", "WM_NORMAL_HINTS", "WM_TRANSIENT_FOR")
        return parse_xprop(res.stdout.decode(errors="replace")) if res.returncode == 0 else None

    def windows_of(self, pid):
        found = []
        for win in self.clients():
            p = self.props(win)
            if p and p.get("_NET_WM_PID") == str(pid):
                found.append(win)
        return found

    def title(self, win):
        p = self.props(win) or {}
        return xprop_string(p.get("_NET_WM_NAME")) or xprop_string(p.get("WM_NAME"))

    def icon_name(self, win):
        p = self.props(win) or {}
        return xprop_string(p.get("_NET_WM_ICON_NAME")) or xprop_string(p.get("WM_ICON_NAME"))

    def wm_state(self, win):
        p = self.props(win) or {}
        m = re.search(r"window state:\s*(\w+)", p.get("WM_STATE") or "")
        return m.group(1) if m else None

    def requested_position(self, win):
        p = self.props(win) or {}
        m = re.search(r"(?:user|program) specified location:\s*(-?\d+),\s*(-?\d+)",
                      p.get("WM_NORMAL_HINTS") or "")
        return (int(m.group(1)), int(m.group(2))) if m else None

    def geometry(self, win):
        """Client area (x, y, w, h) on the screen and the frame's top-left."""
        out = self.tool("xwininfo", "-id", str(win)).stdout.decode()
        vals = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            m = re.search(re.escape(key) + r":\s*(-?\d+)", out)
            if not m:
                return None
            vals[key] = int(m.group(1))
        ext = list(self.frame_extents(win))
        left, _right, top, _bottom = ext if len(ext) == 4 else (0, 0, 0, 0)
        x, y = vals["Absolute upper-left X"], vals["Absolute upper-left Y"]
        return {"client": (x, y, vals["Width"], vals["Height"]), "frame": (x - left, y - top),
                "frame_size": (vals["Width"] + sum(ext[:2]) if ext else vals["Width"],
                               vals["Height"] + sum(ext[2:]) if ext else vals["Height"])}

    def frame_extents(self, win):
        """_NET_FRAME_EXTENTS as (left, right, top, bottom); () when unset."""
        p = self.props(win) or {}
        return tuple(int(v) for v in re.findall(r"\d+", p.get("_NET_FRAME_EXTENTS") or ""))

    def frame_of(self, win):
        """The window manager's frame around a client window."""
        out = self.tool("xwininfo", "-id", str(win), "-tree").stdout.decode()
        m = re.search(r"Parent window id:\s*(0x[0-9a-fA-F]+)", out)
        return int(m.group(1), 16) if m else None

    def set_work_area(self, x, y, w, h):
        """Sets _NET_WORKAREA for every desktop, as a window manager does for
        a panel's strut."""
        out = self.tool("xprop", "-root", "-notype", "_NET_NUMBER_OF_DESKTOPS").stdout.decode()
        m = re.search(r"=\s*(\d+)", out)
        value = ", ".join([f"{x}, {y}, {w}, {h}"] * (int(m.group(1)) if m else 1))
        self.tool("xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", value)
        return self.tool("xprop", "-root", "-notype", "_NET_WORKAREA").stdout.decode()

    def grab(self, win):
        res = self.tool("import", "-window", str(win), "-depth", "8", "ppm:-")
        return Image.from_ppm(res.stdout) if res.returncode == 0 else None

    def click(self, win, x, y):
        self.tool("xdotool", "mousemove", "--window", str(win), str(x), str(y), "click", "1")

    def keys(self, *keys):
        self.tool("xdotool", "key", *keys)


def keep_evidence(test):
    """On failure, saves a screenshot and the windows' properties next to the
    other artifacts and names them in the failure."""
    @functools.wraps(test)
    def wrapper(self):
        try:
            test(self)
        except BaseException:
            self.save_evidence()
            raise
    return wrapper


def cases_of(source, prefix="test_"):
    """Gives a class the cases of source as its own test methods, each
    prefix-named method as test_<rest>: the cases are listed from each
    class's own methods, so an inherited one would not be."""
    def give(cls):
        for name, case in vars(source).items():
            if name.startswith(prefix):
                setattr(cls, "test_" + name[len(prefix):], case)
        return cls
    return give


class ProgramCase(unittest.TestCase):
    """A fresh folder with its own copy of the program."""

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="vornic-e2e-")
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.exe = os.path.join(self.workdir, "vornic")
        shutil.copy2(EXE, self.exe)
        self.ini = os.path.join(self.workdir, "vornic.INI")
        self.proc = None

    def program_env(self, display):
        # No session bus unless a case brings its own.
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("LC_", "QT_")) and k not in (
                   "WAYLAND_DISPLAY", "DISPLAY", "LANG", "LANGUAGE", "SESSION_MANAGER", "TZ",
                   "DBUS_SESSION_BUS_ADDRESS")}
        env.update(LC_ALL="C.UTF-8", LANG="C.UTF-8", TZ="UTC")
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        if display:
            env["DISPLAY"] = display
        return env

    def log_text(self):
        try:
            with open(os.path.join(self.workdir, "vornic.log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""


class OnDisplay(ProgramCase):
    """The program on a private X display with a window manager; with
    ACCESSIBLE, also on a private session bus whose accessibility bus keeps
    its socket in the test's folder, so that the case finds the controls and
    the pages as a screen reader does, by their accessible names."""

    ACCESSIBLE = False
    # The window manager (a key of WINDOW_MANAGERS) and the screen's size.
    WINDOW_MANAGER = "openbox"
    SCREEN = (SCREEN_W, SCREEN_H)
    # The monitors the screen is split into, as (x, y, w, h); none by default.
    MONITORS = ()
    # The program's accessibility on from its start, as a reader running
    # before it would turn it on.
    ALWAYS_ON = True

    def setUp(self):
        super().setUp()
        self.x = self.make_session()
        self.addCleanup(self.x.stop)
        self.x.start()
        self.bus_address = None
        if self.ACCESSIBLE:
            if shutil.which("dbus-daemon") is None:
                self.fail("dbus-daemon is missing: run tools/install-deps.sh")
            self.runtime = os.path.join(self.workdir, "runtime")
            os.makedirs(self.runtime, mode=0o700, exist_ok=True)
            self.bus_address = self.start_bus()

    def make_session(self):
        """The display the case runs on (compositors.OnWayland gives a
        Wayland session's XWayland)."""
        return XSession(self.workdir, self.WINDOW_MANAGER, self.SCREEN, self.MONITORS)

    def start_bus(self):
        """The session bus of an ACCESSIBLE case: its address."""
        address, pid = start_session_bus(self.bus_env())
        self.addCleanup(stop_session_bus, pid)
        return address

    def bus_env(self):
        """What the bus, the program and the reader share: the display, the
        runtime folder and (once it runs) the session bus."""
        env = self.x.env()
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env["XDG_RUNTIME_DIR"] = self.runtime
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    # -- the program's controls and pages, by their accessible names ---------

    def atspi_objects(self):
        """Every object of the program's accessibility tree, in tree order, as
        {role, name, states, extents}; empty while the program is not on the
        accessibility bus yet."""
        if not self.ACCESSIBLE:
            raise AssertionError(f"{type(self).__name__} is not ACCESSIBLE")
        res = run([SYSTEM_PYTHON, "-c", ATSPI_OBJECTS, str(self.proc.pid)], timeout=20,
                  env=self.bus_env())
        if b"No module named 'pyatspi'" in res.stderr:
            self.fail(f"{SYSTEM_PYTHON} has no pyatspi: run tools/install-deps.sh")
        if res.returncode != 0 or not res.stdout.strip():
            return []
        try:
            return json.loads(res.stdout)
        except ValueError:
            return []

    def control(self, name, role):
        """The showing object of that name and role (a hidden page's controls
        are in the tree too), or None."""
        for obj in self.atspi_objects():
            if obj["name"] == name and obj["role"] == role and "showing" in obj["states"]:
                return obj
        return None

    def wait_control(self, name, role, what=None, ready=lambda obj: True, timeout=15.0):
        """Waits until the control shows and `ready(control)` holds; returns it."""
        last = [None]

        def probe():
            last[0] = self.control(name, role)
            return last[0] if last[0] is not None and ready(last[0]) else None

        return self.wait_for(what or f"the {role} {name!r}", probe, timeout=timeout,
                             interval=0.05, state=lambda: last[0] or [
                                 o for o in self.atspi_objects() if o["name"] == name])

    def press(self, name, role="push button"):
        """Clicks the middle of a showing control, as a user does."""
        x, y, w, h = self.wait_control(name, role)["extents"]
        self.x.tool("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def page(self):
        """The name of the page that shows."""
        for obj in self.atspi_objects():
            if obj["name"] in PAGES and obj["role"] == "filler" and "showing" in obj["states"]:
                return obj["name"]
        return None

    def wait_page(self, name):
        return self.wait_for(f"the {name} page", lambda: self.page() == name, interval=0.05,
                             state=self.page)

    def focused(self):
        """(role, name) of the showing object that has the keyboard focus."""
        for obj in self.atspi_objects():
            if "focused" in obj["states"] and "showing" in obj["states"]:
                return obj["role"], obj["name"]
        return None

    def wait_focus(self, name, role, what):
        return self.wait_for(what, lambda: self.focused() == (role, name), interval=0.05,
                             state=self.focused)

    # -- running the program ------------------------------------------------

    def start_env(self, env=None):
        """The program's environment: the display's, an ACCESSIBLE case's
        session bus, then what the case adds."""
        if self.ACCESSIBLE:
            env = {"DBUS_SESSION_BUS_ADDRESS": self.bus_address,
                   **({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"} if self.ALWAYS_ON else {}),
                   **(env or {})}
        return {**self.program_env(self.x.display), **(env or {})}

    def start_program(self, ini=None, env=None):
        if ini is not None:
            with open(self.ini, "wb") as f:
                f.write(ini)
        log = open(os.path.join(self.workdir, "vornic.log"), "wb")
        self.addCleanup(log.close)
        self.proc = subprocess.Popen([self.exe], cwd=self.workdir, env=self.start_env(env),
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                     start_new_session=True)
        self.addCleanup(stop_process, self.proc)
        wins = self.wait_for("the program's window", lambda: self.x.windows_of(self.proc.pid),
                             interval=0.02)
        return wins[0]

    def wait_exit(self, timeout=15.0):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"the program did not end within {timeout:.0f} s")

    def wait_for(self, what, probe, timeout=15.0, interval=0.1, state=None):
        """Polls probe until it gives a true value, which is returned."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if self.proc is not None and self.proc.poll() is not None:
                self.fail(f"the program ended (exit code {self.proc.returncode}) while waiting "
                          f"for {what}; its output:\n{self.log_text()}")
            if time.monotonic() >= deadline:
                seen = state() if state else value
                self.fail(f"no {what} within {timeout:.0f} s; last seen: {seen!r}")
            time.sleep(interval)

    def close_via_button(self, win):
        """Clicks Close, found by its accessible name. A case without an
        accessibility bus (none without a session bus) reaches it as a
        keyboard user does: from Start, which has the focus when the window
        opens, Tab to Stop, Tab to Close, Space."""
        if self.ACCESSIBLE:
            self.press("Close")
            return
        self.x.tool("xdotool", "windowfocus", "--sync", str(win))
        self.x.keys("Tab", "Tab", "space")

    def read_ini(self):
        with open(self.ini, "rb") as f:
            return f.read()

    # -- checks shared by several cases ---------------------------------------

    def assert_long_time_text(self, text, what):
        self.assertRegex(text or "", LONG_TIME, f"{what} is not a long time text")
        # The clock runs in UTC here; a late tick may lag, a wrong field does not.
        self.assertLessEqual(clock_distance(text), 60, f"{what} {text!r} is not the time of day")

    def start_accessibility_bus(self, env, timeout=15.0):
        """Starts at-spi's bus launcher on the session bus of env and waits
        until it answers; it ends with the case."""
        if not os.access(ATSPI_BUS_LAUNCHER, os.X_OK):
            self.fail("at-spi2-core is missing: run tools/install-deps.sh")
        with open(os.path.join(self.workdir, "atspi.log"), "wb") as log:
            launcher = subprocess.Popen([ATSPI_BUS_LAUNCHER, "--launch-immediately"], env=env,
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                        start_new_session=True)
        # The launcher's own bus and registry are in its process group.
        self.addCleanup(kill_group, launcher)
        self.wait_for("the accessibility bus", lambda: run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=env).returncode == 0, timeout=timeout)

    def start_and_move_by_hand(self, x, y):
        """Starts the program at the default position and moves its frame to
        x, y as the user would, both moves settled; returns the window."""
        win = self.start_program()
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.assertEqual(self.settled_geometry(win)["frame"], (367, 280))
        time.sleep(settled())
        frame = self.x.frame_of(win)
        self.assertIsNotNone(frame, "no window manager frame")
        self.x.tool("xdotool", "windowmove", str(frame), str(x), str(y))
        self.assertEqual(self.settled_geometry(win)["frame"], (x, y))
        time.sleep(settled())
        return win

    def settled_geometry(self, win):
        """The window's geometry once the window manager has stopped moving it
        (openbox animates a restore)."""
        last = [None]

        def same_twice():
            geo = self.x.geometry(win)
            settled = geo if geo is not None and geo == last[0] else None
            last[0] = geo
            return settled

        return self.wait_for("a settled window geometry", same_twice, interval=0.3,
                             state=lambda: last[0])

    def wait_title(self, win, pattern, what, state=None):
        """The window's title once it matches pattern; state is what a
        timeout reports, the title itself unless given."""
        return self.wait_for(what, lambda: (lambda t: t if t and pattern.match(t) else None)(
            self.x.title(win)), state=state or (lambda: self.x.title(win)))

    def wait_icon_change(self, win, old, what, timeout=10.0):
        return self.wait_for(what, lambda: (lambda n: n if n and n != old else None)(
            self.x.icon_name(win)), timeout=timeout, state=lambda: self.x.icon_name(win))

    def save_evidence(self):
        if not ARTIFACTS or self.x.display is None:
            return
        try:
            os.makedirs(ARTIFACTS, exist_ok=True)
            base = os.path.join(ARTIFACTS, self.id().split(".")[-1])
            self.x.tool("import", "-window", "root", base + ".png")
            with open(base + ".txt", "w") as f:
                for win in self.x.clients():
                    res = self.x.tool("xprop", "-id", str(win))
                    f.write(f"== window {win:#x}\n{res.stdout.decode(errors='replace')}\n")
                    f.write(self.x.tool("xwininfo", "-id", str(win)).stdout.decode())
                f.write("== program output\n" + self.log_text())
            if os.path.exists(self.ini) and os.path.isfile(self.ini):
                shutil.copy(self.ini, base + ".INI")
            sys.stderr.write(f"evidence: {base}.png, {base}.txt\n")
        except Exception as e:  # evidence is a help, never the failure itself
            sys.stderr.write(f"could not save evidence: {e}\n")


def start_session_bus(env=None):
    """A private dbus-daemon session bus: its address and process id."""
    res = run(["dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1",
               "--print-pid=1"], timeout=20, env=env)
    out = res.stdout.decode().split()
    if res.returncode != 0 or len(out) < 2:
        raise RuntimeError(f"dbus-daemon did not start: {res.stderr.decode(errors='replace')}")
    return out[0], int(out[1])


def stop_session_bus(pid):
    """Ends a private session bus; what it started on demand (an
    accessibility bus and its registry) ends with it."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def read_jsonl(path):
    """The records a helper process wrote so far, one JSON object a line."""
    try:
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]
    except (OSError, ValueError):
        return []


def kill_group(proc):
    """Ends a process started in a session of its own, with all it started."""
    try:
        os.killpg(proc.pid, 15)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, 9)
        proc.wait(timeout=5)


class PrivateBus:
    """A private session bus with a stand-in notification service on it, and
    dbus-monitor recording the launcher-entry signals."""

    def __init__(self, workdir, service_args=(), runtime=None):
        self.workdir = workdir
        # What the bus starts on demand (the accessibility bus) keeps its
        # socket here, apart from the cases running beside.
        self.runtime = runtime
        self.service_args = list(service_args)
        self.address = None
        self.daemon_pid = None
        self.service = None
        self.monitor = None
        self.service_log = os.path.join(workdir, "notifications.jsonl")
        self.monitor_log = os.path.join(workdir, "launcher-entry.txt")

    def start(self):
        self.address, self.daemon_pid = start_session_bus(self.env())
        env = self.env()
        with open(os.path.join(self.workdir, "service.err"), "wb") as err:
            self.service = subprocess.Popen(
                ["/usr/bin/python3", NOTIFICATION_SERVICE, self.service_log] + self.service_args,
                env=env,
                stdin=subprocess.DEVNULL, stdout=err, stderr=err, start_new_session=True)
        with open(self.monitor_log, "wb") as out:
            self.monitor = subprocess.Popen(
                ["dbus-monitor", "--address", self.address,
                 "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
                env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                start_new_session=True)
        deadline = time.monotonic() + 20
        while not any(e.get("ready") for e in self.entries()):
            if self.service.poll() is not None:
                raise RuntimeError("the notification service ended at start")
            if time.monotonic() > deadline:
                raise RuntimeError("the notification service did not start within 20 s")
            time.sleep(0.05)
        # dbus-monitor is listening once its own connection shows up.
        deadline = time.monotonic() + 20
        while b"NameAcquired" not in self.monitor_text().encode():
            if time.monotonic() > deadline:
                raise RuntimeError("dbus-monitor did not start within 20 s")
            time.sleep(0.05)

    def stop(self):
        stop_process(self.monitor)
        stop_process(self.service)
        if self.daemon_pid:
            stop_session_bus(self.daemon_pid)

    def env(self):
        env = dict(os.environ)
        if self.runtime:
            env["XDG_RUNTIME_DIR"] = self.runtime
        if self.address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return env

    def entries(self):
        return read_jsonl(self.service_log)

    def calls(self, name):
        return [e for e in self.entries() if e.get("call") == name]

    def click(self, nid):
        """The user clicks the notification in the service."""
        return run(["dbus-send", "--session", "--print-reply",
                    "--dest=org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                    "org.vornicproject.NotificationTest.Click", f"uint32:{nid}"],
                   env=self.env())

    def monitor_text(self):
        with open(self.monitor_log, "rb") as f:
            return f.read().decode(errors="replace")

    def launcher_updates(self):
        """Each Update signal as (path, app uri, {property: value})."""
        text = self.monitor_text()
        updates = []
        for block in re.split(r"\n(?=signal )", text):
            m = re.match(r"signal .*?path=(\S+); interface=com\.canonical\.Unity\.LauncherEntry; "
                         r"member=Update", block)
            if not m:
                continue
            uri = re.search(r'string "(application://[^"]*)"', block)
            props = {}
            for key, kind, value in re.findall(
                    r'string "([a-z-]+)"\s+variant\s+(double|boolean)\s+(\S+)', block):
                props[key] = float(value) if kind == "double" else value == "true"
            updates.append((m.group(1), uri.group(1) if uri else None, props))
        return updates


def unused_display():
    """A display number no server answers on."""
    n = 93
    while (os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock")):
        n += 1
    return f":{n}"
