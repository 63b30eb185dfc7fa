# SPDX-License-Identifier: MIT
"""Starting and closing: the first run, start options, the display and platform checks, the ignored command line, and the settings written at the end."""

from harness import *  # noqa: F401,F403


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


class PlatformChoice(ProgramCase):
    """A window system chosen in QT_QPA_PLATFORM that cannot start."""

    def test_platform_that_does_not_start_is_named_in_one_line(self):
        # A Wayland choice means XWayland now (test_wayland_session.py).
        for platform in ("nonesuch", "linuxfb"):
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


class CommandLine(OnDisplay):
    """The program reads no command line: Qt's own options change nothing."""

    ACCESSIBLE = True

    INI = ini_at(101, 77)

    def start_with(self, args):
        with open(self.ini, "wb") as f:
            f.write(self.INI)
        log = open(os.path.join(self.workdir, "vornic.log"), "wb")
        self.addCleanup(log.close)
        self.proc = subprocess.Popen([self.exe] + args, cwd=self.workdir, env=self.start_env(),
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
                list(range(PAGE_Y + BUTTON_ROW_Y - 2, CLIENT_H)) for x in range(CLIENT_W)]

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
