# SPDX-License-Identifier: MIT
"""Snapping to the work area, and positions at every scale factor."""

from harness import *  # noqa: F401,F403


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
        win = self.start_program(ini_at(3, 4))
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
        win = self.start_program(ini_at(3, 100))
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


class ScaledScreen(OnDisplay):
    """Scale factors, integer and fractional: the settings file counts the
    screen's own pixels, and snapping is exact to the pixel. Close is reached
    by the keyboard: at a scale factor Qt 6.4 reports controls' places to
    the accessibility bus in its own units, not the screen's pixels."""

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
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)

    def check_position_round_trip(self, name):
        ini = ini_at(self.LEFT, self.TOP)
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
        win = self.start_program(ini_at(50, 40),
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
