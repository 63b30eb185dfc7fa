# SPDX-License-Identifier: MIT
"""What a screen reader is told: accessible names and roles, and Orca's speech."""

from harness import *  # noqa: F401,F403


class ScreenReader(OnDisplay):
    """The window as a screen reader reads it over AT-SPI."""

    ACCESSIBLE = True

    def start_accessible_program(self, ini):
        return self.start_program(ini)

    def accessible_objects(self):
        """Every object of the program's tree as (role, name, description)."""
        res = run([SYSTEM_PYTHON, "-c", ATSPI_TREE, str(self.proc.pid)], timeout=20,
                  env=self.bus_env())
        if b"No module named 'pyatspi'" in res.stderr:
            self.fail(f"{SYSTEM_PYTHON} has no pyatspi: run tools/install-deps.sh")
        if res.returncode != 0 or not res.stdout.strip():
            return []
        found, todo = [], [json.loads(res.stdout)]
        while todo:
            node = todo.pop()
            found.append((node["role"], node["name"], node["description"]))
            todo.extend(node["children"])
        return found

    def wait_objects(self, what, wanted):
        last = [[]]

        def probe():
            last[0] = self.accessible_objects()
            return last[0] if wanted(last[0]) else None

        return self.wait_for(what, probe, timeout=20, interval=0.3, state=lambda: sorted(
            o for o in last[0] if o[1]))

    @keep_evidence
    def test_controls_are_named_and_the_display_reads_the_count(self):
        # Stopped, so the count holds still at the settings' 30 minutes.
        win = self.start_accessible_program(DEFAULT_INI.replace(b"START RUNNING=YES",
                                                                b"START RUNNING=NO"))
        objects = self.wait_objects("the Start button in the accessibility tree",
                                    lambda objs: ("push button", "Start", "Start Timer") in objs)
        self.assertIn(("text", "Minutes", ""), objects)
        self.assertIn(("text", "Wav File for Alarm", ""), objects)
        self.assertIn(("push button", "Purchase by credit card or PayPal", "Just 5 Dollars"),
                      objects)
        self.assertIn(("label", "30:00", ""), objects)

        # Started from the Set page, the display's name follows the count.
        self.wait_page("Set")
        self.press("Start")
        counts = self.wait_objects("the display named by a running count", lambda objs: any(
            role == "label" and (count_seconds(name) or 30 * 60) < 30 * 60
            for role, name, _ in objs))
        note(f"display names: {[n for r, n, _ in counts if r == 'label' and count_seconds(n)]}")


class AccessibleRoles(ScreenReader):
    """Roles as pyatspi reads them: only the windows are frames (a screen
    reader takes a frame for the window a control is in), the panels group."""

    def tree(self):
        res = run([SYSTEM_PYTHON, "-c", ATSPI_TREE, str(self.proc.pid)], timeout=20,
                  env=self.bus_env())
        return json.loads(res.stdout) if res.returncode == 0 and res.stdout.strip() else None

    @keep_evidence
    def test_only_the_windows_are_frames_and_panels_group(self):
        self.start_accessible_program(DEFAULT_INI)
        last = [None]

        def main_window():
            last[0] = self.tree()
            for window in (last[0] or {}).get("children", []):
                if window["name"] == "Vornic":
                    return window
            return None

        window = self.wait_for("the main window in the accessibility tree", main_window,
                               timeout=20, interval=0.3, state=lambda: last[0])
        self.assertEqual(window["role"], "frame")
        found, todo = [], [(child, 1) for child in window["children"]]
        while todo:
            node, depth = todo.pop()
            found.append((node["role"], node["name"]))
            todo.extend((child, depth + 1) for child in node["children"])
        self.assertNotIn("frame", [role for role, _ in found], found)
        roles = [role for role, _ in found]
        self.assertEqual(roles.count("panel"), 5, found)  # four panels and the radio group
        tabs = [name for role, name in found if role == "page tab"]
        self.assertEqual(sorted(tabs), ["About", "Alarm", "Set", "Timer"])
        self.assertIn(("label", "Minutes"), found)
        self.assertIn(("text", "Minutes"), found)
        self.assertIn(("separator", ""), found)  # the display's bevel


def speech_conf(folder, record):
    """A speech-dispatcher configuration whose only output module writes each
    message as a line to the record file (the ALSA null device stands in for
    a sound card, which the module never uses)."""
    os.makedirs(os.path.join(folder, "modules"), exist_ok=True)
    with open(os.path.join(folder, "speechd.conf"), "w") as f:
        f.write(f'LogDir "{folder}"\nDefaultModule recorder\n'
                'AddModule "recorder" "sd_generic" "recorder.conf"\n'
                'DefaultLanguage "en"\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n')
    with open(os.path.join(folder, "modules", "recorder.conf"), "w") as f:
        f.write(f"GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> {record}\"\n"
                'AddVoice "en" "MALE1" "en"\nGenericLanguage "en" "en" "utf-8"\n')


class Orca(ScreenReader):
    """The real Orca over the real program: what it would say at each Tab stop,
    recorded by speech-dispatcher's generic module instead of spoken."""

    # Orca, speech-dispatcher and the accessibility bus start first.
    CTEST_TIMEOUT = 180
    # Orca turns the program's accessibility on itself.
    ALWAYS_ON = False

    # Orca's echo of the keys pressed.
    KEY_ECHO = {"tab", "right", "f1", "down"}

    def setUp(self):
        for tool in ("orca", "speech-dispatcher"):
            if shutil.which(tool) is None:
                self.fail(f"{tool} is missing: run tools/install-deps.sh")
        if not os.access(ATSPI_BUS_LAUNCHER, os.X_OK):
            self.fail("at-spi2-core is missing: run tools/install-deps.sh")
        super().setUp()
        self.speech = os.path.join(self.workdir, "speech.txt")
        open(self.speech, "w").close()
        env = self.reader_env()
        self.start_accessibility_bus(env, timeout=30)
        conf = os.path.join(self.workdir, "speechd")
        speech_conf(conf, self.speech)
        with open(os.path.join(self.workdir, "speechd.log"), "wb") as log:
            speechd = subprocess.Popen(
                ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf,
                 "--communication-method", "unix_socket", "--socket-path", self.speechd_socket()],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        self.addCleanup(kill_group, speechd)
        self.wait_for("speech-dispatcher's socket",
                      lambda: os.path.exists(self.speechd_socket()), timeout=30,
                      state=lambda: speechd.poll())
        prefs = os.path.join(self.workdir, "orca-prefs")
        os.makedirs(prefs, exist_ok=True)
        orca_log = os.path.join(self.workdir, "orca.log")

        def start_orca():
            with open(orca_log, "wb") as log:
                orca = subprocess.Popen(
                    ["orca", "--user-prefs", prefs, "--debug-file",
                     os.path.join(self.workdir, "orca-debug.txt")],
                    env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                    start_new_session=True)
            self.addCleanup(kill_group, orca)
            return orca

        # Orca runs once per user: another one still ending (or another run's
        # on this machine) makes it leave at once, so it is started again
        # until it stays.
        orca = [start_orca()]

        def orca_output():
            with open(orca_log, errors="replace") as f:
                return f.read()

        def speaking():
            if "Screen reader on" in self.said():
                return True
            if orca[0].poll() is not None and "already running" in orca_output():
                time.sleep(1)
                orca[0] = start_orca()
            return False

        self.wait_for("Orca to start speaking", speaking, timeout=90,
                      state=lambda: (orca[0].poll(), orca_output()[-300:]))

    def speechd_socket(self):
        return os.path.join(self.runtime, "speechd.sock")

    def reader_env(self):
        env = self.bus_env()
        home = os.path.join(self.workdir, "home")
        os.makedirs(home, exist_ok=True)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), GSETTINGS_BACKEND="memory",
                   SPEECHD_ADDRESS="unix_socket:" + self.speechd_socket(),
                   LC_ALL="C.UTF-8", LANG="C.UTF-8")
        return env

    def said(self):
        with open(self.speech, errors="replace") as f:
            return f.read()

    def utterances(self):
        return [line.strip() for line in self.said().splitlines() if line.strip()]

    def speech_after(self, action, what, expected=()):
        """What Orca says after an action, the keys' own echo left out: once
        it has said every expected text (or, with none, anything) and then
        been quiet a while, or after a generous limit. Empty when it says
        nothing."""
        before = len(self.utterances())
        action()
        deadline = time.monotonic() + 20
        heard, quiet_since = [], time.monotonic()
        while time.monotonic() < deadline:
            now = [u for u in self.utterances()[before:] if u.lower() not in self.KEY_ECHO]
            if now != heard:
                heard, quiet_since = now, time.monotonic()
            said = " ".join(heard)
            if heard and all(e in said for e in expected) and \
                    time.monotonic() - quiet_since > 1.0:
                break
            time.sleep(0.1)
        note(f"{what}: {heard}")
        return " ".join(heard)

    def press(self, key, *expected):
        return self.speech_after(lambda: self.x.keys(key), key, expected)

    @keep_evidence
    def test_every_tab_stop_is_spoken_with_its_name(self):
        # Counting from the settings' 30 minutes, as on a user's desktop; no
        # variable forces accessibility on: Orca's start asks for it.
        opened = self.speech_after(lambda: self.start_program(DEFAULT_INI, env={
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address}), "the window",
            ("Vornic frame", "Start push button"))
        self.assertIn("Vornic frame", opened, "the window is not announced as Vornic")
        self.assertNotRegex(opened, r"\d\d:\d\d:\d\d", "the window is announced by its caption")
        self.assertIn("Start push button", opened, "the first control is not spoken")

        # Each key with the control it lands on: the name and the role words
        # Orca must say there.
        stops = [
            ("Tab", "Stop", "push button"), ("Tab", "Close", "push button"),
            ("Tab", "Timer", "page tab"),
            ("Right", "Minutes", "text"), ("Tab", "Start", "push button"),
            ("Tab", "Set", "page tab"), ("Tab", "Alarm On", "check box"),
            ("Tab", "Start Running", "check box"), ("Tab", "Start Minimized", "check box"),
            ("Tab", "Count Down", "radio button"), ("Tab", "Minutes", "text"),
            ("Tab", "Start", "push button"), ("Tab", "Set", "page tab"),
            ("Right", "Alarm", "page tab"), ("Tab", "Wav File for Alarm", "text"),
            ("Tab", "Browse", "push button"), ("Tab", "Test", "push button"),
            ("Tab", "Use Wav File", "check box"), ("Tab", "Alarm", "page tab"),
            ("Right", "About", "page tab"),
        ]
        failures = []
        for key, name, role in stops:
            heard = self.press(key, name, role)
            if not heard:
                failures.append(f"{key} to {name}: silent")
            elif not (re.search(r"(^|\W)" + re.escape(name) + r"(\W|$)", heard) and
                      role in heard):
                failures.append(f"{key} to {name} ({role}): heard {heard!r}")
            elif name == "Minutes" and "30" not in heard:
                failures.append(f"the minutes field without its value: {heard!r}")
        self.assertEqual(failures, [], "Tab stops not spoken as they should be")

        # F1 from the About page's tabs opens the help window on its first
        # words, and the arrow keys read the text line by line.
        self.assertIn("Vornic Help frame", self.press("F1", "Vornic Help frame", "Vornic"))
        self.press("Down")
        self.assertIn("A simple countdown timer", self.press("Down", "A simple countdown timer"))

        # Closing the help window gives the main window back to the reader,
        # where the focus was.
        back = self.press("alt+F4", "Vornic frame", "About page tab")
        self.assertIn("Vornic frame", back)
        self.assertIn("About page tab", back)
