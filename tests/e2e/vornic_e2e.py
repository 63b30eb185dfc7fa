#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end tests of the real vornic binary.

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

    vornic_e2e.py --exe build/app/vornic [--artifacts DIR] [TestClass.test_name ...]
"""

import argparse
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
CLOSE_BUT = (156, 91, 61, 20)

DEFAULT_INI = (b"[SETTINGS]\r\nWINDOW TOP=280\r\nWINDOW LEFT=367\r\nSTART RUNNING=YES\r\n"
               b"START MINIMIZED=NO\r\nCOUNT DOWN=YES\r\nCLOCK MODE=NO\r\nSTART TIME=30\r\n"
               b"USE WAV FILE=NO\r\nWAV FILE=\r\n")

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


class XSession:
    """A private Xvfb with openbox, for one test."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.xvfb = None
        self.openbox = None
        self.display = None

    def start(self):
        read_end, write_end = os.pipe()
        try:
            with open(os.path.join(self.workdir, "xvfb.log"), "wb") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp", "-noreset"],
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

        with open(os.path.join(self.workdir, "openbox.log"), "wb") as log:
            self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            start_new_session=True)
        deadline = time.monotonic() + 20
        while b"window id" not in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                      env=self.env()).stdout:
            if self.openbox.poll() is not None:
                raise RuntimeError("openbox ended at start")
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not take the screen within 20 s")
            time.sleep(0.05)

    def stop(self):
        stop_process(self.openbox)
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
        p = self.props(win) or {}
        ext = [int(v) for v in re.findall(r"\d+", p.get("_NET_FRAME_EXTENTS") or "")]
        left, _right, top, _bottom = ext if len(ext) == 4 else (0, 0, 0, 0)
        x, y = vals["Absolute upper-left X"], vals["Absolute upper-left Y"]
        return {"client": (x, y, vals["Width"], vals["Height"]), "frame": (x - left, y - top),
                "frame_size": (vals["Width"] + sum(ext[:2]) if ext else vals["Width"],
                               vals["Height"] + sum(ext[2:]) if ext else vals["Height"])}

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
    # The program's accessibility on from its start, as a reader running
    # before it would turn it on.
    ALWAYS_ON = True

    def setUp(self):
        super().setUp()
        self.x = XSession(self.workdir)
        self.addCleanup(self.x.stop)
        self.x.start()
        self.bus_address = None
        if self.ACCESSIBLE:
            if shutil.which("dbus-daemon") is None:
                self.fail("dbus-daemon is missing: run tools/install-deps.sh")
            self.runtime = os.path.join(self.workdir, "runtime")
            os.makedirs(self.runtime, mode=0o700, exist_ok=True)
            self.bus_address = self.start_bus()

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

    def start_program(self, ini=None, env=None):
        if ini is not None:
            with open(self.ini, "wb") as f:
                f.write(ini)
        log = open(os.path.join(self.workdir, "vornic.log"), "wb")
        self.addCleanup(log.close)
        if self.ACCESSIBLE:
            env = {"DBUS_SESSION_BUS_ADDRESS": self.bus_address,
                   **({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"} if self.ALWAYS_ON else {}),
                   **(env or {})}
        self.proc = subprocess.Popen([self.exe], cwd=self.workdir,
                                     env={**self.program_env(self.x.display), **(env or {})},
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
        if self.ACCESSIBLE:
            self.press("Close")
            return
        x, y, w, h = CLOSE_BUT
        self.x.click(win, PAGE_X + x + w // 2, PAGE_Y + y + h // 2)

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


class StartAndClose(OnDisplay):
    """Starting without a settings file, counting, and the settings written at close."""

    ACCESSIBLE = True

    @keep_evidence
    def test_first_run_counts_and_writes_defaults(self):
        win = self.start_program()

        # The taskbar text counts down from the full start time, a step a tick.
        seen = []

        def two_consecutive():
            value = count_seconds(self.x.icon_name(win))
            if value is not None and (not seen or seen[-1] != value):
                seen.append(value)
            return any(b == a - 1 for a, b in zip(seen, seen[1:]))

        self.wait_for("two consecutive counts in the icon name", two_consecutive,
                      interval=0.05, state=lambda: seen)
        note(f"counts seen: {seen}")
        self.assertEqual(seen, sorted(seen, reverse=True), "the count went up")
        self.assertLessEqual(seen[0], 30 * 60)
        self.assertGreaterEqual(seen[0], 30 * 60 - 5, f"the count did not start at 30:00: {seen}")

        self.assertEqual(self.x.wm_state(win), "Normal")
        geo = self.settled_geometry(win)
        self.assertEqual(geo["client"][2:], (CLIENT_W, CLIENT_H))
        self.assertEqual(geo["frame"], (367, 280), f"frame at {geo}")

        # The caption is the time of day and moves on by itself.
        first = self.x.title(win)
        self.assert_long_time_text(first, "the title")
        later = self.wait_for("a new title", lambda: (lambda t: t if t != first else None)(
            self.x.title(win)), timeout=10)
        self.assert_long_time_text(later, "the title")

        self.assertEqual(display_colours(self.x.grab(win)), "normal")
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.read_ini(), DEFAULT_INI)

    @keep_evidence
    def test_unwritable_settings_file_keeps_window(self):
        os.mkdir(self.ini)
        win = self.start_program()
        before = self.wait_for("a count in the icon name",
                               lambda: count_seconds(self.x.icon_name(win)))
        self.close_via_button(win)

        boxes = self.wait_for("an error box", lambda: [
            w for w in self.x.windows_of(self.proc.pid) if w != win])
        self.assertEqual(len(boxes), 1, "more than one new window")
        box = boxes[0]
        box_title = self.x.title(box)
        now = self.wait_for("a count in the icon name",
                            lambda: count_seconds(self.x.icon_name(win)))
        note(f"counts {before} then {now}; error box title {box_title!r}")
        # Captioned with the application title: the count when it was shown.
        self.assertIsNotNone(count_seconds(box_title),
                             f"the error box's title {box_title!r} is not the count")
        self.assertTrue(now <= count_seconds(box_title) <= before,
                        f"box title {box_title!r}, counts {before} then {now}")

        # The main window stays and goes on counting behind the box.
        self.assertIn(win, self.x.clients())
        self.assertEqual(self.x.wm_state(win), "Normal")
        shown = self.x.icon_name(win)
        self.wait_icon_change(win, shown, "a new count while the error box is shown")

        self.x.tool("xdotool", "windowactivate", "--sync", str(box))
        self.x.keys("Return")
        self.wait_for("the error box to go", lambda: box not in self.x.clients(),
                      interval=0.1)
        self.assertIsNone(self.proc.poll(), "the program ended")
        self.assertIn(win, self.x.clients())
        self.wait_icon_change(win, self.x.icon_name(win), "a new count after the error box")

        os.rmdir(self.ini)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.read_ini(), DEFAULT_INI)


class StartOptions(OnDisplay):
    """A hand-written settings file chooses how the program starts."""

    ACCESSIBLE = True

    @keep_evidence
    def test_clock_mode_minimised_off_screen(self):
        ini = (b"[SETTINGS]\r\nCLOCK MODE=YES\r\nSTART MINIMIZED=YES\r\n"
               b"START TIME=0x2D\r\nWINDOW TOP=2000\r\n")
        win = self.start_program(ini)
        self.assertEqual(self.wait_for("a window state", lambda: self.x.wm_state(win)), "Iconic")

        # Minimised, the taskbar text carries the time of day and keeps it current.
        icon = self.x.icon_name(win)
        self.assert_long_time_text(icon, "the icon name")
        newer = self.wait_icon_change(win, icon, "a new time in the icon name")
        self.assert_long_time_text(newer, "the icon name")
        self.assertEqual(self.x.wm_state(win), "Iconic")

        self.x.tool("xdotool", "windowactivate", str(win))
        self.wait_for("the restored window", lambda: self.x.wm_state(win) == "Normal",
                      state=lambda: self.x.wm_state(win))
        self.assert_long_time_text(self.x.title(win), "the title")
        self.assert_long_time_text(self.x.icon_name(win), "the icon name")

        # The program asks for its saved place; openbox keeps a tenth of any
        # window on the screen, so the frame may be pulled up to the bottom
        # edge, but nothing brings it back onto the screen.
        self.assertEqual(self.x.requested_position(win), (367, 2000))
        geo = self.settled_geometry(win)
        note(f"restored window: {geo}")
        self.assertEqual(geo["frame"][0], 367, f"geometry {geo}")
        self.assertGreater(geo["frame"][1], SCREEN_H - geo["frame_size"][1],
                           f"the window was moved onto the screen: {geo}")

        # Drag it into view to look at it: the Timer page with the clock text,
        # "h:nn A" or "h:nn P", whose last letter stands apart after a blank.
        self.x.tool("xdotool", "windowmove", str(win), "100", "100")
        self.wait_for("the window at 100,100",
                      lambda: (self.x.geometry(win) or {}).get("frame") == (100, 100),
                      state=lambda: self.x.geometry(win))
        img = self.wait_for("the display in view",
                            lambda: (lambda i: i if display_colours(i) == "normal" else None)(
                                self.x.grab(win)))
        groups = ink_groups(img)
        note(f"display ink columns: {groups}")
        gaps = [b[0] - a[1] - 1 for a, b in zip(groups, groups[1:])]
        self.assertGreaterEqual(len(groups), 5, f"ink groups {groups}")
        self.assertEqual(max(gaps), gaps[-1], f"no blank before the last letter: {groups}")
        self.assertGreaterEqual(gaps[-1], 10, f"no blank before the last letter: {groups}")

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        # Keys are replaced where they stand and added at the end; Clock Mode
        # writes no COUNT DOWN line.
        self.assertEqual(self.read_ini(),
                         b"[SETTINGS]\r\nCLOCK MODE=YES\r\nSTART MINIMIZED=YES\r\n"
                         b"START TIME=45\r\nWINDOW TOP=100\r\nWINDOW LEFT=100\r\n"
                         b"START RUNNING=YES\r\nUSE WAV FILE=NO\r\nWAV FILE=\r\n")

    @keep_evidence
    def test_alarm_at_start_restores_and_flashes(self):
        win = self.start_program(b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                                 b"START MINIMIZED=YES\r\n")
        first_state = self.wait_for("a window state", lambda: self.x.wm_state(win),
                                    interval=0.02)
        self.assertEqual(first_state, "Iconic", "the window did not start minimised")
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", interval=0.05,
                      state=lambda: self.x.wm_state(win))

        # Watch the display while counting ticks by the caption's time of day;
        # every change of it is a tick. The first alarm step came at the
        # latest with the restore, so from the sixth tick on all is over.
        phases = []     # runs of colours, as (colours, tick at which seen first)
        inverted_at = []
        ticks, title = 0, self.x.title(win)
        deadline = time.monotonic() + 30
        while ticks < 9:
            self.assertLess(time.monotonic(), deadline, f"too few ticks; phases {phases}")
            colours = display_colours(self.x.grab(win))
            if colours == "inverted":
                inverted_at.append(ticks)
            if colours != "other" and (not phases or phases[-1][0] != colours):
                phases.append((colours, ticks))
            now = self.x.title(win)
            if now and now != title:
                ticks, title = ticks + 1, now
            time.sleep(0.05)

        note(f"display phases (colours, tick): {phases}")
        runs = [c for c, _ in phases]
        self.assertIn("inverted", runs, f"the display never showed white on black: {phases}")
        self.assertLessEqual(runs.count("inverted"), 3, f"more than six steps: {phases}")
        self.assertEqual(runs[-1], "normal", f"the alarm did not end normal: {phases}")
        self.assertLess(max(inverted_at), 6, f"still flashing after six ticks: {phases}")
        self.assertEqual(self.x.icon_name(win), "00:00")
        self.assertEqual(self.x.wm_state(win), "Normal")


class KeyboardOnly(OnDisplay):
    """The window used with the keyboard alone."""

    ACCESSIBLE = True

    @keep_evidence
    def test_space_after_a_start_from_the_set_page_presses_start(self):
        win = self.start_program()
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.wait_page("Timer")

        # Tab until Close has the focus; each Tab moves it on.
        focus = self.wait_for("a control with the focus", self.focused)
        for tabs in range(1, 6):
            before = focus
            self.x.keys("Tab")
            focus = self.wait_for(f"the focus to move on Tab {tabs}", lambda: (
                lambda f: f if f not in (None, before) else None)(self.focused()))
            if focus == ("push button", "Close"):
                break
        else:
            self.fail(f"Tab never reached Close; the focus is on {focus}")
        note(f"Close has the focus after {tabs} Tabs")
        self.x.keys("ctrl+Tab")
        self.wait_page("Set")
        self.x.keys("3", "Return")

        def new_count():
            value = count_seconds(self.x.icon_name(win))
            return value if value is not None and value <= 3 * 60 else None

        started = self.wait_for("the new count in the icon name", new_count, interval=0.05,
                                state=lambda: self.x.icon_name(win))
        self.wait_page("Timer")

        # Space presses Start: the program stays and goes on counting, and
        # nothing was written, as Close would have done.
        self.x.keys("space")
        counts = [started]

        def two_more_counts():
            value = count_seconds(self.x.icon_name(win))
            if value is not None and value != counts[-1]:
                counts.append(value)
            return len(counts) >= 3

        self.wait_for("two more counts after Space", two_more_counts, interval=0.05,
                      state=lambda: counts)
        note(f"counts after the start: {counts}")
        self.assertEqual(counts, sorted(counts, reverse=True), "the count went up")
        self.assertIsNone(self.proc.poll(), "the program ended")
        self.assertFalse(os.path.exists(self.ini), "the settings were written: Close was pressed")
        self.wait_focus("Start", "push button", "Start with the focus")

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class SetPage(OnDisplay):
    """Starting a new count from the Set page."""

    ACCESSIBLE = True

    @keep_evidence
    def test_typed_minutes_start_on_timer_page(self):
        win = self.start_program()
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.wait_page("Timer")

        self.press("Set", "page tab")
        self.wait_page("Set")
        # The page gives the minutes field the focus with its content selected.
        self.x.keys("7", "Return")

        def new_count():
            value = count_seconds(self.x.icon_name(win))
            return value if value is not None and value < 29 * 60 else None

        started = self.wait_for("the new count in the icon name", new_count, interval=0.05,
                                state=lambda: self.x.icon_name(win))
        # 07:00, or 06:59 if a tick came before the poll; a busy machine may lag more.
        self.assertTrue(7 * 60 - 5 <= started <= 7 * 60, f"count {started} s")
        self.wait_page("Timer")
        later = self.wait_for("the count to go on", lambda: (lambda v: v if v and v < started
                              else None)(count_seconds(self.x.icon_name(win))))
        self.assertGreaterEqual(later, 7 * 60 - 15)

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        # The field's text as it reads, the blanks of the empty positions included.
        self.assertEqual(self.read_ini(), DEFAULT_INI.replace(b"START TIME=30\r\n",
                                                              b"START TIME=7   \r\n"))


class Snapping(OnDisplay):
    """Screen snapping: the user's moves near the work area's edges snap, the
    program's own placing never does."""

    ACCESSIBLE = True

    def frame(self, win):
        return (self.x.geometry(win) or {}).get("frame")

    def move_frame(self, win, x, y):
        """Moves the frame as the window manager does for a user's drag."""
        frame = self.x.frame_of(win)
        self.assertIsNotNone(frame, "no window manager frame")
        started = time.monotonic()
        self.x.tool("xdotool", "windowmove", str(frame), str(x), str(y))
        return started

    def wait_frame(self, win, where, what):
        return self.wait_for(f"the frame at {where} ({what})", lambda: self.frame(win) == where,
                             interval=0.02, state=lambda: self.x.geometry(win))

    def assert_stays(self, win, where, what):
        time.sleep(at_rest())
        self.assertEqual(self.frame(win), where, what)

    @keep_evidence
    def test_saved_position_by_the_edge_is_kept(self):
        win = self.start_program(DEFAULT_INI.replace(b"WINDOW TOP=280", b"WINDOW TOP=4")
                                 .replace(b"WINDOW LEFT=367", b"WINDOW LEFT=3"))
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.assertEqual(self.settled_geometry(win)["frame"], (3, 4))
        self.assert_stays(win, (3, 4), "the saved start position was snapped")

        self.x.tool("xdotool", "windowminimize", "--sync", str(win))
        self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
        self.x.tool("xdotool", "windowactivate", str(win))
        self.wait_for("the window restored", lambda: self.x.wm_state(win) == "Normal")
        self.assertEqual(self.settled_geometry(win)["frame"], (3, 4))
        self.assert_stays(win, (3, 4), "the restored window was snapped")

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertIn(b"WINDOW TOP=4\r\nWINDOW LEFT=3\r\n", self.read_ini())

    @keep_evidence
    def test_user_moves_snap_to_the_work_area(self):
        win = self.start_program()
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        geo = self.settled_geometry(win)
        self.assertEqual(geo["frame"], (367, 280))
        fw, fh = geo["frame_size"]
        time.sleep(placed())

        started = self.move_frame(win, 6, 7)
        self.wait_frame(win, (0, 0), "snapped from 6,7")
        note(f"6,7 snapped to 0,0 after {time.monotonic() - started:.3f} s")
        self.assert_stays(win, (0, 0), "the snapped window moved on")

        self.move_frame(win, 40, 40)
        self.wait_frame(win, (40, 40), "moved by the user")
        self.assert_stays(win, (40, 40), "a move away from the edges was snapped")

        # A panel takes the top 30 and the bottom 30 pixels; the screen's own
        # edges no longer count, the panel's do.
        note("work area: " + self.x.set_work_area(0, 30, SCREEN_W, SCREEN_H - 60).strip())
        self.move_frame(win, 5, 3)
        self.wait_frame(win, (0, 3), "snapped to the left edge only")
        self.assert_stays(win, (0, 3), "the screen's top edge counted under a panel")
        bottom = SCREEN_H - 30
        started = self.move_frame(win, SCREEN_W - fw - 8, bottom - fh + 9)
        self.wait_frame(win, (SCREEN_W - fw, bottom - fh), "snapped to the panel's corner")
        note(f"snapped to the work area's corner after {time.monotonic() - started:.3f} s")

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertIn(f"WINDOW TOP={bottom - fh}\r\nWINDOW LEFT={SCREEN_W - fw}\r\n".encode(),
                      self.read_ini())

    @keep_evidence
    def test_a_move_back_onto_the_start_position_snaps(self):
        win = self.start_program(DEFAULT_INI.replace(b"WINDOW TOP=280", b"WINDOW TOP=100")
                                 .replace(b"WINDOW LEFT=367", b"WINDOW LEFT=3"))
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.assertEqual(self.settled_geometry(win)["frame"], (3, 100))
        time.sleep(placed())
        # The window manager's keyboard move (its window menu's Move): three
        # steps right and three back, then Enter. It tells the window nothing
        # of a move that ends where it began.
        self.x.keys("alt+space")
        time.sleep(0.3)
        self.x.keys("m")
        time.sleep(0.3)
        for key in ["Right"] * 3 + ["Left"] * 3:
            self.x.keys(key)
            time.sleep(0.1)
        self.x.keys("Return")
        self.wait_frame(win, (0, 100), "snapped after the keyboard move")
        self.assert_stays(win, (0, 100), "the snapped window moved on")

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertIn(b"WINDOW TOP=100\r\nWINDOW LEFT=0\r\n", self.read_ini())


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


class SessionBus(OnDisplay):
    """The alarm's desktop notification and the count on the taskbar entry,
    on a private session bus."""

    ACCESSIBLE = True
    # Arguments of the stand-in notification service.
    SERVICE_ARGS = ()

    def start_bus(self):
        self.bus = PrivateBus(self.workdir, self.SERVICE_ARGS, self.runtime)
        self.addCleanup(self.bus.stop)
        self.bus.start()
        return self.bus.address

    def start_on_bus(self, ini):
        return self.start_program(ini)

    def wait_notify(self):
        return self.wait_for("a notification", lambda: self.bus.calls("Notify"), interval=0.05,
                             state=self.bus.entries)[0]

    def active_window(self):
        out = self.x.tool("xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW").stdout.decode()
        m = re.search(r"0x[0-9a-fA-F]+", out)
        return int(m.group(0), 16) if m else None

    @keep_evidence
    def test_minimised_alarm_notifies_once_and_restart_withdraws(self):
        win = self.start_on_bus(b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                                b"START MINIMIZED=YES\r\n")
        shown = self.wait_notify()
        note(f"notification: {shown}")
        self.assertEqual(shown["app_name"], "Vornic")
        self.assertEqual(shown["summary"], "Vornic")
        self.assertEqual(shown["body"], "Time is up")
        self.assertEqual(shown["app_icon"], "vornic")
        self.assertEqual(shown["hints"], {"urgency": {"byte": 2}, "desktop-entry": "vornic"})
        self.assertEqual(shown["actions"], ["default", ""])
        self.assertEqual(shown["replaces_id"], 0)

        # The alarm still restores the window, and its restore withdraws nothing.
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", state=lambda: self.x.wm_state(win))
        title = self.x.title(win)
        for _ in range(2):
            title = self.wait_for("a tick", lambda: (lambda t: t if t and t != title else None)(
                self.x.title(win)))
        self.assertEqual(self.bus.calls("CloseNotification"), [])

        self.settled_geometry(win)
        self.press("Start")
        closed = self.wait_for("the withdrawal", lambda: self.bus.calls("CloseNotification"),
                               state=self.bus.entries)
        self.assertEqual([c["id"] for c in closed], [shown["id"]])
        self.assertEqual(len(self.bus.calls("Notify")), 1, self.bus.entries())
        self.assertEqual(self.bus.launcher_updates(), [], "a bar for a count of zero")

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(len(self.bus.calls("Notify")), 1, self.bus.entries())

    @keep_evidence
    def test_clicking_the_notification_brings_the_window_up(self):
        win = self.start_on_bus(b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                                b"START MINIMIZED=YES\r\n")
        shown = self.wait_notify()
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", state=lambda: self.x.wm_state(win))
        # The user puts it away again, then clicks the notification.
        self.x.tool("xdotool", "windowminimize", "--sync", str(win))
        self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
        self.assertEqual(self.bus.click(shown["id"]).returncode, 0)
        self.wait_for("the window back", lambda: self.x.wm_state(win) == "Normal",
                      state=lambda: self.x.wm_state(win))
        self.wait_for("the window active", lambda: self.active_window() == win,
                      state=self.active_window)
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)

    @keep_evidence
    def test_counting_down_shows_progress_on_the_taskbar_entry(self):
        win = self.start_on_bus(b"[SETTINGS]\r\nSTART TIME=5\r\nSTART RUNNING=YES\r\n")
        updates = self.wait_for("two launcher-entry updates",
                                lambda: (lambda u: u if len(u) >= 2 else None)(
                                    self.bus.launcher_updates()),
                                interval=0.1, state=self.bus.launcher_updates)
        note(f"launcher-entry updates: {updates}")
        for path, uri, props in updates:
            self.assertRegex(path, r"^/com/canonical/unity/launcherentry/\d+$")
            self.assertEqual(uri, "application://vornic.desktop")
            self.assertIs(props.get("progress-visible"), True)
        values = [props["progress"] for _, _, props in updates]
        self.assertEqual(values, sorted(values), "the bar went back")
        self.assertLess(values[0], values[1], "an unchanged value was sent again")
        # Elapsed over set seconds: a tick or two of 300 s.
        self.assertAlmostEqual(values[0], 1 / 300, delta=3 / 300)

        # Stopped: the bar goes, once.
        self.press("Stop")
        hidden = self.wait_for("the bar hidden", lambda: [
            u for u in self.bus.launcher_updates() if u[2].get("progress-visible") is False])
        title = self.x.title(win)
        for _ in range(2):
            title = self.wait_for("a tick", lambda: (lambda t: t if t and t != title else None)(
                self.x.title(win)))
        after = self.bus.launcher_updates()
        self.assertEqual(len(hidden), 1)
        self.assertIs(after[-1][2].get("progress-visible"), False, after)
        self.assertEqual(self.bus.calls("Notify"), [])

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class LateNotificationReply(SessionBus):
    """A notification service that answers Notify seconds late (later than a
    usual call timeout) still has its bubble withdrawn and its click heard."""

    SERVICE_ARGS = ("--reply-after", "6")
    MINIMISED_ALARM = (b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                       b"START MINIMIZED=YES\r\n")

    def wait_reply(self):
        return self.wait_for("the late reply", lambda: self.bus.calls("Replied"), timeout=20,
                             state=self.bus.entries)[0]

    @keep_evidence
    def test_a_click_after_a_late_reply_brings_the_window_up(self):
        win = self.start_on_bus(self.MINIMISED_ALARM)
        shown = self.wait_notify()
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", state=lambda: self.x.wm_state(win))
        self.x.tool("xdotool", "windowminimize", "--sync", str(win))
        self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
        self.assertEqual(self.wait_reply()["id"], shown["id"])
        # The program subscribes to the service's clicks once the reply is
        # in; click until it hears.
        self.wait_for("the window back after a click", lambda: (
            self.bus.click(shown["id"]) and self.x.wm_state(win) == "Normal"), timeout=20,
            interval=0.5, state=lambda: self.x.wm_state(win))
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)

    @keep_evidence
    def test_withdrawn_before_a_late_reply_it_is_closed_when_the_reply_comes(self):
        win = self.start_on_bus(self.MINIMISED_ALARM)
        shown = self.wait_notify()
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", state=lambda: self.x.wm_state(win))
        self.settled_geometry(win)
        self.press("Start")
        self.wait_for("a tick after the start", lambda: count_seconds(self.x.icon_name(win)) == 0)
        if self.bus.calls("Replied"):
            self.skipTest("the reply came before the start: too slow a machine to tell")
        self.assertEqual(self.bus.calls("CloseNotification"), [])
        self.wait_reply()
        closed = self.wait_for("the withdrawal", lambda: self.bus.calls("CloseNotification"),
                               state=self.bus.entries)
        self.assertEqual([c["id"] for c in closed], [shown["id"]])
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class InstalledIcon(SessionBus):
    """Installed, the notification names the icon by its file, which every
    notification service shows whatever the icon theme set-up."""

    @keep_evidence
    def test_installed_program_sends_the_icons_path(self):
        prefix = os.path.join(self.workdir, "prefix")
        program = os.path.join(prefix, "opt", "vornic", "vornic")
        icon = os.path.join(prefix, "share", "icons", "hicolor", "128x128", "apps", "vornic.png")
        for path in (program, icon):
            os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.move(self.exe, program)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                 "resources", "icons", "vornic-128.png"), icon)
        self.exe, self.ini = program, os.path.join(os.path.dirname(program), "vornic.INI")
        win = self.start_on_bus(b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                                b"START MINIMIZED=YES\r\n")
        self.assertEqual(self.wait_notify()["app_icon"], icon)
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", state=lambda: self.x.wm_state(win))
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class Announcement(SessionBus):
    """A screen reader hears the alarm, wherever its focus is."""

    # The listener turns the program's accessibility on, as a reader does.
    ALWAYS_ON = False

    @keep_evidence
    def test_alarm_is_announced_to_assistive_technology(self):
        env = self.bus.env()
        self.start_accessibility_bus(env)
        # What a screen reader's start does: accessibility on, then listen.
        run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
             "string:IsEnabled", "variant:boolean:true"], env=env, check=True)
        heard = os.path.join(self.workdir, "heard.jsonl")
        with open(os.path.join(self.workdir, "listener.err"), "wb") as err:
            listener = subprocess.Popen(["/usr/bin/python3", ATSPI_LISTENER, heard], env=env,
                                        stdin=subprocess.DEVNULL, stdout=err, stderr=err,
                                        start_new_session=True)
        self.addCleanup(stop_process, listener)
        self.wait_for("the listener", lambda: read_jsonl(heard))

        win = self.start_on_bus(b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                                b"START MINIMIZED=YES\r\n")
        said = self.wait_for("the announcement", lambda: [
            e for e in read_jsonl(heard) if e.get("role") == "notification"],
            state=lambda: read_jsonl(heard))
        note(f"heard: {said}")
        self.assertEqual([e["name"] for e in said], ["Time is up"])
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", state=lambda: self.x.wm_state(win))
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class NoSessionBus(OnDisplay):
    """Without a session bus the program starts, counts and raises its alarm
    as before, with nothing said about the bus."""

    @keep_evidence
    def test_alarm_without_a_session_bus(self):
        win = self.start_program(b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                                 b"START MINIMIZED=YES\r\n")
        self.assertEqual(self.wait_for("a window state", lambda: self.x.wm_state(win),
                                       interval=0.02), "Iconic")
        self.wait_for("the alarm to restore the window",
                      lambda: self.x.wm_state(win) == "Normal", state=lambda: self.x.wm_state(win))
        self.wait_for("the flashing display", lambda: display_colours(self.x.grab(win)) ==
                      "inverted", interval=0.05)
        self.assertEqual(self.x.icon_name(win), "00:00")
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertNotRegex(self.log_text(), r"(?i)d-?bus|notif")

    @keep_evidence
    def test_counts_without_a_session_bus(self):
        win = self.start_program()
        first = self.wait_for("a count", lambda: count_seconds(self.x.icon_name(win)))
        later = self.wait_for("the next count", lambda: (lambda v: v if v is not None and
                              v < first else None)(count_seconds(self.x.icon_name(win))))
        self.assertGreaterEqual(later, first - 3)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertNotRegex(self.log_text(), r"(?i)d-?bus|notif")


class WindowLifeCycle(OnDisplay):
    """Minimise, restore and move as the window manager does them for a user,
    after the window has been shown long enough to have settled."""

    ACCESSIBLE = True

    def wait_title(self, win, pattern, what):
        return self.wait_for(what, lambda: (lambda t: t if t and pattern.match(t) else None)(
            self.x.title(win)), state=lambda: self.x.title(win))

    @keep_evidence
    def test_minimise_and_restore_switch_the_taskbar_text(self):
        win = self.start_program()
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.wait_title(win, LONG_TIME, "the time of day as the title")
        # Twice: the second round finds out whether the first left it stuck.
        for round_ in (1, 2):
            time.sleep(settled())
            self.x.tool("xdotool", "windowminimize", "--sync", str(win))
            self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
            # Minimised, the title is the taskbar text and both count on.
            self.wait_title(win, COUNT, f"the count as the title of the minimised window ({round_})")
            time.sleep(settled())
            before = self.x.icon_name(win)
            after = self.wait_icon_change(win, before, "the minimised icon name moving on")
            self.assertEqual(count_seconds(after), count_seconds(before) - 1,
                             f"the count went {before} -> {after}")
            self.assertRegex(self.x.title(win) or "", COUNT, "the minimised title left the count")

            self.x.tool("xdotool", "windowactivate", str(win))
            self.wait_for("the window restored", lambda: self.x.wm_state(win) == "Normal")
            self.wait_title(win, LONG_TIME, f"the caption as the title after the restore ({round_})")
            self.assertRegex(self.x.icon_name(win) or "", COUNT, "the icon name left the count")
            # openbox animates the restore; clicks land once it is done.
            self.assertEqual(self.settled_geometry(win)["frame"], (367, 280))

        time.sleep(settled())
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)

    @keep_evidence
    def test_both_title_properties_name_the_same_second_while_stopped(self):
        # Stopped on the Set page nothing but the title changes each second,
        # so nothing else carries WM_NAME out along with it.
        win = self.start_program(b"[SETTINGS]\r\nSTART RUNNING=NO\r\n")
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.wait_title(win, LONG_TIME, "the time of day as the title")
        samples = []
        end = time.monotonic() + 3.5
        while time.monotonic() < end:
            p = self.x.props(win) or {}
            samples.append((xprop_string(p.get("_NET_WM_NAME")), xprop_string(p.get("WM_NAME"))))
            time.sleep(0.1)
        note(f"(_NET_WM_NAME, WM_NAME) samples: {samples}")
        self.assertGreaterEqual(len({net for net, _ in samples}), 3, "the title did not tick")
        # A sample may fall between the two writes of one tick, no more.
        apart = [s for s in samples if s[0] != s[1]]
        self.assertLessEqual(len(apart), 1, apart)

        self.press("Timer", "page tab")
        self.wait_page("Timer")
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)

    @keep_evidence
    def test_position_after_a_move_is_saved(self):
        win = self.start_and_move_by_hand(200, 150)

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertIn(b"WINDOW TOP=150\r\nWINDOW LEFT=200\r\n", self.read_ini())


def unused_display():
    """A display number no server answers on."""
    n = 93
    while (os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock")):
        n += 1
    return f":{n}"


class SoundAtExit(OnDisplay):
    """A sound that never ends (a WAV file on a hung mount, /proc/kmsg) must not
    keep the program from ending once its window is closed."""

    ACCESSIBLE = True

    @keep_evidence
    def test_ends_after_close_while_the_sound_hangs(self):
        if not BLOCKING_CANBERRA:
            self.skipTest("no --blocking-canberra folder given")
        wav = os.path.join(self.workdir, "alarm.wav")
        with open(wav, "wb") as f:
            f.write(b"RIFF")
        playing = os.path.join(self.workdir, "playing")
        # The alarm at the first tick plays the file; the library's play
        # makes the marker file and never returns.
        win = self.start_program(
            b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\nUSE WAV FILE=YES\r\n"
            b"WAV FILE=" + wav.encode() + b"\r\n",
            env={"LD_LIBRARY_PATH": BLOCKING_CANBERRA, "VORNIC_TEST_PLAYING": playing})
        self.wait_for("the sound to begin", lambda: os.path.exists(playing), interval=0.02)
        self.close_via_button(win)
        self.wait_for("the window to go", lambda: win not in self.x.clients(), interval=0.01)
        gone = time.monotonic()
        self.assertEqual(self.wait_exit(), 0)
        note(f"the program ended {time.monotonic() - gone:.3f} s after its window went")
        self.assertIn(b"USE WAV FILE=YES\r\n", self.read_ini())


class ScreenReader(OnDisplay):
    """The window as a screen reader reads it over AT-SPI."""

    ACCESSIBLE = True

    def start_accessible_program(self, ini):
        return self.start_program(ini)

    def accessible_objects(self):
        """Every object of the program's tree as (role, name, description)."""
        res = run([SYSTEM_PYTHON, "-c", ATSPI_TREE, str(self.proc.pid)], timeout=20,
                  env=self.bus_env())
        if b"No module named 'pyatspi'" in res.stderr:
            self.fail(f"{SYSTEM_PYTHON} has no pyatspi: run tools/install-deps.sh")
        if res.returncode != 0 or not res.stdout.strip():
            return []
        found, todo = [], [json.loads(res.stdout)]
        while todo:
            node = todo.pop()
            found.append((node["role"], node["name"], node["description"]))
            todo.extend(node["children"])
        return found

    def wait_objects(self, what, wanted):
        last = [[]]

        def probe():
            last[0] = self.accessible_objects()
            return last[0] if wanted(last[0]) else None

        return self.wait_for(what, probe, timeout=20, interval=0.3, state=lambda: sorted(
            o for o in last[0] if o[1]))

    @keep_evidence
    def test_controls_are_named_and_the_display_reads_the_count(self):
        # Stopped, so the count holds still at the settings' 30 minutes.
        win = self.start_accessible_program(DEFAULT_INI.replace(b"START RUNNING=YES",
                                                                b"START RUNNING=NO"))
        objects = self.wait_objects("the Start button in the accessibility tree",
                                    lambda objs: ("push button", "Start", "Start Timer") in objs)
        self.assertIn(("text", "Minutes", ""), objects)
        self.assertIn(("text", "Wav File for Alarm", ""), objects)
        self.assertIn(("push button", "Purchase by credit card or PayPal", "Just 5 Dollars"),
                      objects)
        self.assertIn(("label", "30:00", ""), objects)

        # Started from the Set page, the display's name follows the count.
        self.wait_page("Set")
        self.press("Start")
        counts = self.wait_objects("the display named by a running count", lambda objs: any(
            role == "label" and (count_seconds(name) or 30 * 60) < 30 * 60
            for role, name, _ in objs))
        note(f"display names: {[n for r, n, _ in counts if r == 'label' and count_seconds(n)]}")


class AccessibleRoles(ScreenReader):
    """Roles as pyatspi reads them: only the windows are frames (a screen
    reader takes a frame for the window a control is in), the panels group."""

    def tree(self):
        res = run([SYSTEM_PYTHON, "-c", ATSPI_TREE, str(self.proc.pid)], timeout=20,
                  env=self.bus_env())
        return json.loads(res.stdout) if res.returncode == 0 and res.stdout.strip() else None

    @keep_evidence
    def test_only_the_windows_are_frames_and_panels_group(self):
        self.start_accessible_program(DEFAULT_INI)
        last = [None]

        def main_window():
            last[0] = self.tree()
            for window in (last[0] or {}).get("children", []):
                if window["name"] == "Vornic":
                    return window
            return None

        window = self.wait_for("the main window in the accessibility tree", main_window,
                               timeout=20, interval=0.3, state=lambda: last[0])
        self.assertEqual(window["role"], "frame")
        found, todo = [], [(child, 1) for child in window["children"]]
        while todo:
            node, depth = todo.pop()
            found.append((node["role"], node["name"]))
            todo.extend((child, depth + 1) for child in node["children"])
        self.assertNotIn("frame", [role for role, _ in found], found)
        roles = [role for role, _ in found]
        self.assertEqual(roles.count("panel"), 5, found)  # four panels and the radio group
        tabs = [name for role, name in found if role == "page tab"]
        self.assertEqual(sorted(tabs), ["About", "Alarm", "Set", "Timer"])
        self.assertIn(("label", "Minutes"), found)
        self.assertIn(("text", "Minutes"), found)
        self.assertIn(("separator", ""), found)  # the display's bevel


def speech_conf(folder, record):
    """A speech-dispatcher configuration whose only output module writes each
    message as a line to the record file (the ALSA null device stands in for
    a sound card, which the module never uses)."""
    os.makedirs(os.path.join(folder, "modules"), exist_ok=True)
    with open(os.path.join(folder, "speechd.conf"), "w") as f:
        f.write(f'LogDir "{folder}"\nDefaultModule recorder\n'
                'AddModule "recorder" "sd_generic" "recorder.conf"\n'
                'DefaultLanguage "en"\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n')
    with open(os.path.join(folder, "modules", "recorder.conf"), "w") as f:
        f.write(f"GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> {record}\"\n"
                'AddVoice "en" "MALE1" "en"\nGenericLanguage "en" "en" "utf-8"\n')


class Orca(ScreenReader):
    """The real Orca over the real program: what it would say at each Tab stop,
    recorded by speech-dispatcher's generic module instead of spoken."""

    # Orca, speech-dispatcher and the accessibility bus start first.
    CTEST_TIMEOUT = 180
    # Orca turns the program's accessibility on itself.
    ALWAYS_ON = False

    # Orca's echo of the keys pressed.
    KEY_ECHO = {"tab", "right", "f1", "down"}

    def setUp(self):
        for tool in ("orca", "speech-dispatcher"):
            if shutil.which(tool) is None:
                self.fail(f"{tool} is missing: run tools/install-deps.sh")
        if not os.access(ATSPI_BUS_LAUNCHER, os.X_OK):
            self.fail("at-spi2-core is missing: run tools/install-deps.sh")
        super().setUp()
        self.speech = os.path.join(self.workdir, "speech.txt")
        open(self.speech, "w").close()
        env = self.reader_env()
        self.start_accessibility_bus(env, timeout=30)
        conf = os.path.join(self.workdir, "speechd")
        speech_conf(conf, self.speech)
        with open(os.path.join(self.workdir, "speechd.log"), "wb") as log:
            speechd = subprocess.Popen(
                ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf,
                 "--communication-method", "unix_socket", "--socket-path", self.speechd_socket()],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        self.addCleanup(kill_group, speechd)
        self.wait_for("speech-dispatcher's socket",
                      lambda: os.path.exists(self.speechd_socket()), timeout=30,
                      state=lambda: speechd.poll())
        prefs = os.path.join(self.workdir, "orca-prefs")
        os.makedirs(prefs, exist_ok=True)
        orca_log = os.path.join(self.workdir, "orca.log")

        def start_orca():
            with open(orca_log, "wb") as log:
                orca = subprocess.Popen(
                    ["orca", "--user-prefs", prefs, "--debug-file",
                     os.path.join(self.workdir, "orca-debug.txt")],
                    env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                    start_new_session=True)
            self.addCleanup(kill_group, orca)
            return orca

        # Orca runs once per user: another one still ending (or another run's
        # on this machine) makes it leave at once, so it is started again
        # until it stays.
        orca = [start_orca()]

        def orca_output():
            with open(orca_log, errors="replace") as f:
                return f.read()

        def speaking():
            if "Screen reader on" in self.said():
                return True
            if orca[0].poll() is not None and "already running" in orca_output():
                time.sleep(1)
                orca[0] = start_orca()
            return False

        self.wait_for("Orca to start speaking", speaking, timeout=90,
                      state=lambda: (orca[0].poll(), orca_output()[-300:]))

    def speechd_socket(self):
        return os.path.join(self.runtime, "speechd.sock")

    def reader_env(self):
        env = self.bus_env()
        home = os.path.join(self.workdir, "home")
        os.makedirs(home, exist_ok=True)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), GSETTINGS_BACKEND="memory",
                   SPEECHD_ADDRESS="unix_socket:" + self.speechd_socket(),
                   LC_ALL="C.UTF-8", LANG="C.UTF-8")
        return env

    def said(self):
        with open(self.speech, errors="replace") as f:
            return f.read()

    def utterances(self):
        return [line.strip() for line in self.said().splitlines() if line.strip()]

    def speech_after(self, action, what, expected=()):
        """What Orca says after an action, the keys' own echo left out: once
        it has said every expected text (or, with none, anything) and then
        been quiet a while, or after a generous limit. Empty when it says
        nothing."""
        before = len(self.utterances())
        action()
        deadline = time.monotonic() + 20
        heard, quiet_since = [], time.monotonic()
        while time.monotonic() < deadline:
            now = [u for u in self.utterances()[before:] if u.lower() not in self.KEY_ECHO]
            if now != heard:
                heard, quiet_since = now, time.monotonic()
            said = " ".join(heard)
            if heard and all(e in said for e in expected) and \
                    time.monotonic() - quiet_since > 1.0:
                break
            time.sleep(0.1)
        note(f"{what}: {heard}")
        return " ".join(heard)

    def press(self, key, *expected):
        return self.speech_after(lambda: self.x.keys(key), key, expected)

    @keep_evidence
    def test_every_tab_stop_is_spoken_with_its_name(self):
        # Counting from the settings' 30 minutes, as on a user's desktop; no
        # variable forces accessibility on: Orca's start asks for it.
        opened = self.speech_after(lambda: self.start_program(DEFAULT_INI, env={
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address}), "the window",
            ("Vornic frame", "Start push button"))
        self.assertIn("Vornic frame", opened, "the window is not announced as Vornic")
        self.assertNotRegex(opened, r"\d\d:\d\d:\d\d", "the window is announced by its caption")
        self.assertIn("Start push button", opened, "the first control is not spoken")

        # Each key with the control it lands on: the name and the role words
        # Orca must say there.
        stops = [
            ("Tab", "Stop", "push button"), ("Tab", "Close", "push button"),
            ("Tab", "Timer", "page tab"),
            ("Right", "Minutes", "text"), ("Tab", "Start", "push button"),
            ("Tab", "Set", "page tab"), ("Tab", "Alarm On", "check box"),
            ("Tab", "Start Running", "check box"), ("Tab", "Start Minimized", "check box"),
            ("Tab", "Count Down", "radio button"), ("Tab", "Minutes", "text"),
            ("Tab", "Start", "push button"), ("Tab", "Set", "page tab"),
            ("Right", "Alarm", "page tab"), ("Tab", "Wav File for Alarm", "text"),
            ("Tab", "Browse", "push button"), ("Tab", "Test", "push button"),
            ("Tab", "Use Wav File", "check box"), ("Tab", "Alarm", "page tab"),
            ("Right", "About", "page tab"),
        ]
        failures = []
        for key, name, role in stops:
            heard = self.press(key, name, role)
            if not heard:
                failures.append(f"{key} to {name}: silent")
            elif not (re.search(r"(^|\W)" + re.escape(name) + r"(\W|$)", heard) and
                      role in heard):
                failures.append(f"{key} to {name} ({role}): heard {heard!r}")
            elif name == "Minutes" and "30" not in heard:
                failures.append(f"the minutes field without its value: {heard!r}")
        self.assertEqual(failures, [], "Tab stops not spoken as they should be")

        # F1 from the About page's tabs opens the help window, whose text the
        # arrow keys read line by line.
        self.assertIn("Vornic Help frame", self.press("F1", "Vornic Help frame"))
        self.assertIn("Vornic", self.press("Down", "Vornic"))
        self.press("Down")
        self.assertIn("A simple countdown timer", self.press("Down", "A simple countdown timer"))


# A session bus that takes every connection and never answers, at the path
# given; prints "ready" once it listens.
SILENT_BUS = r"""
import socket, sys, threading
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(16)
print("ready", flush=True)
held = []

def drain(conn):
    while conn.recv(4096):
        pass

while True:
    conn, _ = server.accept()
    held.append(conn)
    threading.Thread(target=drain, args=(conn,), daemon=True).start()
"""


class SilentSessionBus(OnDisplay):
    """A session bus that accepts the connection and never answers holds
    nothing up: the window appears and the count runs."""

    @keep_evidence
    def test_window_appears_and_counts_on_a_bus_that_never_answers(self):
        path = os.path.join(self.workdir, "silent-bus")
        bus = subprocess.Popen([sys.executable, "-c", SILENT_BUS, path], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, start_new_session=True)
        self.addCleanup(stop_process, bus)
        self.assertEqual(bus.stdout.readline(), b"ready\n")
        started = time.monotonic()
        win = self.start_program(DEFAULT_INI,
                                 env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + path,
                                      "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        note(f"the window came {time.monotonic() - started:.2f} s after the start")
        first = self.wait_for("a count", lambda: count_seconds(self.x.icon_name(win)))
        later = self.wait_for("the count moving on", lambda: (lambda v: v if v is not None and
                              v <= first - 2 else None)(count_seconds(self.x.icon_name(win))))
        self.assertGreaterEqual(later, first - 5)
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class NoDisplay(ProgramCase):
    """Without any display the program cannot start."""

    def test_exits_with_message(self):
        env = self.program_env(None)
        res = run([self.exe], timeout=30, env=env)
        self.assertEqual(res.returncode, 1, res.stderr)
        self.assertIn(b"cannot start", res.stderr)
        self.assertFalse(os.path.exists(self.ini), "a settings file was written")

    def test_display_that_does_not_open(self):
        # Only the program's own line, none of Qt's advice to reinstall.
        display = unused_display()
        res = run([self.exe], timeout=30, env=self.program_env(display))
        self.assertEqual(res.returncode, 1, res.stderr)
        self.assertEqual(res.stderr, f"vornic: cannot start: cannot open display {display}\n"
                         .encode())
        self.assertEqual(res.stdout, b"")
        self.assertFalse(os.path.exists(self.ini), "a settings file was written")


class ScaledScreen(OnDisplay):
    """Scale factors, integer and fractional: the settings file counts the
    screen's own pixels, and snapping is exact to the pixel."""

    # Odd numbers, which Qt's own units cannot name at a scale of 2 or 1.5.
    LEFT, TOP = 101, 77
    SCALES = {
        "1": ({}, 1),
        "1.5": ({"QT_SCALE_FACTOR": "1.5"}, 1.5),
        "2": ({"QT_SCALE_FACTOR": "2"}, 2),
        "screen 2": ({"QT_SCREEN_SCALE_FACTORS": "2"}, 2),
        "font dpi 144": ({"QT_FONT_DPI": "144"}, 1.5),
        "Xft.dpi 144": ({}, 1.5),
    }

    def start_scaled(self, name, ini):
        env, scale = self.SCALES[name]
        if name.startswith("Xft.dpi"):
            # What xrdb -merge leaves on the root window.
            self.x.tool("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                        "RESOURCE_MANAGER", "Xft.dpi:\t144\n")
        win = self.start_program(ini, env=env)
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        geo = self.settled_geometry(win)
        self.assertEqual(geo["client"][2:], (round(CLIENT_W * scale), round(CLIENT_H * scale)),
                         f"not drawn at scale {scale}")
        return win, geo, scale

    def close_scaled(self, win, scale):
        x, y, w, h = CLOSE_BUT
        self.x.click(win, int((PAGE_X + x + w / 2) * scale), int((PAGE_Y + y + h / 2) * scale))
        self.assertEqual(self.wait_exit(), 0)

    def check_position_round_trip(self, name):
        ini = (DEFAULT_INI.replace(b"WINDOW TOP=280", b"WINDOW TOP=%d" % self.TOP)
               .replace(b"WINDOW LEFT=367", b"WINDOW LEFT=%d" % self.LEFT))
        win, geo, scale = self.start_scaled(name, ini)
        self.assertEqual(geo["frame"], (self.LEFT, self.TOP), f"the saved position at {name}")
        time.sleep(settled())
        # A user's move to another odd place is written back as it is.
        self.x.tool("xdotool", "windowmove", str(self.x.frame_of(win)), "333", "211")
        self.assertEqual(self.settled_geometry(win)["frame"], (333, 211))
        time.sleep(at_rest())
        self.close_scaled(win, scale)
        self.assertIn(b"WINDOW TOP=211\r\nWINDOW LEFT=333\r\n", self.read_ini())

    @keep_evidence
    def test_position_at_scale_1(self):
        self.check_position_round_trip("1")

    @keep_evidence
    def test_position_at_scale_1_5(self):
        self.check_position_round_trip("1.5")

    @keep_evidence
    def test_position_at_scale_2(self):
        self.check_position_round_trip("2")

    @keep_evidence
    def test_position_at_screen_scale_2(self):
        self.check_position_round_trip("screen 2")

    @keep_evidence
    def test_position_at_font_dpi_144(self):
        self.check_position_round_trip("font dpi 144")

    @keep_evidence
    def test_position_at_xft_dpi_144(self):
        self.check_position_round_trip("Xft.dpi 144")

    def check_snaps_on_all_four_edges(self, name):
        win, geo, scale = self.start_scaled(name, None)
        fw, fh = geo["frame_size"]
        time.sleep(placed())
        frame = self.x.frame_of(win)
        for to, snapped in (((6, 7), (0, 0)),
                            ((SCREEN_W - fw - 7, SCREEN_H - fh + 9),
                             (SCREEN_W - fw, SCREEN_H - fh)),
                            ((-5, SCREEN_H - fh - 3), (0, SCREEN_H - fh)),
                            ((SCREEN_W - fw + 1, 9), (SCREEN_W - fw, 0))):
            self.x.tool("xdotool", "windowmove", str(frame), str(to[0]), str(to[1]))
            self.wait_for(f"the frame snapped from {to} to {snapped}",
                          lambda: self.x.geometry(win)["frame"] == snapped, interval=0.05,
                          state=lambda: self.x.geometry(win))
            time.sleep(at_rest())
            self.assertEqual(self.x.geometry(win)["frame"], snapped, "the snap moved on")
        self.close_scaled(win, scale)
        self.assertIn(f"WINDOW TOP=0\r\nWINDOW LEFT={SCREEN_W - fw}\r\n".encode(),
                      self.read_ini())

    @keep_evidence
    def test_snaps_exactly_at_scale_1_5(self):
        self.check_snaps_on_all_four_edges("1.5")

    @keep_evidence
    def test_snaps_exactly_at_scale_2(self):
        self.check_snaps_on_all_four_edges("2")


class LargeFontWithoutScaling(OnDisplay):
    """Qt's scaling off and a font resolution of 192 dpi: the window fits its
    layout to the text as a whole, so nothing overlaps or falls off."""

    ACCESSIBLE = True

    @keep_evidence
    def test_layout_scales_with_the_text(self):
        win = self.start_program(DEFAULT_INI.replace(b"WINDOW TOP=280", b"WINDOW TOP=40")
                                 .replace(b"WINDOW LEFT=367", b"WINDOW LEFT=50"),
                                 env={"QT_ENABLE_HIGHDPI_SCALING": "0", "QT_FONT_DPI": "192"})
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        geo = self.settled_geometry(win)
        self.assertEqual(geo["client"][2:], (2 * CLIENT_W, 2 * CLIENT_H))
        self.assertEqual(geo["frame"], (50, 40))
        # The About page, the last tab, is there; its panel fills its laid-out
        # place at twice the size.
        self.x.keys("ctrl+Tab", "ctrl+Tab", "ctrl+Tab")
        self.wait_page("About")
        cx, cy = geo["client"][:2]
        px, py = self.wait_control("About", "filler")["extents"][:2]

        def about_panel(img):
            if img is None or img.width < 2 * CLIENT_W:
                return False
            # The panel's corners, twice as far from the page's as at 96 dpi.
            x0, y0 = px - cx, py - cy
            points = [(x0 + 2 * x, y0 + 2 * y) for x, y in ((4, 110), (218, 110), (218, 3))]
            return all(abs(img.pixel(x, y)[0] - 240) < 8 and abs(img.pixel(x, y)[2] - 166) < 8
                       for x, y in points)

        self.wait_for("the About page's panel at twice its size",
                      lambda: about_panel(self.x.grab(win)))
        self.x.keys("ctrl+Tab")
        self.wait_page("Timer")
        self.x.keys("alt+F4")
        self.assertEqual(self.wait_exit(), 0)
        self.assertIn(b"WINDOW TOP=40\r\nWINDOW LEFT=50\r\n", self.read_ini())


class CommandLine(OnDisplay):
    """The program reads no command line: Qt's own options change nothing."""

    INI = (DEFAULT_INI.replace(b"WINDOW TOP=280", b"WINDOW TOP=77")
           .replace(b"WINDOW LEFT=367", b"WINDOW LEFT=101"))

    def start_with(self, args):
        with open(self.ini, "wb") as f:
            f.write(self.INI)
        log = open(os.path.join(self.workdir, "vornic.log"), "wb")
        self.addCleanup(log.close)
        self.proc = subprocess.Popen([self.exe] + args, cwd=self.workdir,
                                     env=self.program_env(self.x.display),
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                     start_new_session=True)
        self.addCleanup(stop_process, self.proc)
        win = self.wait_for(f"a window with {args}", lambda: self.x.windows_of(self.proc.pid),
                            interval=0.05)[0]
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        return win

    def still_parts(self, img):
        """The tabs and the Timer page's buttons: all but the ticking display."""
        return [img.pixel(x, y) for y in list(range(PAGE_Y)) +
                list(range(PAGE_Y + CLOSE_BUT[1] - 2, CLIENT_H)) for x in range(CLIENT_W)]

    @keep_evidence
    def test_qt_options_change_nothing(self):
        sheet = os.path.join(self.workdir, "red.qss")
        with open(sheet, "w") as f:
            f.write("* { background: red; color: yellow; }\n")
        looks = None
        for args in ([], ["-platform", "offscreen"], ["-qwindowgeometry", "400x300+10+10"],
                     ["-geometry", "400x300+10+10"], ["-stylesheet", sheet], ["-reverse"],
                     ["-display", ":999"], ["--unknown", "words"]):
            # Away from Close, which the last run's click leaves lit.
            self.x.tool("xdotool", "mousemove", "1000", "700")
            win = self.start_with(args)
            geo = self.settled_geometry(win)
            self.assertEqual(geo["frame"], (101, 77), f"placed elsewhere with {args}")
            self.assertEqual(geo["client"][2:], (CLIENT_W, CLIENT_H), f"resized with {args}")
            img = self.wait_for("the display", lambda: (lambda i: i if display_colours(i) ==
                                                        "normal" else None)(self.x.grab(win)))
            if looks is None:
                looks = self.still_parts(img)
            else:
                now = self.still_parts(img)
                differ = [i for i, (a, b) in enumerate(zip(now, looks)) if a != b]
                self.assertEqual(differ, [], f"it looks other with {args}")
            self.close_via_button(win)
            self.assertEqual(self.wait_exit(), 0, f"with {args}")


class PlatformChoice(ProgramCase):
    """A window system chosen in QT_QPA_PLATFORM that cannot start."""

    def test_platform_that_does_not_start_is_named_in_one_line(self):
        for platform in ("nonesuch", "wayland"):
            env = self.program_env(unused_display())
            env["QT_QPA_PLATFORM"] = platform
            env.pop("WAYLAND_DISPLAY", None)
            env["XDG_RUNTIME_DIR"] = self.workdir
            res = run([self.exe], timeout=30, env=env)
            self.assertEqual(res.returncode, 1, res.stderr)
            self.assertEqual(res.stderr, f'vornic: cannot start: the window system "{platform}" '
                             f'set in QT_QPA_PLATFORM does not start\n'.encode())
            self.assertEqual(res.stdout, b"")
            self.assertFalse(os.path.exists(self.ini), "a settings file was written")


class SettingsAtTheEnd(OnDisplay):
    """The settings survive the ways a session ends the program, and limits
    the system sets on writing."""

    ACCESSIBLE = True

    @keep_evidence
    def test_sigterm_after_a_move_saves_the_position(self):
        win = self.start_and_move_by_hand(200, 150)

        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(), 128 + signal.SIGTERM)
        self.assertIn(b"WINDOW TOP=150\r\nWINDOW LEFT=200\r\n", self.read_ini())
        self.assertEqual(self.log_text(), "")

    @keep_evidence
    def test_file_size_limit_gives_the_error_box_and_keeps_the_file(self):
        if shutil.which("prlimit") is None:
            self.skipTest("no prlimit")
        old = DEFAULT_INI.replace(b"WAV FILE=", b"WAV FILE=/" + b"w" * 3000 + b".wav")
        win = self.start_program(old)
        self.wait_for("a count in the icon name", lambda: count_seconds(self.x.icon_name(win)))
        res = run(["prlimit", f"--pid={self.proc.pid}", "--fsize=2048"])
        self.assertEqual(res.returncode, 0, res.stderr)
        self.close_via_button(win)

        boxes = self.wait_for("an error box", lambda: [
            w for w in self.x.windows_of(self.proc.pid) if w != win])
        self.assertEqual(len(boxes), 1, "more than one new window")
        self.assertIsNone(self.proc.poll(), "the program ended")
        self.assertIn(win, self.x.clients())
        self.assertEqual(self.read_ini(), old)
        self.assertEqual([n for n in os.listdir(self.workdir) if n.endswith(".tmp")], [])

    @keep_evidence
    def test_folder_name_that_is_not_utf8(self):
        # Latin-1 "café" under a UTF-8 locale.
        folder = os.path.join(self.workdir, os.fsdecode(b"caf\xe9"))
        os.mkdir(folder)
        self.exe = os.path.join(folder, "vornic")
        shutil.copy2(EXE, self.exe)
        self.ini = os.path.join(folder, "vornic.INI")
        win = self.start_program(DEFAULT_INI.replace(b"START TIME=30", b"START TIME=7"))
        # The count starts from the file beside the program.
        shown = self.wait_for("a count in the icon name",
                              lambda: count_seconds(self.x.icon_name(win)))
        self.assertTrue(400 <= shown <= 420, f"the count {shown} is not from START TIME=7")
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.read_ini(), DEFAULT_INI.replace(b"START TIME=30", b"START TIME=7"))
        self.assertEqual(sorted(os.listdir(folder)), ["vornic", "vornic.INI"])
        self.assertNotIn(".INI", os.listdir(self.workdir))


class EnterOnButtons(OnDisplay):
    """Enter and keypad Enter press the push button that has the focus."""

    ACCESSIBLE = True

    def count_holds(self, win, seconds=2.5):
        first = self.x.icon_name(win)
        time.sleep(seconds)
        return self.x.icon_name(win) == first

    @keep_evidence
    def test_enter_presses_the_focused_button(self):
        win = self.start_program(DEFAULT_INI.replace(b"START TIME=30", b"START TIME=20"))
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.wait_page("Timer")
        first = self.x.icon_name(win)
        self.wait_icon_change(win, first, "the count running")

        # Start has the focus; Tab gives it to Stop.
        self.x.keys("Tab", "Return")
        self.assertTrue(self.count_holds(win), "Enter on Stop did not stop the count")
        self.x.keys("shift+Tab", "KP_Enter")
        self.wait_icon_change(win, self.x.icon_name(win), "the count going on after Start")

        # On the Set page: the minutes field, then its Start.
        self.x.keys("ctrl+Tab")
        self.wait_page("Set")
        self.x.keys("Tab", "Return")
        self.wait_for("the count set from the field", lambda: (lambda v: v is not None and
                      v > 19 * 60)(count_seconds(self.x.icon_name(win))),
                      state=lambda: self.x.icon_name(win))
        self.wait_page("Timer")

        # The Alarm page's Browse opens the file dialog; Escape closes it.
        self.x.keys("ctrl+Tab", "ctrl+Tab")
        self.wait_page("Alarm")
        self.x.keys("Tab")
        self.wait_focus("Browse", "push button", "Browse with the focus")
        self.x.keys("KP_Enter")
        dialog = self.wait_for("the file dialog", lambda: [w for w in self.x.windows_of(
            self.proc.pid) if w != win], timeout=20)[0]
        self.x.keys("Escape")
        self.wait_for("the file dialog gone", lambda: dialog not in self.x.windows_of(
            self.proc.pid) or self.x.wm_state(dialog) != "Normal")

        # Back on the Timer page the focus is on Start, as it was; Close ends.
        self.x.keys("ctrl+Tab", "ctrl+Tab")
        self.wait_page("Timer")
        self.x.keys("Tab", "Tab", "Return")
        self.assertEqual(self.wait_exit(), 0)
        self.assertIn(b"START TIME=20\r\n", self.read_ini())


def list_cases():
    """Each case the build registers, once: `Class.test_name seconds`, the
    methods a class defines itself (not those it inherits)."""
    for name, cls in sorted(globals().items()):
        if not (isinstance(cls, type) and issubclass(cls, unittest.TestCase)):
            continue
        for method in sorted(vars(cls)):
            if method.startswith("test_"):
                print(f"{name}.{method} {getattr(cls, 'CTEST_TIMEOUT', 60)}")


def main():
    global EXE, ARTIFACTS, BLOCKING_CANBERRA
    if sys.argv[1:] == ["--list"]:
        list_cases()
        return
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true",
                        help="print each case and its time limit in seconds, and end")
    parser.add_argument("--exe", required=True, help="the built vornic binary")
    parser.add_argument("--artifacts", help="where screenshots of failures go")
    parser.add_argument("--blocking-canberra", help="folder of a libcanberra.so.0 whose play "
                        "never returns")
    parser.add_argument("tests", nargs="*", help="TestClass or TestClass.test_name")
    args = parser.parse_args()
    EXE = os.path.abspath(args.exe)
    ARTIFACTS = args.artifacts
    BLOCKING_CANBERRA = args.blocking_canberra and os.path.abspath(args.blocking_canberra)
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        sys.exit(f"missing tools: {', '.join(missing)}")
    unittest.main(argv=[sys.argv[0], "-v"] + args.tests)


if __name__ == "__main__":
    main()
