# SPDX-License-Identifier: MIT
"""The built-in help window's frame: its outer size, its place on the work
area and its least size, as the window manager draws it."""

from harness import *  # noqa: F401,F403

# The help window's frame at a scale factor of 1, and the least it shrinks to.
HELP_W, HELP_H = 600, 440
HELP_MIN_W, HELP_MIN_H = 250, 200


def scaled(value, scale):
    # Qt rounds half away from zero, as Python's round() does not.
    return int(value * scale + 0.5)


class HelpFrameCase(OnDisplay):
    """Help from the keyboard, and the help window's frame measured from
    outside: the client area (xwininfo) grown by _NET_FRAME_EXTENTS. Each
    class below runs it under one window manager and scale factor."""

    # A work area that is not the whole screen, so centring on the screen
    # would show.
    WORK_AREA = (40, 30, 984, 708)
    SCALE = None

    def program_env(self, display):
        env = super().program_env(display)
        if self.SCALE is not None:
            env["QT_SCALE_FACTOR"] = str(self.SCALE)
        return env

    def show_help(self, win):
        self.x.tool("xdotool", "windowactivate", "--sync", str(win))
        self.x.keys("F1")
        return self.wait_for("the help window shown", lambda: [
            w for w in self.x.windows_of(self.proc.pid)
            if w != win and self.x.title(w) == "Vornic Help"
            and self.x.wm_state(w) == "Normal"])[0]

    def frame(self, win):
        """The frame's (x, y, w, h) once it has stopped changing."""
        geo = self.settled_geometry(win)
        self.assertIsNotNone((self.x.props(win) or {}).get("_NET_FRAME_EXTENTS"),
                             "the window manager gave no frame extents")
        return (*geo["frame"], *geo["frame_size"])

    def min_size(self, win):
        p = self.x.props(win) or {}
        m = re.search(r"minimum size:\s*(\d+) by (\d+)", p.get("WM_NORMAL_HINTS") or "")
        return (int(m.group(1)), int(m.group(2))) if m else None

    def before_start(self):
        pass

    def work_area(self):
        out = self.x.tool("xprop", "-root", "-notype", "_NET_WORKAREA").stdout.decode()
        return tuple(int(v) for v in re.findall(r"-?\d+", out.partition("=")[2])[:4])

    def shrink(self, win, frame, border):
        """Far below the least size: by the frame's corner where it has a
        border to take, else as a program asks (which icewm would not
        limit)."""
        x, y, w, h = frame
        _, right, _, bottom = border
        if right < 3 or bottom < 3:
            self.x.tool("xdotool", "windowsize", str(win), "100", "50")
            return
        corner = (x + w - 2, y + h - 2)
        self.x.tool("xdotool", "mousemove", *map(str, corner), "mousedown", "1")
        for to in ((corner[0] - 40, corner[1] - 40), (x + 60, y + 40), (x + 50, y + 30)):
            time.sleep(0.1)
            self.x.tool("xdotool", "mousemove", *map(str, to))
        time.sleep(0.1)
        self.x.tool("xdotool", "mouseup", "1")

    def check_frame(self):
        scale = self.SCALE or 1
        self.x.set_work_area(*self.WORK_AREA)
        # mutter writes its own over it a moment later: start once it holds.
        last = [None]

        def same_twice():
            area = self.work_area()
            held = area if area == last[0] else None
            last[0] = area
            return held

        self.wait_for("a settled work area", same_twice, interval=0.5, state=lambda: last[0])
        self.before_start()
        win = self.start_program()
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.settled_geometry(win)
        help_win = self.show_help(win)
        x, y, w, h = self.frame(help_win)
        border = self.x.frame_extents(help_win)
        # As the window manager keeps it: mutter writes its own over ours.
        wx, wy, ww, wh = area = self.work_area()
        note(f"{self.WINDOW_MANAGER} at scale {scale}: frame {w}x{h} at {x},{y}, "
             f"border {border}, work area {area}")
        # Qt lets the window manager size the window in steps of the scale
        # factor, rounded, so a border of an odd height costs a pixel there.
        step = max(1, int(scale + 0.5))
        want = (min(scaled(HELP_W, scale), ww), min(scaled(HELP_H, scale), wh))
        self.assertTrue(want[0] - step < w <= want[0] and want[1] - step < h <= want[1],
                        f"the frame's outer size {w}x{h}, wanted {want[0]}x{want[1]}")
        # Centred to the pixel: an odd remainder may fall either side.
        self.assertLessEqual(abs((x - wx) - (wx + ww - (x + w))), step, f"frame at x {x}")
        self.assertLessEqual(abs((y - wy) - (wy + wh - (y + h))), step, f"frame at y {y}")

        # The least size is the frame's: the client area's less the border.
        least = (scaled(HELP_MIN_W, scale), scaled(HELP_MIN_H, scale))
        hint = self.min_size(help_win)
        self.assertIsNotNone(hint, "no minimum size hint")
        frame_least = (hint[0] + border[0] + border[1], hint[1] + border[2] + border[3])
        note(f"minimum size hint {hint}: a frame of {frame_least}")
        # Qt's own units may not name every pixel at a scale other than 1.
        slack = 0 if scale == 1 else step
        self.assertTrue(least[0] <= frame_least[0] <= least[0] + slack
                        and least[1] <= frame_least[1] <= least[1] + slack,
                        f"the least frame {frame_least}, wanted {least}")

        self.shrink(help_win, (x, y, w, h), border)
        time.sleep(settled())
        shrunk = self.frame(help_win)
        note(f"shrunk: frame {shrunk[2]}x{shrunk[3]}")
        self.assertTrue(shrunk[2] >= least[0] and shrunk[3] >= least[1],
                        f"frame {shrunk[2]}x{shrunk[3]} below {least}")

        # Closed by its menu's Close and shown again: where and as large as
        # it was left.
        self.x.tool("xdotool", "mousemove", "--window", str(help_win), str(scaled(18, scale)),
                    str(scaled(10, scale)), "click", "1")
        self.wait_for("the help window hidden", lambda: self.x.wm_state(help_win) != "Normal")
        self.assertIsNone(self.proc.poll(), "the program ended")
        help_win = self.show_help(win)
        self.assertEqual(self.frame(help_win), shrunk)

    @keep_evidence
    def case_frame_is_its_size_centred_and_keeps_its_minimum(self):
        self.check_frame()


# Gives a class the frame's case under its window manager.
help_frame = cases_of(HelpFrameCase, "case_")


@help_frame
class HelpFrame(HelpFrameCase):
    """Under openbox, the harness's window manager."""


@help_frame
class HelpFrameXfwm4(HelpFrameCase):
    WINDOW_MANAGER = "xfwm4"


@help_frame
class HelpFrameMetacity(HelpFrameCase):
    WINDOW_MANAGER = "metacity"


@help_frame
class HelpFrameIcewm(HelpFrameCase):
    WINDOW_MANAGER = "icewm"


@help_frame
class HelpFrameMutter(HelpFrameCase):
    WINDOW_MANAGER = "mutter"


@help_frame
class HelpFrameKwin(HelpFrameCase):
    WINDOW_MANAGER = "kwin_x11"


class HelpFrameScaled(HelpFrameCase):
    """Sizes in the screen's pixels: the layout's, scaled by Qt's factor."""

    SCREEN = (2048, 1536)
    WORK_AREA = (40, 30, 2008, 1476)

    @keep_evidence
    def test_frame_at_scale_1_25(self):
        self.SCALE = 1.25
        self.check_frame()

    @keep_evidence
    def test_frame_at_scale_1_5(self):
        self.SCALE = 1.5
        self.check_frame()

    @keep_evidence
    def test_frame_at_scale_2(self):
        self.SCALE = 2
        self.check_frame()


class HelpFrameXfwm4Scaled(HelpFrameCase):
    WINDOW_MANAGER = "xfwm4"
    SCALE = 1.5
    SCREEN = (2048, 1536)
    WORK_AREA = (40, 30, 2008, 1476)

    @keep_evidence
    def test_frame_at_scale_1_5(self):
        self.check_frame()


class HelpFrameOverTheWorkArea(HelpFrameCase):
    """At scale 2 on a small screen the frame is cut to the work area, so its
    title bar stays within reach."""

    SCALE = 2

    @keep_evidence
    def test_frame_fits_the_work_area(self):
        self.check_frame()


@help_frame
class HelpFrameToldOnceFramed(HelpFrameCase):
    """A window manager that tells the border only once it has framed the
    window: openbox, no longer offering to tell it before."""

    def before_start(self):
        out = self.x.tool("xprop", "-root", "_NET_SUPPORTED").stdout.decode()
        atoms = [a.strip() for a in out.partition("=")[2].split(",")]
        self.assertIn("_NET_REQUEST_FRAME_EXTENTS", atoms)
        atoms.remove("_NET_REQUEST_FRAME_EXTENTS")
        self.x.tool("xprop", "-root", "-f", "_NET_SUPPORTED", "32a", "-set", "_NET_SUPPORTED",
                    ", ".join(atoms))
