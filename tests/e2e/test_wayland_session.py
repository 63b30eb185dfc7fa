# SPDX-License-Identifier: MIT
"""A Wayland session's environment: the program on XWayland under weston,
mutter and KWin whatever the session asks of Qt, the position it saves
there, a session without XWayland, and the window systems that cannot
start."""

from harness import *  # noqa: F401,F403
from compositors import OnWayland

# What Wayland sessions export for Qt, alone and with a fall-back.
SESSION_PLATFORMS = ("wayland", "wayland;xcb")

START_AT = (201, 133)
START_INI = ini_at(START_AT[0], START_AT[1])

NEEDS_XWAYLAND = b"vornic: cannot start: no X display: on Wayland Vornic needs XWayland " \
                 b"(DISPLAY is not set)\n"


def saved_position(ini):
    top = re.search(rb"\r\nWINDOW TOP=(-?\d+)\r\n", ini)
    left = re.search(rb"\r\nWINDOW LEFT=(-?\d+)\r\n", ini)
    return (int(left.group(1)) if left else None, int(top.group(1)) if top else None)


class WestonSession(OnWayland):
    """The program started with a Wayland session's environment runs on the
    session's XWayland, and saves where its frame really is."""

    COMPOSITOR = "weston"
    # weston's X window manager places windows itself: it takes no move
    # asked from outside, so only the start position can be checked there.
    MOVES = False
    # Headless weston has no seat: its XWayland ends at the first pointer
    # warp, so the session ends the program instead, as a log-out does.
    CLICKS = False
    MOVE_TO = (250, 170)
    CTEST_TIMEOUT = 120

    @keep_evidence
    def test_runs_on_xwayland_and_saves_the_real_frame(self):
        for platform in SESSION_PLATFORMS:
            with self.subTest(QT_QPA_PLATFORM=platform):
                # On Wayland itself there would be no X window to find.
                win = self.start_program(START_INI, env={"QT_QPA_PLATFORM": platform})
                self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal",
                              state=lambda: self.x.wm_state(win))
                self.assertEqual(self.x.requested_position(win), START_AT)
                expected = START_AT
                if self.MOVES:
                    self.assertEqual(self.settled_geometry(win)["frame"], START_AT)
                    time.sleep(settled())
                    self.x.tool("xdotool", "windowmove", str(win), *map(str, self.MOVE_TO))
                    self.wait_for("the frame moved", lambda: (self.x.geometry(win) or {}).get(
                        "frame") == self.MOVE_TO, state=lambda: self.x.geometry(win))
                    expected = self.MOVE_TO
                time.sleep(settled())
                if self.CLICKS:
                    self.close_via_button(win)
                    self.assertEqual(self.wait_exit(), 0)
                else:
                    self.proc.send_signal(signal.SIGTERM)
                    self.assertEqual(self.wait_exit(), 128 + signal.SIGTERM)
                note(f"{self.COMPOSITOR}, {platform}: saved {saved_position(self.read_ini())}")
                self.assertEqual(saved_position(self.read_ini()), expected)
                os.unlink(self.ini)


    @keep_evidence
    def test_started_minimised_writes_back_the_position_read(self):
        # Never shown, the window has no frame whose place could be read.
        win = self.start_program(START_INI.replace(b"START MINIMIZED=NO", b"START MINIMIZED=YES"))
        self.wait_for("a window state", lambda: self.x.wm_state(win))
        time.sleep(settled())
        # weston's window manager shows it all the same.
        note(f"{self.COMPOSITOR}: started {self.x.wm_state(win)}")
        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(), 128 + signal.SIGTERM)
        self.assertEqual(saved_position(self.read_ini()), START_AT)


@cases_of(WestonSession)
class MutterSession(WestonSession):
    """The same under mutter, GNOME's compositor, which takes moves."""

    COMPOSITOR = "mutter"
    MOVES = True
    CLICKS = True
    ACCESSIBLE = True


@cases_of(WestonSession)
class KWinSession(WestonSession):
    """The same under KWin, KDE's compositor."""

    COMPOSITOR = "kwin"
    MOVES = True
    CLICKS = True
    ACCESSIBLE = True


class WaylandWithoutXWayland(OnWayland):
    """A Wayland session without an X display: the program says in one line
    that it needs XWayland."""

    def test_one_line_says_xwayland_is_needed(self):
        for platform in SESSION_PLATFORMS + (None, "xcb"):
            with self.subTest(QT_QPA_PLATFORM=platform):
                env = self.program_env(None)
                if platform is None:
                    env.pop("QT_QPA_PLATFORM", None)
                else:
                    env["QT_QPA_PLATFORM"] = platform
                res = run([self.exe], timeout=30, env=env)
                self.assertEqual(res.returncode, 1, res.stderr)
                self.assertEqual(res.stderr, NEEDS_XWAYLAND)
                self.assertEqual(res.stdout, b"")
                self.assertFalse(os.path.exists(self.ini), "a settings file was written")


class PlatformsThatCannotStart(ProgramCase):
    """Every window system chosen in QT_QPA_PLATFORM that cannot start here
    ends the program with one line and exit code 1, never Qt's abort."""

    # No frame buffer, no GPU, no Wayland compositor, no such plug-in.
    PLATFORMS = ("linuxfb", "linuxfb:fb=/dev/nonesuch", "eglfs", "minimalegl", "nonesuch",
                 "nonesuch;alsono")

    def test_one_line_and_exit_code_1(self):
        for platform in self.PLATFORMS:
            with self.subTest(QT_QPA_PLATFORM=platform):
                env = self.program_env(None)
                env["QT_QPA_PLATFORM"] = platform
                res = run([self.exe], timeout=30, env=env)
                self.assertEqual(res.returncode, 1, res.stderr)
                self.assertEqual(res.stderr, f'vornic: cannot start: the window system '
                                 f'"{platform}" set in QT_QPA_PLATFORM does not start\n'
                                 .encode())
                self.assertEqual(res.stdout, b"")
                self.assertFalse(os.path.exists(self.ini), "a settings file was written")

    def test_wayland_without_a_compositor_asks_for_an_x_display(self):
        # No session either: the plain line of a machine without a display.
        for platform in ("wayland", "wayland-egl", "wayland;xcb"):
            with self.subTest(QT_QPA_PLATFORM=platform):
                env = self.program_env(None)
                env["QT_QPA_PLATFORM"] = platform
                res = run([self.exe], timeout=30, env=env)
                self.assertEqual(res.returncode, 1, res.stderr)
                self.assertEqual(res.stderr,
                                 b"vornic: cannot start: no X display (DISPLAY is not set)\n")

    def test_wayland_choice_with_an_x_display_that_does_not_open(self):
        display = unused_display()
        env = self.program_env(display)
        env["QT_QPA_PLATFORM"] = "wayland"
        res = run([self.exe], timeout=30, env=env)
        self.assertEqual(res.returncode, 1, res.stderr)
        self.assertEqual(res.stderr, f"vornic: cannot start: cannot open display {display}\n"
                         .encode())
