# SPDX-License-Identifier: MIT
"""A keyboard-only user: Space and Enter on the buttons, the minutes field on the Set page."""

from harness import *  # noqa: F401,F403


class KeyboardCase(OnDisplay):
    # The pages and the focus are read through the accessibility tree.
    ACCESSIBLE = True

    def start_on_timer_page(self, ini=None):
        win = self.start_program(ini)
        self.wait_for("the window shown", lambda: self.x.wm_state(win) == "Normal")
        self.wait_page("Timer")
        return win


class KeyboardOnly(KeyboardCase):
    """The window used with the keyboard alone."""

    @keep_evidence
    def test_space_after_a_start_from_the_set_page_presses_start(self):
        win = self.start_on_timer_page()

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


class PageKeys(KeyboardCase):
    """Ctrl+PageDown and Ctrl+PageUp turn the pages, as Ctrl+Tab does."""

    @keep_evidence
    def test_ctrl_page_down_and_up_turn_the_pages_round(self):
        win = self.start_on_timer_page()
        # The Set page's own focus: the minutes field, its content selected.
        self.x.keys("ctrl+Next")
        self.wait_page("Set")
        self.wait_focus("Minutes", "text", "the minutes field with the focus")
        # From the fields too, which leave the key to the pages.
        self.x.keys("ctrl+Next")
        self.wait_page("Alarm")
        self.wait_focus("Wav File for Alarm", "text", "the WAV field with the focus")
        self.x.keys("ctrl+Next")
        self.wait_page("About")
        # Round past the last page, and back past the first.
        self.x.keys("ctrl+Next")
        self.wait_page("Timer")
        self.x.keys("ctrl+Prior")
        self.wait_page("About")
        self.x.keys("ctrl+Prior", "ctrl+Prior")
        self.wait_page("Set")
        self.wait_focus("Minutes", "text", "the minutes field with the focus again")
        self.x.keys("4", "Return")
        self.wait_for("the count set from the field", lambda: (lambda v: v is not None and
                      3 * 60 < v <= 4 * 60)(count_seconds(self.x.icon_name(win))),
                      state=lambda: self.x.icon_name(win))
        self.wait_page("Timer")
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class SetPage(KeyboardCase):
    """Starting a new count from the Set page."""

    @keep_evidence
    def test_typed_minutes_start_on_timer_page(self):
        win = self.start_on_timer_page()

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


class EnterOnButtons(KeyboardCase):
    """Enter and keypad Enter press the push button that has the focus."""

    def count_holds(self, win, seconds=2.5):
        first = self.x.icon_name(win)
        time.sleep(seconds)
        return self.x.icon_name(win) == first

    @keep_evidence
    def test_enter_presses_the_focused_button(self):
        win = self.start_on_timer_page(DEFAULT_INI.replace(b"START TIME=30", b"START TIME=20"))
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
