#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Wayland compositors with XWayland for the end-to-end cases.

WaylandSession(workdir, compositor) starts one headless compositor (weston,
mutter or kwin) with its XWayland, in a runtime folder of the test's own,
and offers the queries of harness.XSession on that X display. A case class
derives from OnWayland (or sets COMPOSITOR on a subclass of it) to have its
`self.x` be such a session and the program started in the Wayland session's
environment. Where a compositor cannot run here the session raises
unittest.SkipTest with the reason.
"""

import errno
import os
import re
import shlex
import shutil
import subprocess
import time
import unittest

from harness import SCREEN_H, SCREEN_W, OnDisplay, XSession, kill_group, run

COMPOSITORS = ("weston", "mutter", "kwin")

# A child the compositor starts once its X server is up writes the
# environment the compositor gives its X clients to the file named first,
# then waits as long as the compositor runs: the compositors start it in a
# session of its own, out of reach of the test's end.
REPORT_DISPLAY = ('printf "%s\\n%s\\n" "$DISPLAY" "$XAUTHORITY" > "$0.part" && '
                  'mv "$0.part" "$0" && while kill -0 "$PPID" 2>/dev/null; do sleep 1; done')


def _executable(path):
    """Whether the system lets this binary run: a file capability the
    process may not have (kwin_wayland's CAP_SYS_RESOURCE in a container)
    makes exec fail with EPERM."""
    try:
        res = subprocess.run([path, "--version"], capture_output=True, timeout=20,
                             stdin=subprocess.DEVNULL)
    except OSError as e:
        if e.errno == errno.EPERM:
            return False
        raise
    except subprocess.TimeoutExpired:
        return True
    return res.returncode != 126


class WaylandSession(XSession):
    """A headless Wayland compositor with XWayland, for one test. `display`
    is the XWayland display, `wayland_display` the compositor's socket in
    `runtime`."""

    def __init__(self, workdir, compositor="weston", screen=(SCREEN_W, SCREEN_H)):
        if compositor not in COMPOSITORS:
            raise ValueError(f"no such compositor: {compositor}")
        super().__init__(workdir, wm=compositor, screen=screen)
        self.compositor = compositor
        # The program's own runtime folder (ProgramCase.program_env), so the
        # Wayland socket is where a session would have it.
        self.runtime = os.path.join(workdir, "runtime")
        self.wayland_display = f"wayland-vornic-{compositor}"
        self.xauthority = None
        self.proc = None
        self.log = os.path.join(workdir, f"{compositor}.log")

    # -- starting and stopping ---------------------------------------------

    def start(self):
        binary = {"weston": "weston", "mutter": "mutter", "kwin": "kwin_wayland"}[self.compositor]
        if shutil.which(binary) is None:
            raise unittest.SkipTest(f"{binary} is not installed: run tools/install-deps.sh")
        if shutil.which("Xwayland") is None:
            raise unittest.SkipTest("Xwayland is not installed: run tools/install-deps.sh")
        if self.compositor != "weston" and shutil.which("dbus-run-session") is None:
            raise unittest.SkipTest("dbus-run-session is missing: run tools/install-deps.sh")
        for folder in (self.runtime, os.path.join(self.workdir, "wm-home")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        command = getattr(self, "_command_" + self.compositor)(shutil.which(binary))
        with open(self.log, "ab") as log:
            self.proc = subprocess.Popen(command, env=self.compositor_env(), cwd=self.workdir,
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                         start_new_session=True)
        try:
            self.display, self.xauthority = self._wait_display()
            # The X window manager is in charge once it announces itself; the
            # first client may be what starts XWayland (weston).
            deadline = time.monotonic() + 30
            while b"window id" not in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                          env=self.env(), timeout=20).stdout:
                self._check_running("before its X window manager took the screen")
                if time.monotonic() > deadline:
                    raise RuntimeError(f"{self.compositor}'s XWayland had no window manager "
                                       f"within 30 s")
                time.sleep(0.1)
        except BaseException:
            self.stop()
            raise

    def _command_weston(self, binary):
        config = os.path.join(self.workdir, "weston.ini")
        with open(config, "w") as f:
            # No screen lock or blanking in the middle of a case.
            f.write("[core]\nidle-time=0\n")
        return [binary, "--backend=headless-backend.so", "--xwayland",
                f"--socket={self.wayland_display}", f"--width={self.screen[0]}",
                f"--height={self.screen[1]}", f"--config={config}", f"--log={self.log}"]

    def _command_mutter(self, binary):
        # mutter needs a session bus of its own; it starts the reporter with
        # its X clients' environment once XWayland is up.
        return ["dbus-run-session", "--", binary, "--headless", "--wayland", "--sm-disable",
                "--wayland-display", self.wayland_display,
                "--virtual-monitor", f"{self.screen[0]}x{self.screen[1]}",
                "--", "sh", "-c", REPORT_DISPLAY, self._report_file()]

    def _command_kwin(self, binary):
        if not _executable(binary):
            # The file capability is only a help to kwin (a higher limit of
            # open files); a copy without it runs alike.
            copy = os.path.join(self.workdir, "kwin_wayland")
            shutil.copy(binary, copy)
            binary = copy
            if not _executable(binary):
                raise unittest.SkipTest("kwin_wayland cannot be executed here")
        application = shlex.join(["sh", "-c", REPORT_DISPLAY, self._report_file()])
        return ["dbus-run-session", "--", binary, "--virtual", "--xwayland",
                f"--socket={self.wayland_display}", "--width", str(self.screen[0]),
                "--height", str(self.screen[1]), application]

    def _report_file(self):
        return os.path.join(self.workdir, f"{self.compositor}-x11-env")

    def _wait_display(self):
        """The XWayland display (":N") and its authority file, if any."""
        deadline = time.monotonic() + 30
        while True:
            self._check_running("before its X display was there")
            if self.compositor == "weston":
                # weston listens on the X socket itself and starts XWayland
                # with the first client.
                m = re.search(r"xserver listening on display (:\d+)", self._log_text())
                if m:
                    return m.group(1), None
            else:
                try:
                    with open(self._report_file()) as f:
                        lines = f.read().split("\n")
                    if lines[0]:
                        return lines[0], (lines[1] or None) if len(lines) > 1 else None
                except OSError:
                    pass
            if time.monotonic() > deadline:
                raise RuntimeError(f"{self.compositor} offered no X display within 30 s; "
                                   f"its log:\n{self._log_text()[-3000:]}")
            time.sleep(0.05)

    def _check_running(self, when):
        if self.proc.poll() is None:
            return
        text = self._log_text()
        reason = self._why_not(text)
        if reason:
            raise unittest.SkipTest(f"{self.compositor} cannot run headless here: {reason}")
        raise RuntimeError(f"{self.compositor} ended {when} (exit code {self.proc.returncode}); "
                           f"its log:\n{text[-3000:]}")

    @staticmethod
    def _why_not(log):
        """A known reason in a compositor's log why it cannot run on this
        machine (no render device, no permission), rather than a fault."""
        for pattern in (r"Failed to open (?:DRM|render) device[^\n]*",
                        r"[Nn]o (?:usable )?(?:GPU|render node)[^\n]*"):
            m = re.search(pattern, log)
            if m:
                return m.group(0).strip()
        return None

    def _log_text(self):
        try:
            with open(self.log, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def compositor_env(self):
        """A home and runtime folder of the test's own, and no display or
        session of the machine's, so the compositor runs headless and
        apart."""
        home = os.path.join(self.workdir, "wm-home")
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY",
                     "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                     "XDG_SESSION_DESKTOP", "SESSION_MANAGER", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        env.update(HOME=home, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        return env

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            # The compositor with its XWayland and whatever it started.
            kill_group(self.proc)
        self._remove_stale_lock()

    def _remove_stale_lock(self):
        """An X server killed in the middle leaves its lock and socket; they
        are removed once no process holds them."""
        if not self.display:
            return
        number = self.display.lstrip(":")
        lock = f"/tmp/.X{number}-lock"
        try:
            with open(lock) as f:
                pid = int(f.read().strip())
        except (OSError, ValueError):
            return
        try:
            os.kill(pid, 0)
            return
        except ProcessLookupError:
            pass
        except PermissionError:
            return
        for path in (lock, f"/tmp/.X11-unix/X{number}"):
            try:
                os.unlink(path)
            except OSError:
                pass

    # -- what the program and the tools see -------------------------------

    def env(self):
        """The X display's environment, for the query tools."""
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    def session_env(self):
        """What a Wayland session gives its programs: both displays, and what
        many sessions export for Qt."""
        env = {"WAYLAND_DISPLAY": self.wayland_display, "XDG_RUNTIME_DIR": self.runtime,
               "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": "wayland"}
        if self.display:
            env["DISPLAY"] = self.display
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    # -- queries where the X window manager keeps fewer properties --------

    def clients(self):
        """The managed client windows: _NET_CLIENT_LIST where the window
        manager keeps it (mutter, KWin), else every window with WM_STATE at
        the top or one level below (weston's frames)."""
        out = self.tool("xprop", "-root", "-notype", "_NET_CLIENT_LIST").stdout.decode()
        if "_NET_CLIENT_LIST" in out and "no such atom" not in out and "not found" not in out:
            return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]
        tree = self.tool("xwininfo", "-root", "-tree").stdout.decode()
        found = []
        for line in tree.splitlines():
            m = re.match(r"^( +)(0x[0-9a-fA-F]+) ", line)
            # The root's children are indented 5 blanks, theirs 8.
            if not m or len(m.group(1)) > 8:
                continue
            win = int(m.group(2), 16)
            res = self.tool("xprop", "-id", str(win), "-notype", "WM_STATE")
            if b"window state" in res.stdout:
                found.append(win)
        return found

    def geometry(self, win):
        """As XSession's; where the window manager publishes no frame extents
        (weston), the frame is the window's ancestor below the root, which
        with weston holds the frame's shadow too (32 pixels each side)."""
        geo = super().geometry(win)
        if geo is None:
            return None
        p = self.props(win) or {}
        if p.get("_NET_FRAME_EXTENTS"):
            return geo
        frame = self.frame_of(win)
        out = self.tool("xwininfo", "-id", str(frame)).stdout.decode() if frame else ""
        vals = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            m = re.search(re.escape(key) + r":\s*(-?\d+)", out)
            if not m:
                return geo
            vals[key] = int(m.group(1))
        if vals["Width"] >= geo["client"][2] and vals["Height"] >= geo["client"][3]:
            geo["frame"] = (vals["Absolute upper-left X"], vals["Absolute upper-left Y"])
            geo["frame_size"] = (vals["Width"], vals["Height"])
        return geo

    def frame_of(self, win):
        """The window's ancestor just below the root, or None when the window
        is a child of the root itself."""
        current, parent = win, None
        for _ in range(8):
            out = self.tool("xwininfo", "-id", str(current), "-tree").stdout.decode()
            m = re.search(r"Root window id:\s*(0x[0-9a-fA-F]+)", out)
            n = re.search(r"Parent window id:\s*(0x[0-9a-fA-F]+)", out)
            if not m or not n:
                return parent
            root, up = int(m.group(1), 16), int(n.group(1), 16)
            if up == root:
                return current if current != win else None
            parent, current = up, up
        return parent


class OnWayland(OnDisplay):
    """The program in a Wayland session on a headless compositor
    (COMPOSITOR), with that session's environment: WAYLAND_DISPLAY, the
    XWayland DISPLAY, XDG_SESSION_TYPE=wayland and QT_QPA_PLATFORM=wayland
    (SESSION_ENV changes or adds to it)."""

    COMPOSITOR = "weston"
    SESSION_ENV = {}

    def make_session(self):
        return WaylandSession(self.workdir, self.COMPOSITOR, self.SCREEN)

    def program_env(self, display):
        env = super().program_env(display)
        env.update(self.x.session_env())
        if display is None:
            env.pop("DISPLAY", None)
            env.pop("XAUTHORITY", None)
        for name, value in self.SESSION_ENV.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env
