# SPDX-License-Identifier: MIT
"""Snapping on the desktops' own setups: a screen split into two monitors
with panels on them, where each monitor's own work area counts at every
scale factor; and the keyboard moves of other window managers."""

from harness import *  # noqa: F401,F403

DOCK_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dock_window.py")

# 2600 x 900 split in two; panels 30 px on top and 40 px on the left of the
# left monitor, 25 px at the bottom of the right one.
SPLIT_SCREEN = (2600, 900)
LEFT_MONITOR = (0, 0, 1300, 900)
RIGHT_MONITOR = (1300, 0, 1300, 900)
TOP_PANEL, LEFT_PANEL, BOTTOM_PANEL = 30, 40, 25
# Each panel: its window (x, y, w, h) and its _NET_WM_STRUT_PARTIAL (left,
# right, top, bottom, then the start and end of each along its edge),
# counted from the screen's edges as struts are.
PANELS = (
    ((0, 0, 1300, TOP_PANEL), (0, 0, TOP_PANEL, 0, 0, 0, 0, 0, 0, 1299, 0, 0)),
    ((0, TOP_PANEL, LEFT_PANEL, 900 - TOP_PANEL),
     (LEFT_PANEL, 0, 0, 0, TOP_PANEL, 899, 0, 0, 0, 0, 0, 0)),
    ((1300, 900 - BOTTOM_PANEL, 1300, BOTTOM_PANEL),
     (0, 0, 0, BOTTOM_PANEL, 0, 0, 0, 0, 0, 0, 1300, 2599)),
)

# Adds an atom to the window manager's _NET_SUPPORTED, as one that keeps
# that property says (xprop writes a list of atoms as one atom's name).
ADD_SUPPORTED = r"""
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                              ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
atom = (ctypes.c_long * 1)(x.XInternAtom(d, sys.argv[1].encode(), 0))
# 4: XA_ATOM; 2: PropModeAppend
x.XChangeProperty(d, x.XDefaultRootWindow(d), x.XInternAtom(d, b"_NET_SUPPORTED", 0), 4, 32, 2,
                  atom, 1)
x.XSync(d, 0)
"""

# The work areas' edges: the left monitor's from its panels, the right one's
# down to its bottom panel. The monitors meet at 1300.
L_LEFT, L_TOP, L_RIGHT, L_BOTTOM = LEFT_PANEL, TOP_PANEL, 1300, 900
R_LEFT, R_TOP, R_RIGHT, R_BOTTOM = 1300, 0, 2600, 900 - BOTTOM_PANEL

# Where the user drops the frame and where it must end up, both from the
# frame's size (w, h) at the scale in use; the frame's middle tells its
# monitor.
MOVES = (
    ("left monitor, well inside", lambda w, h: (600, 400), None),
    ("left panel's edge, 6 in", lambda w, h: (L_LEFT + 6, 300), lambda w, h: (L_LEFT, 300)),
    ("left panel's edge, 7 over it", lambda w, h: (L_LEFT - 7, 310), lambda w, h: (L_LEFT, 310)),
    ("left panel's edge, 11 in", lambda w, h: (L_LEFT + 11, 320), None),
    ("the screen's left edge under the panel", lambda w, h: (5, 330), None),
    ("5 beyond the screen's left edge", lambda w, h: (-5, 340), None),
    ("top panel's edge, 8 in", lambda w, h: (500, L_TOP + 8), lambda w, h: (500, L_TOP)),
    ("top panel's edge, 9 over it", lambda w, h: (510, L_TOP - 9), lambda w, h: (510, L_TOP)),
    ("5 above the screen, under the top panel", lambda w, h: (520, -5), None),
    ("the screen's top edge under the panel", lambda w, h: (530, 4), None),
    ("top panel's edge, 11 in", lambda w, h: (540, L_TOP + 11), None),
    ("left monitor's bottom, 7 in",
     lambda w, h: (550, L_BOTTOM - h - 7), lambda w, h: (550, L_BOTTOM - h)),
    ("left monitor's bottom, 10 below",
     lambda w, h: (560, L_BOTTOM - h + 10), lambda w, h: (560, L_BOTTOM - h)),
    ("the other monitor's panel is not this one's",
     lambda w, h: (570, R_BOTTOM - h + 3), None),
    ("inner edge from the left, 6 in",
     lambda w, h: (L_RIGHT - w - 6, 400), lambda w, h: (L_RIGHT - w, 400)),
    ("inner edge from the left, 9 over it",
     lambda w, h: (L_RIGHT - w + 9, 410), lambda w, h: (L_RIGHT - w, 410)),
    ("left work area's top-left corner",
     lambda w, h: (L_LEFT + 3, L_TOP + 5), lambda w, h: (L_LEFT, L_TOP)),
    ("left work area's corner, 10 over both panels",
     lambda w, h: (L_LEFT - 10, L_TOP - 10), lambda w, h: (L_LEFT, L_TOP)),
    ("near the screen's corner under both panels", lambda w, h: (5, 6), None),
    ("left work area's top-right corner",
     lambda w, h: (L_RIGHT - w - 4, L_TOP + 2), lambda w, h: (L_RIGHT - w, L_TOP)),
    ("left work area's bottom-left corner",
     lambda w, h: (L_LEFT - 3, L_BOTTOM - h - 5), lambda w, h: (L_LEFT, L_BOTTOM - h)),
    ("left work area's bottom-right corner",
     lambda w, h: (L_RIGHT - w + 3, L_BOTTOM - h + 4), lambda w, h: (L_RIGHT - w, L_BOTTOM - h)),
    ("left panel's edge, top panel 11 away",
     lambda w, h: (L_LEFT + 2, L_TOP + 11), lambda w, h: (L_LEFT, L_TOP + 11)),

    ("right monitor, well inside", lambda w, h: (1800, 400), None),
    ("inner edge from the right, 7 in", lambda w, h: (R_LEFT + 7, 300), lambda w, h: (R_LEFT, 300)),
    ("inner edge from the right, 6 over it",
     lambda w, h: (R_LEFT - 6, 310), lambda w, h: (R_LEFT, 310)),
    ("right monitor's top, 6 in", lambda w, h: (1700, 6), lambda w, h: (1700, 0)),
    ("right monitor's top, 8 above", lambda w, h: (1710, -8), lambda w, h: (1710, 0)),
    ("the other monitor's top panel is not this one's", lambda w, h: (1720, L_TOP + 3), None),
    ("the other monitor's left panel is not this one's",
     lambda w, h: (R_LEFT + LEFT_PANEL + 3, 320), None),
    ("right monitor's right edge, 5 in",
     lambda w, h: (R_RIGHT - w - 5, 330), lambda w, h: (R_RIGHT - w, 330)),
    ("right monitor's right edge, 9 over it",
     lambda w, h: (R_RIGHT - w + 9, 340), lambda w, h: (R_RIGHT - w, 340)),
    ("bottom panel's edge, 6 in",
     lambda w, h: (1730, R_BOTTOM - h - 6), lambda w, h: (1730, R_BOTTOM - h)),
    ("bottom panel's edge, 8 over it",
     lambda w, h: (1740, R_BOTTOM - h + 8), lambda w, h: (1740, R_BOTTOM - h)),
    ("the screen's bottom under the panel, 4 in", lambda w, h: (1750, 900 - h - 4), None),
    ("the screen's bottom under the panel, 3 over it", lambda w, h: (1760, 900 - h + 3), None),
    ("bottom panel's edge, 11 in", lambda w, h: (1770, R_BOTTOM - h - 11), None),
    ("right work area's top-left corner",
     lambda w, h: (R_LEFT + 4, 5), lambda w, h: (R_LEFT, 0)),
    ("right work area's bottom-left corner",
     lambda w, h: (R_LEFT + 2, R_BOTTOM - h - 9), lambda w, h: (R_LEFT, R_BOTTOM - h)),
    ("right work area's bottom-right corner",
     lambda w, h: (R_RIGHT - w - 3, R_BOTTOM - h + 2), lambda w, h: (R_RIGHT - w, R_BOTTOM - h)),
    ("right edge, the screen's bottom under the panel",
     lambda w, h: (R_RIGHT - w + 4, 900 - h - 2), lambda w, h: (R_RIGHT - w, 900 - h - 2)),
    ("right monitor's top-right corner",
     lambda w, h: (R_RIGHT - w - 1, -3), lambda w, h: (R_RIGHT - w, 0)),

    ("across the inner edge, its middle on the right monitor",
     lambda w, h: (R_LEFT - w // 2 + 20, L_TOP + 4), None),
)


class TwoMonitorsWithPanels(OnDisplay):
    """A move snaps to the work area of the monitor the frame's middle is on:
    that monitor less its own panels. The edges where the monitors meet snap
    as the screen's edges do."""

    SCREEN = SPLIT_SCREEN
    MONITORS = (LEFT_MONITOR, RIGHT_MONITOR)
    CTEST_TIMEOUT = 240
    SCALES = {"1": {}, "1.25": {"QT_SCALE_FACTOR": "1.25"}, "1.5": {"QT_SCALE_FACTOR": "1.5"},
              "2": {"QT_SCALE_FACTOR": "2"}}

    def start_panels(self):
        for (x, y, w, h), strut in PANELS:
            proc = subprocess.Popen(
                [SYSTEM_PYTHON, DOCK_WINDOW, *(str(v) for v in (x, y, w, h, *strut))],
                env=self.x.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, start_new_session=True)
            self.addCleanup(stop_process, proc)
            if not proc.stdout.readline().strip():
                self.fail(f"the panel did not start: {proc.stderr.read().decode()}")
        # The window manager has taken the three on when it lists them.
        self.wait_for("the panels taken on", lambda: len(self.x.clients()) == len(PANELS))

    def check_moves(self, scale):
        self.start_panels()
        win = self.start_program(DEFAULT_INI, env=self.SCALES[scale])
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        fw, fh = self.settled_geometry(win)["frame_size"]
        time.sleep(placed())
        frame = self.x.frame_of(win)
        self.assertIsNotNone(frame, "no window manager frame")
        wrong = []
        for what, drop, snapped in MOVES:
            to = drop(fw, fh)
            expected = (snapped or drop)(fw, fh)
            self.x.tool("xdotool", "windowmove", str(frame), str(to[0]), str(to[1]))
            if expected != to:
                # Snapped within the wait, or not at all.
                deadline = time.monotonic() + at_rest()
                while (self.x.geometry(win) or {}).get("frame") != expected:
                    if time.monotonic() > deadline:
                        break
                    time.sleep(0.05)
            time.sleep(at_rest())
            ended = (self.x.geometry(win) or {}).get("frame")
            if ended != expected:
                wrong.append(f"{what}: dropped at {to}, ended at {ended}, not {expected}")
        note(f"scale {scale}, frame {fw} x {fh}: {len(wrong)} of {len(MOVES)} moves wrong")
        if wrong:
            self.fail(f"{len(wrong)} of {len(MOVES)} moves ended wrong:\n" + "\n".join(wrong))

    @keep_evidence
    def test_the_window_managers_own_work_areas_count_over_the_struts(self):
        # As mutter publishes them: one rectangle for each monitor. Left
        # behind by a window manager that no longer says it keeps them, they
        # do not count.
        self.start_panels()
        self.x.tool("xprop", "-root", "-f", "_GTK_WORKAREAS_D0", "32c", "-set",
                    "_GTK_WORKAREAS_D0", "0, 50, 1300, 850, 1300, 0, 1250, 900")
        win = self.start_program()
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        fw, fh = self.settled_geometry(win)["frame_size"]
        time.sleep(placed())
        frame = self.x.frame_of(win)
        self.x.tool("xdotool", "windowmove", str(frame), "6", "57")
        time.sleep(at_rest())
        self.assertEqual(self.x.geometry(win)["frame"], (6, 57), "left-behind work areas counted")
        res = run([SYSTEM_PYTHON, "-c", ADD_SUPPORTED, "_GTK_WORKAREAS"], env=self.x.env())
        self.assertEqual(res.returncode, 0, res.stderr.decode())
        for to, snapped in (((7, 58), (0, 50)),
                            ((2550 - fw - 4, 893 - fh), (2550 - fw, 900 - fh))):
            self.x.tool("xdotool", "windowmove", str(frame), str(to[0]), str(to[1]))
            self.wait_for(f"the frame snapped from {to} to {snapped}",
                          lambda: self.x.geometry(win)["frame"] == snapped, interval=0.05,
                          state=lambda: self.x.geometry(win))
            time.sleep(at_rest())

    @keep_evidence
    def test_moves_snap_to_each_monitors_work_area_at_scale_1(self):
        self.check_moves("1")

    @keep_evidence
    def test_moves_snap_to_each_monitors_work_area_at_scale_1_25(self):
        self.check_moves("1.25")

    @keep_evidence
    def test_moves_snap_to_each_monitors_work_area_at_scale_1_5(self):
        self.check_moves("1.5")

    @keep_evidence
    def test_moves_snap_to_each_monitors_work_area_at_scale_2(self):
        self.check_moves("2")


class KeyboardMoveWithoutMotion(OnDisplay):
    """The window manager's keyboard move (Alt+F7) ended with Enter before a
    single step moves no frame; it is a move of the user's all the same and
    snaps. Its window menu opened and closed with Escape is no move."""

    WINDOW_MANAGER = None

    @keep_evidence
    def case_a_keyboard_move_without_motion_snaps(self):
        win = self.start_program(ini_at(3, 100))
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.assertEqual(self.settled_geometry(win)["frame"], (3, 100))
        time.sleep(settled())
        self.x.keys("alt+space")
        time.sleep(0.5)
        self.x.keys("Escape")
        time.sleep(at_rest())
        self.assertEqual(self.x.geometry(win)["frame"], (3, 100), "the window menu snapped")
        self.x.keys("alt+F7")
        time.sleep(0.5)
        self.x.keys("Return")
        self.wait_for("the frame snapped after the keyboard move",
                      lambda: self.x.geometry(win)["frame"] == (0, 100), interval=0.05,
                      state=lambda: self.x.geometry(win))
        time.sleep(at_rest())
        self.assertEqual(self.x.geometry(win)["frame"], (0, 100), "the snapped window moved on")


# The window managers that tell such a move by their grabs (openbox's is told
# from its window menu's by nothing the window hears).
keyboard_move = cases_of(KeyboardMoveWithoutMotion, "case_")


@keyboard_move
class KeyboardMoveWithoutMotionUnderXfwm4(KeyboardMoveWithoutMotion):
    WINDOW_MANAGER = "xfwm4"


@keyboard_move
class KeyboardMoveWithoutMotionUnderMetacity(KeyboardMoveWithoutMotion):
    WINDOW_MANAGER = "metacity"


@keyboard_move
class KeyboardMoveWithoutMotionUnderIcewm(KeyboardMoveWithoutMotion):
    WINDOW_MANAGER = "icewm"
