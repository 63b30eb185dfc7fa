# SPDX-License-Identifier: MIT
"""The settings file locked by another program: the start is not held up,
and a termination signal during a save's wait for the lock ends the program
promptly with 128 + the signal."""

from harness import *  # noqa: F401,F403

# Holds an exclusive flock on the file until it reads a line or ends.
HOLDER = r"""
import fcntl, sys
f = open(sys.argv[1], "rb+")
fcntl.flock(f, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.readline()
"""

# Only START TIME: a save writes the other eight keys, which shows it ran.
PARTIAL_INI = b"[SETTINGS]\r\nSTART TIME=7\r\n"


class SettingsLockedByAnother(OnDisplay):
    """Another program holds the settings file locked."""

    ACCESSIBLE = True

    def hold_lock(self):
        holder = subprocess.Popen([SYSTEM_PYTHON, "-c", HOLDER, self.ini],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(stop_process, holder)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        return holder

    @staticmethod
    def release(holder):
        holder.stdin.write(b"\n")
        holder.stdin.flush()
        holder.wait(timeout=5)

    @keep_evidence
    def test_start_shows_the_window_within_two_seconds_and_reads_the_file(self):
        with open(self.ini, "wb") as f:
            f.write(PARTIAL_INI)
        self.hold_lock()
        begun = time.monotonic()
        win = self.start_program()
        shown = time.monotonic() - begun
        note(f"window after {shown:.2f} s")
        self.assertLess(shown, 2.0)
        count = self.wait_for("a count in the icon name",
                              lambda: count_seconds(self.x.icon_name(win)))
        self.assertTrue(400 <= count <= 420, f"the count {count} is not from START TIME=7")

    def signal_during_the_wait(self, close_first, free_after):
        """SIGTERM while a save waits for the lock (the close's, or the one the
        signal makes); the holder lets go free_after seconds after the signal,
        or never. Returns the seconds from the signal to the exit."""
        with open(self.ini, "wb") as f:
            f.write(PARTIAL_INI)
        holder = self.hold_lock()
        win = self.start_program()
        self.wait_for("a count in the icon name", lambda: count_seconds(self.x.icon_name(win)))
        if close_first:
            self.close_via_button(win)
            # The close's save is waiting now.
            time.sleep(1.0)
            self.assertIsNone(self.proc.poll(), "the close did not wait for the lock")
        self.proc.send_signal(signal.SIGTERM)
        sent = time.monotonic()
        if free_after is not None:
            time.sleep(free_after)
            self.release(holder)
        code = self.wait_exit(timeout=15)
        took = time.monotonic() - sent
        note(f"exit code {code} {took:.2f} s after the signal")
        self.assertEqual(code, 128 + signal.SIGTERM)
        self.assertLess(took, 5.0)
        return took

    @keep_evidence
    def test_sigterm_while_the_close_waits_saves_once_the_lock_comes_free(self):
        self.signal_during_the_wait(close_first=True, free_after=3.0)
        self.assertIn(b"WINDOW TOP=", self.read_ini())
        self.assertEqual(self.log_text(), "")

    @keep_evidence
    def test_sigterm_while_the_close_waits_for_a_lock_held_for_good(self):
        self.signal_during_the_wait(close_first=True, free_after=None)
        self.assertEqual(self.read_ini(), PARTIAL_INI)
        self.assertIn("Unable to write to", self.log_text())

    @keep_evidence
    def test_sigterm_alone_with_a_lock_held_for_good(self):
        self.signal_during_the_wait(close_first=False, free_after=None)
        self.assertEqual(self.read_ini(), PARTIAL_INI)
        self.assertIn("Unable to write to", self.log_text())
