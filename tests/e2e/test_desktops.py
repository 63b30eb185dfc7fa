# SPDX-License-Identifier: MIT
"""The desktops' own window managers and compositors: GNOME's mutter and
gnome-shell and KDE's KWin, on X11 (Xvfb) and on Wayland with XWayland. A
window the user minimised shows the count as its title, "Start Minimized"
starts it minimised and nothing else, and the alarm brings it back to the
user: mapped, WM_STATE Normal, not _NET_WM_STATE_HIDDEN, the active window
and stacked above the window the user was in."""

import harness
from compositors import OnWayland, WaylandSession
from harness import *  # noqa: F401,F403

# gnome-shell as an X11 window manager, with a session bus of its own.
harness.WINDOW_MANAGERS.setdefault(
    "gnome-shell", ["dbus-run-session", "--", "gnome-shell", "--x11", "--replace",
                    "--sm-disable"])

# A count of one minute: the shortest that leaves time to minimise the window.
ONE_MINUTE = b"[SETTINGS]\r\nSTART TIME=1\r\nSTART RUNNING=YES\r\n"


def needs_gnome_shell():
    if shutil.which("gnome-shell") is None:
        raise unittest.SkipTest("gnome-shell is not installed")


class GnomeShellCase:
    """A case on gnome-shell. It asks the system bus for logind at start and ends when
    there is none: a private bus stands in for it (nobody answers on it,
    which gnome-shell takes as no logind)."""

    def system_bus(self):
        address, pid = start_session_bus()
        self.addCleanup(stop_session_bus, pid)
        return address

    # The gnome-shell session of the case's display server.
    GNOME_SESSION = None

    def make_session(self):
        needs_gnome_shell()
        return self.GNOME_SESSION(self.workdir, self.SCREEN, self.system_bus())


def leave_overview(session, log):
    """gnome-shell opens in its overview, where it activates no window; the
    user leaves it as after logging in."""
    deadline = time.monotonic() + 30
    while True:
        try:
            with open(log, "rb") as f:
                if b"GNOME Shell started" in f.read():
                    break
        except OSError:
            pass
        if time.monotonic() > deadline:
            raise RuntimeError("gnome-shell did not start within 30 s")
        time.sleep(0.1)
    time.sleep(1)
    if hasattr(session, "leave_overview"):
        session.leave_overview()
    else:
        session.tool("xdotool", "key", "Escape")


class GnomeShellX11Session(XSession):
    def __init__(self, workdir, screen, system_bus):
        super().__init__(workdir, "gnome-shell", screen)
        self.system_bus = system_bus

    def start(self):
        super().start()
        leave_overview(self, os.path.join(self.workdir, "gnome-shell.log"))

    def wm_env(self):
        env = super().wm_env()
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus
        return env


class GnomeShellWaylandSession(WaylandSession):
    """gnome-shell takes mutter's headless options."""

    def __init__(self, workdir, screen, system_bus):
        super().__init__(workdir, "mutter", screen)
        self.system_bus = system_bus

    def _command_mutter(self, binary):
        # On a session bus of the case's own, to ask it to leave its overview.
        self.session_bus, self.session_bus_pid = start_session_bus()
        command = super()._command_mutter(shutil.which("gnome-shell"))
        # Without dbus-run-session, and without the command it would run
        # after XWayland, which gnome-shell does not take.
        command = command[command.index("--") + 1:]
        return command[:command.index("--")]

    def compositor_env(self):
        env = super().compositor_env()
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus
        if getattr(self, "session_bus", None):
            env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus
        return env

    def start(self):
        super().start()
        leave_overview(self, self.log)

    def stop(self):
        super().stop()
        if getattr(self, "session_bus_pid", None):
            stop_session_bus(self.session_bus_pid)

    def leave_overview(self):
        """Keys sent through XWayland do not reach the shell itself: its
        session bus does."""
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.session_bus)
        return run(["dbus-send", "--session", "--print-reply", "--dest=org.gnome.Shell",
                    "/org/gnome/Shell", "org.freedesktop.DBus.Properties.Set",
                    "string:org.gnome.Shell", "string:OverviewActive", "variant:boolean:false"],
                   env=env)

    def _wait_display(self):
        """gnome-shell runs no command of ours once XWayland is up: its
        XWayland's own command line names the display and authority."""
        deadline = time.monotonic() + 30
        while True:
            self._check_running("before its X display was there")
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    if os.getsid(int(pid)) != self.proc.pid:
                        continue
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        argv = f.read().decode(errors="replace").split("\0")
                except OSError:
                    continue
                if not os.path.basename(argv[0]).startswith("Xwayland"):
                    continue
                display = next((a for a in argv if re.fullmatch(r":\d+", a)), None)
                auth = argv[argv.index("-auth") + 1] if "-auth" in argv[:-1] else None
                if display and os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                    return display, auth
            if time.monotonic() > deadline:
                raise RuntimeError("gnome-shell offered no X display within 30 s")
            time.sleep(0.1)


class DesktopCases:
    """The cases every desktop runs; a class takes them with @desktop."""

    # The alarm cases wait out a minute's count.
    CTEST_TIMEOUT = 180

    def other_window(self):
        """Another client window (xlogo), shown and active, as the window
        the user works in."""
        before = set(self.x.clients())
        proc = subprocess.Popen(["xlogo"], env=self.x.env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.addCleanup(stop_process, proc)
        new = self.wait_for("the other window", lambda: set(self.x.clients()) - before)
        other = new.pop()
        self.wait_for("the other window shown", lambda: self.x.wm_state(other) == "Normal")
        return other

    def window_state(self, win):
        """What the window manager and the server say of the window."""
        p = parse_xprop(self.x.tool("xprop", "-id", str(win), "-notype", "WM_STATE",
                                    "_NET_WM_STATE").stdout.decode(errors="replace"))
        m = re.search(r"window state:\s*(\w+)", p.get("WM_STATE") or "")
        info = self.x.tool("xwininfo", "-id", str(win)).stdout.decode()
        mapped = re.search(r"Map State:\s*(\w+)", info)
        root = self.x.tool("xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW",
                           "_NET_CLIENT_LIST_STACKING").stdout.decode()
        active = re.search(r"_NET_ACTIVE_WINDOW.*?(0x[0-9a-fA-F]+)", root)
        stacking = re.search(r"_NET_CLIENT_LIST_STACKING[^\n]*", root)
        return {"wm_state": m.group(1) if m else None,
                "hidden": "_NET_WM_STATE_HIDDEN" in (p.get("_NET_WM_STATE") or ""),
                "mapped": mapped.group(1) if mapped else None,
                "active": int(active.group(1), 16) if active else None,
                "stacking": [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+",
                                                             stacking.group(0) if stacking
                                                             else "")],
                "title": self.x.title(win)}

    def brought_back(self, win, other):
        s = self.window_state(win)
        stack = s["stacking"]
        return (s["mapped"] == "IsViewable" and s["wm_state"] == "Normal" and not s["hidden"]
                and s["active"] == win and win in stack and other in stack
                and stack.index(win) > stack.index(other))

    def minimise_under(self, win, other):
        """The user goes to the other window and minimises ours (as a
        taskbar's menu does, the window not being active)."""
        self.x.tool("xdotool", "windowactivate", "--sync", str(other))
        self.wait_for("the other window active",
                      lambda: self.window_state(win)["active"] == other,
                      state=lambda: self.window_state(win))
        self.x.tool("xdotool", "windowminimize", "--sync", str(win))
        self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")

    def wait_title(self, win, pattern, what):
        return super().wait_title(win, pattern, what, state=lambda: self.window_state(win))

    @keep_evidence
    def case_minimised_window_shows_the_count(self):
        win = self.start_program(b"[SETTINGS]\r\nSTART TIME=30\r\n")
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.wait_title(win, LONG_TIME, "the time of day as the title")
        time.sleep(settled())
        # Minimised while active (the minimise button, Super+H) and while
        # another window is (a taskbar's menu), each restored by activation.
        for round_ in ("active", "inactive"):
            if round_ == "inactive":
                other = self.other_window()
                self.x.tool("xdotool", "windowactivate", "--sync", str(other))
                time.sleep(settled())
            self.x.tool("xdotool", "windowminimize", "--sync", str(win))
            self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
            self.wait_title(win, COUNT, f"the count as the minimised window's title ({round_})")
            time.sleep(settled())
            self.x.tool("xdotool", "windowactivate", str(win))
            self.wait_for("the window restored", lambda: self.x.wm_state(win) == "Normal")
            self.wait_title(win, LONG_TIME, f"the time of day as the title again ({round_})")
            time.sleep(settled())

    @keep_evidence
    def case_alarm_brings_back_a_window_minimised_under_another(self):
        other = self.other_window()
        win = self.start_program(ONE_MINUTE)
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        time.sleep(settled())
        self.minimise_under(win, other)
        self.wait_title(win, COUNT, "the count as the minimised window's title")
        self.wait_for("the alarm", lambda: self.x.icon_name(win) == "00:00", timeout=75,
                      interval=0.2)
        self.wait_for("the window brought back above the other, active",
                      lambda: self.brought_back(win, other), timeout=5,
                      state=lambda: (self.window_state(win), other))
        self.wait_title(win, LONG_TIME, "the time of day as the title of the restored window")

    @keep_evidence
    def case_alarm_brings_back_a_window_started_minimised(self):
        other = self.other_window()
        win = self.start_program(b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\n"
                                 b"START MINIMIZED=YES\r\n")
        self.wait_for("the window brought back above the other, active",
                      lambda: self.brought_back(win, other), timeout=10,
                      state=lambda: (self.window_state(win), other))

    @keep_evidence
    def case_start_minimized_is_minimised_and_nothing_else(self):
        win = self.start_program(b"[SETTINGS]\r\nSTART TIME=30\r\nSTART MINIMIZED=YES\r\n")
        # mutter takes the window on as Normal and minimises it a moment
        # later; from then on it must stay minimised, and only that.
        self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
        seen = []
        end = time.monotonic() + settled() + 1
        while time.monotonic() < end:
            s = self.window_state(win)
            seen.append((s["wm_state"], s["hidden"], s["mapped"]))
            time.sleep(0.1)
        note(f"(WM_STATE, hidden, map state) seen: {sorted(set(seen), key=str)}")
        self.assertEqual({(w, h) for w, h, _ in seen}, {("Iconic", True)},
                         "not minimised and hidden throughout")
        self.assertRegex(self.x.title(win) or "", COUNT, "the minimised title is not the count")
        # Restored by the user, it is shown and nothing else.
        self.x.tool("xdotool", "windowactivate", str(win))
        self.wait_for("the window restored, not hidden",
                      lambda: (lambda s: s["wm_state"] == "Normal" and not s["hidden"]
                               and s["mapped"] == "IsViewable")(self.window_state(win)),
                      state=lambda: self.window_state(win))
        self.wait_title(win, LONG_TIME, "the time of day as the title of the restored window")


# Gives a desktop's class the shared cases as its own test methods.
desktop = cases_of(DesktopCases, "case_")


@desktop
class MutterX11(DesktopCases, OnDisplay):
    WINDOW_MANAGER = "mutter"


@desktop
class KWinX11(DesktopCases, OnDisplay):
    WINDOW_MANAGER = "kwin_x11"


@desktop
class GnomeShellX11(DesktopCases, GnomeShellCase, OnDisplay):
    GNOME_SESSION = GnomeShellX11Session


class OnXWayland(OnWayland):
    # On XWayland, as the program is meant to run.
    SESSION_ENV = {"QT_QPA_PLATFORM": "xcb"}


@desktop
class MutterWayland(DesktopCases, OnXWayland):
    COMPOSITOR = "mutter"


@desktop
class KWinWayland(DesktopCases, OnXWayland):
    COMPOSITOR = "kwin"


@desktop
class GnomeShellWayland(DesktopCases, GnomeShellCase, OnXWayland):
    GNOME_SESSION = GnomeShellWaylandSession
