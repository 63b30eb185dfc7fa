# SPDX-License-Identifier: MIT
"""What Orca says around the program's own commands: after a dialog has
ended, on Start and Stop, and on entering a control, each once."""

from harness import *  # noqa: F401,F403
from test_screen_reader import Orca


class OrcaFeedback(Orca):
    """Orca over the program: the main window goes on speaking after each
    modal dialog and the help window, and the commands say what they did."""

    def open_window(self, ini=DEFAULT_INI):
        opened = self.speech_after(lambda: self.start_program(ini, env={
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address}), "the window",
            ("Vornic frame", "Start push button"))
        self.assertIn("Start push button", opened)
        return self.x.windows_of(self.proc.pid)[0]

    def others(self, win):
        return [w for w in self.x.windows_of(self.proc.pid)
                if w != win and self.x.wm_state(w) == "Normal"]

    def dialog_ends(self, win, dialog, what):
        self.wait_for(f"{what} gone", lambda: dialog not in self.others(win), timeout=20)

    def tab_is_spoken(self, what, expected):
        """The failure, if any, of Tab landing on `expected` with Orca saying so."""
        heard = self.press("Tab", expected)
        return None if expected in heard else f"Tab after {what}: heard {heard!r}"

    @keep_evidence
    def test_file_dialog_gives_the_window_back_to_the_reader(self):
        open(os.path.join(self.workdir, "alarm.wav"), "wb").close()
        win = self.open_window()
        self.x.keys("ctrl+Tab", "ctrl+Tab")
        self.wait_page("Alarm")
        self.x.keys("Tab")
        self.wait_focus("Browse", "push button", "Browse with the focus")

        def completion_open():
            self.x.tool("xdotool", "type", "--delay", "100", "alarm.wav")
            # The name completion's list shows under the field.
            time.sleep(1.5)

        def click_open():
            x, y, w, h = self.wait_control("Open", "push button")["extents"]
            # The pointer rests on the button first: a click that came with
            # the move was lost.
            self.x.tool("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
            time.sleep(0.5)
            self.x.tool("xdotool", "click", "1")

        # Each way to end the dialog: what the user does in it, then the key.
        # After the first confirmation the dialog proposes the name chosen.
        ways = [
            ("Escape", lambda: None, "Escape"),
            ("Enter with the name completion open", completion_open, "Return"),
            ("Enter on the proposed name", lambda: None, "Return"),
            ("a click on Open", click_open, None),
        ]
        failures = []
        for what, act, key in ways:
            # Browse has the focus again after each: Shift+Tab from Test.
            heard = self.press("Return", "Open dialog")
            if "Open dialog" not in heard:
                failures.append(f"{what}: the dialog not announced: {heard!r}")
                break
            dialog = self.others(win)[0]
            act()
            if key:
                self.x.keys(key)
            self.dialog_ends(win, dialog, "the file dialog")
            failures.append(self.tab_is_spoken(what, "Test push button"))
            self.x.keys("shift+Tab")
            self.wait_focus("Browse", "push button", "Browse with the focus")
        self.assertEqual([f for f in failures if f], [])
        # The dialog was confirmed with the file, once with the mouse.
        self.assertTrue(self.wait_control("Use Wav File", "check box",
                                          ready=lambda c: "checked" in c["states"]))

    @keep_evidence
    def test_error_box_and_help_window_give_the_window_back_to_the_reader(self):
        # A folder where the settings file would go: the save fails.
        os.mkdir(self.ini)
        win = self.open_window(None)
        failures = []
        # Close from the Timer page: the error box, dismissed with Enter.
        self.press("Tab")
        heard = self.press("Tab", "Close push button")
        self.assertIn("Close push button", heard)
        self.assertIn("Unable to write", self.press("Return", "Unable to write"))
        box = self.others(win)[0]
        self.x.keys("Return")
        self.dialog_ends(win, box, "the error box")
        failures.append(self.tab_is_spoken("the error box", "Timer page tab"))

        # The help window, closed by Alt+F4 and by its menu's Close.
        for what, close in [
                ("Alt+F4", lambda help_win: self.x.keys("alt+F4")),
                ("the menu's Close", lambda help_win: self.x.tool(
                    "xdotool", "mousemove", "--window", str(help_win), "18", "10",
                    "click", "1"))]:
            self.press("shift+Tab")
            heard = self.press("F1", "Vornic Help frame")
            if "Vornic Help frame" not in heard:
                failures.append(f"F1: heard {heard!r}")
                continue
            help_win = self.others(win)[0]
            close(help_win)
            self.dialog_ends(win, help_win, "the help window")
            failures.append(self.tab_is_spoken(f"the help window closed by {what}",
                                               "Timer page tab"))
        self.assertEqual([f for f in failures if f], [])

    @keep_evidence
    def test_start_and_stop_say_what_changed_once(self):
        self.open_window()
        self.press("Tab", "Stop push button")
        stopped = self.press("Return", "Stopped at")
        self.assertRegex(stopped, r"Stopped at \d\d:\d\d")
        self.assertEqual(stopped.count("Stopped at"), 1, stopped)
        self.press("shift+Tab", "Start push button")
        started = self.press("Return", "Counting down")
        self.assertRegex(started, r"Counting down, \d\d:\d\d")
        self.assertEqual(started.count("Counting down"), 1, started)
        # The count goes on without a word.
        before = len(self.utterances())
        time.sleep(4)
        self.assertEqual(self.utterances()[before:], [])

    @keep_evidence
    def test_each_control_is_spoken_once(self):
        self.open_window()
        self.press("Tab")
        self.press("Tab")
        self.press("Tab", "Timer page tab")
        failures = []
        # Into the minutes field by the page's own focus and by Tab, out of
        # it with Tab, and into the Set page from its tab.
        for key, expected in [("Right", "Minutes text"), ("Tab", "Start push button"),
                              ("Tab", "Set page tab"), ("Tab", "Alarm On"),
                              ("Tab", "Start Running"), ("Tab", "Start Minimized"),
                              ("Tab", "Count Down"), ("Tab", "Minutes text"),
                              ("Tab", "Start push button")]:
            heard = self.press(key, expected)
            if expected not in heard:
                failures.append(f"{key} to {expected}: heard {heard!r}")
            elif expected == "Minutes text" and heard.count("30") != 1:
                failures.append(f"the field's value not once: {heard!r}")
            elif "unselected" in heard.lower():
                failures.append(f"{key} to {expected}: the field's selection heard: {heard!r}")
        self.assertEqual(failures, [])
        # The pages' container is nothing to say.
        self.assertNotIn("layered pane", self.said())
