# SPDX-License-Identifier: MIT
"""The settings file rewritten in place: a save killed half-way is put right by the next start,
and a journal that is not the file's is left alone."""

from harness import *  # noqa: F401,F403


class SettingsJournal(OnDisplay):
    """A settings file with a second hard link, so each save rewrites it in place."""

    ACCESSIBLE = True
    CTEST_TIMEOUT = 120

    def setUp(self):
        super().setUp()
        self.twin = os.path.join(self.workdir, "twin.INI")
        self.journal = os.path.join(self.workdir, ".vornic.INI.journal")
        self.state = os.path.join(self.workdir, "state")
        self.env = {"XDG_STATE_HOME": self.state}

    def journals(self):
        found = [n for n in os.listdir(self.workdir) if "journal" in n]
        if os.path.isdir(os.path.join(self.state, "vornic")):
            found += os.listdir(os.path.join(self.state, "vornic"))
        return found

    def start_counting(self, ini=None):
        win = self.start_program(ini, env=self.env)
        shown = self.wait_for("a count in the icon name",
                              lambda: count_seconds(self.x.icon_name(win)))
        return win, shown

    def kill_while_torn(self, old):
        """Starts the program on `old`, ends it and kills its save once the
        first new bytes are in the file; False when the save ended first."""
        with open(self.ini, "wb") as f:
            f.write(old)
        if not os.path.exists(self.twin):
            os.link(self.ini, self.twin)
        self.start_counting()
        # The save at the end (SIGTERM saves as a close does, and does not
        # wait for an answer) writes "YES" in place of "maybe".
        self.proc.send_signal(signal.SIGTERM)
        deadline = time.monotonic() + 30
        while not os.path.exists(self.journal) and self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.fail("no journal within 30 s of the close")
        with open(self.ini, "rb") as f:
            while os.pread(f.fileno(), 200, 0) == old[:200] and self.proc.poll() is None \
                    and time.monotonic() < deadline:
                pass
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGKILL)
        code = self.wait_exit()
        new = old.replace(b"START RUNNING=maybe", b"START RUNNING=YES")
        if code != -signal.SIGKILL or not os.path.exists(self.journal) or self.read_ini() == new:
            self.assertEqual(self.read_ini(), new)
            return False
        self.assertNotEqual(self.read_ini(), old, "the kill came before the first new byte")
        return True

    @keep_evidence
    def test_save_killed_half_way_is_rolled_back_by_the_next_start(self):
        # The keys first, then enough bytes that the rewrite takes a while:
        # every byte after the first changed one is written again.
        padding = b"; " + b"p" * (64 << 20) + b"\r\n"
        old = DEFAULT_INI.replace(b"START RUNNING=YES", b"START RUNNING=maybe").replace(
            b"START TIME=30", b"START TIME=7") + padding
        # A busy machine may let the save end before the kill: then again.
        for attempt in range(3):
            if self.kill_while_torn(old):
                break
            note(f"attempt {attempt + 1}: the save ended before the kill")
        else:
            self.fail("three saves ended before the kill")

        # The next start reads the whole old content and removes the journal.
        win, shown = self.start_counting()
        self.assertTrue(400 <= shown <= 420, f"the count {shown} is not from START TIME=7")
        self.assertEqual(self.read_ini(), old, "the old content was not put back")
        self.assertEqual(self.journals(), [])

        self.press("Close")
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.read_ini(),
                         old.replace(b"START RUNNING=maybe", b"START RUNNING=YES"))
        with open(self.twin, "rb") as f:
            self.assertEqual(f.read(), self.read_ini())
        self.assertEqual(self.journals(), [])

    @keep_evidence
    def test_journal_that_is_not_the_files_is_left_alone(self):
        old = DEFAULT_INI.replace(b"START TIME=30", b"START TIME=7")
        with open(self.ini, "wb") as f:
            f.write(old)
        os.link(self.ini, self.twin)
        # A journal of an older format (version 0) for the file.
        bogus = b"VORNJRNL\x00\x00\x00\x00" + b"\x00" * 68 + old[:40]
        with open(self.journal, "wb") as f:
            f.write(bogus)

        win, shown = self.start_counting()
        self.assertTrue(400 <= shown <= 420, f"the count {shown} is not from START TIME=7")
        self.press("Close")
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.read_ini(), old)
        with open(self.journal, "rb") as f:
            self.assertEqual(f.read(), bogus)
        self.assertEqual(self.journals(), [".vornic.INI.journal"])
