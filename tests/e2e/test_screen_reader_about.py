# SPDX-License-Identifier: MIT
"""What Orca says on the About page and in the help window, by keyboard only."""

from harness import *  # noqa: F401,F403
from test_screen_reader import Orca


class OrcaAbout(Orca):
    """The About page's link controls and the help window, from the keyboard,
    as Orca speaks them."""

    KEY_ECHO = Orca.KEY_ECHO | {"return", "space", "escape", "f10", "left", "up", "shift",
                                "left shift", "left control"}

    def start_recorded(self):
        """The program with a desktop opener that only writes down each
        address it is given, started as Orca hears it."""
        bin_dir = os.path.join(self.workdir, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        self.opened_log = os.path.join(self.workdir, "opened.txt")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> {self.opened_log}\n")
        os.chmod(opener, 0o755)
        env = {"DBUS_SESSION_BUS_ADDRESS": self.bus_address,
               "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")}
        return self.speech_after(lambda: self.start_program(DEFAULT_INI, env=env), "the window",
                                 ("Vornic frame", "Start push button"))

    def opened(self):
        try:
            with open(self.opened_log) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def to_about_tab(self):
        """From Start, over the Timer page's controls to the tabs and along
        them to the About page's tab (the Set page takes the focus to its
        minutes field, and Start there leads back to the tabs)."""
        for key, expected in (("Tab", "Stop"), ("Tab", "Close"), ("Tab", "Timer"),
                              ("Right", "Minutes"), ("Tab", "Start"), ("Tab", "Set"),
                              ("Right", "Alarm")):
            self.press(key, expected)
        heard = self.press("Right", "About", "page tab")
        self.assertIn("About page tab", heard)

    def assert_spoken(self, heard, name, role, key):
        self.assertRegex(heard, r"(^|\W)" + re.escape(name) + r"(\W|$)",
                         f"{key} to {name}: heard {heard!r}")
        self.assertIn(role, heard, f"{key} to {name} without its role: heard {heard!r}")

    @keep_evidence
    def test_about_stops_are_spoken_and_enter_opens_them(self):
        self.start_recorded()
        self.to_about_tab()
        # Each Tab with the control it lands on, in the page's reading order,
        # and round to the tabs again.
        stops = [("Help", "push button"), ("Pay by credit card or PayPal", "link"),
                 ("Home Page", "push button"), ("Send Mail", "push button"),
                 ("About", "page tab")]
        for name, role in stops:
            self.assert_spoken(self.press("Tab", name, role), name, role, "Tab")

        # Back to the payment link; Enter opens it, and the focus stays.
        self.press("shift+Tab", "Send Mail")
        self.press("shift+Tab", "Home Page")
        self.press("shift+Tab", "Pay by credit card or PayPal")
        self.press("Return")
        self.wait_for("the payment page handed to the desktop",
                      lambda: any(u.startswith("https://") and "cgi-bin/webscr" in u
                                  for u in self.opened()), state=self.opened)
        # Space on Send Mail opens the mail link.
        self.press("Tab", "Home Page")
        self.press("Tab", "Send Mail")
        self.press("space")
        self.wait_for("the mail link handed to the desktop",
                      lambda: any(u.startswith("mailto:") for u in self.opened()),
                      state=self.opened)
        self.assertEqual(len(self.opened()), 2, self.opened())

    @keep_evidence
    def test_help_window_reads_from_its_first_words_and_escape_goes_back(self):
        self.start_recorded()
        self.to_about_tab()
        self.assert_spoken(self.press("Tab", "Help", "push button"), "Help", "push button", "Tab")

        # Enter on Help opens the help window; the reader starts on the
        # text's first words, not on the blank line before them.
        opened = self.press("Return", "Vornic Help frame")
        self.assertIn("Vornic Help frame", opened)
        self.assertNotIn("space", opened.lower())
        self.assertIn("Vornic", opened.replace("Vornic Help frame", ""),
                      "the text's first words are not read")

        # Word by word along a line, its first word included.
        self.press("Down")
        self.press("Down")
        self.press("Down")
        self.assertIn("Copyright (C) 2026", self.press("Down", "Copyright"))
        words = [self.press("ctrl+Right") for _ in range(3)]
        self.assertEqual(words[0], "Copyright", words)
        self.assertIn("paren", words[1], words)

        # F10 opens the menu on its first item; Escape leaves the menu for
        # the text, and a second Escape closes the window and goes back to
        # the About page's Help, where the focus was.
        self.assertIn("Close", self.press("F10", "Close"))
        self.assertIn("read only text", self.press("Escape", "read only text"))
        back = self.press("Escape", "Vornic frame", "Help push button")
        self.assertIn("Vornic frame", back)
        self.assertIn("Help push button", back)
