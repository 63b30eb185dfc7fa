# SPDX-License-Identifier: MIT
"""The window's life cycle with the window manager, and the sound at exit."""

from harness import *  # noqa: F401,F403


class WindowLifeCycle(OnDisplay):
    """Minimise, restore and move as the window manager does them for a user,
    after the window has been shown long enough to have settled."""

    ACCESSIBLE = True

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
