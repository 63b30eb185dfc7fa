# SPDX-License-Identifier: MIT
"""The session bus: the alarm's notification, the taskbar progress, the announcement, and buses that are missing or never answer."""

from harness import *  # noqa: F401,F403

# Started minimised with nothing left to count: the alarm comes at once.
MINIMISED_ALARM = b"[SETTINGS]\r\nSTART TIME=0\r\nSTART RUNNING=YES\r\nSTART MINIMIZED=YES\r\n"


def wait_alarm_restores(case, win):
    case.wait_for("the alarm to restore the window", lambda: case.x.wm_state(win) == "Normal",
                  state=lambda: case.x.wm_state(win))


class SessionBus(OnDisplay):
    """The alarm's desktop notification and the count on the taskbar entry,
    on a private session bus."""

    ACCESSIBLE = True
    # Arguments of the stand-in notification service.
    SERVICE_ARGS = ()

    def start_bus(self):
        self.bus = PrivateBus(self.workdir, self.SERVICE_ARGS, self.runtime)
        self.addCleanup(self.bus.stop)
        self.bus.start()
        return self.bus.address

    def start_on_bus(self, ini):
        return self.start_program(ini)

    def wait_notify(self):
        return self.wait_for("a notification", lambda: self.bus.calls("Notify"), interval=0.05,
                             state=self.bus.entries)[0]

    def active_window(self):
        out = self.x.tool("xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW").stdout.decode()
        m = re.search(r"0x[0-9a-fA-F]+", out)
        return int(m.group(0), 16) if m else None

    @keep_evidence
    def test_minimised_alarm_notifies_once_and_restart_withdraws(self):
        win = self.start_on_bus(MINIMISED_ALARM)
        shown = self.wait_notify()
        note(f"notification: {shown}")
        self.assertEqual(shown["app_name"], "Vornic")
        self.assertEqual(shown["summary"], "Vornic")
        self.assertEqual(shown["body"], "Time is up")
        self.assertEqual(shown["app_icon"], "vornic")
        self.assertEqual(shown["hints"], {"urgency": {"byte": 2}, "desktop-entry": "vornic"})
        self.assertEqual(shown["actions"], ["default", ""])
        self.assertEqual(shown["replaces_id"], 0)

        # The alarm still restores the window, and its restore withdraws nothing.
        wait_alarm_restores(self, win)
        title = self.x.title(win)
        for _ in range(2):
            title = self.wait_for("a tick", lambda: (lambda t: t if t and t != title else None)(
                self.x.title(win)))
        self.assertEqual(self.bus.calls("CloseNotification"), [])

        self.settled_geometry(win)
        self.press("Start")
        closed = self.wait_for("the withdrawal", lambda: self.bus.calls("CloseNotification"),
                               state=self.bus.entries)
        self.assertEqual([c["id"] for c in closed], [shown["id"]])
        self.assertEqual(len(self.bus.calls("Notify")), 1, self.bus.entries())
        self.assertEqual(self.bus.launcher_updates(), [], "a bar for a count of zero")

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(len(self.bus.calls("Notify")), 1, self.bus.entries())

    @keep_evidence
    def test_clicking_the_notification_brings_the_window_up(self):
        win = self.start_on_bus(MINIMISED_ALARM)
        shown = self.wait_notify()
        wait_alarm_restores(self, win)
        # The user puts it away again, then clicks the notification.
        self.x.tool("xdotool", "windowminimize", "--sync", str(win))
        self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
        self.assertEqual(self.bus.click(shown["id"]).returncode, 0)
        self.wait_for("the window back", lambda: self.x.wm_state(win) == "Normal",
                      state=lambda: self.x.wm_state(win))
        self.wait_for("the window active", lambda: self.active_window() == win,
                      state=self.active_window)
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)

    @keep_evidence
    def test_counting_down_shows_progress_on_the_taskbar_entry(self):
        win = self.start_on_bus(b"[SETTINGS]\r\nSTART TIME=5\r\nSTART RUNNING=YES\r\n")
        updates = self.wait_for("two launcher-entry updates",
                                lambda: (lambda u: u if len(u) >= 2 else None)(
                                    self.bus.launcher_updates()),
                                interval=0.1, state=self.bus.launcher_updates)
        note(f"launcher-entry updates: {updates}")
        for path, uri, props in updates:
            self.assertRegex(path, r"^/com/canonical/unity/launcherentry/\d+$")
            self.assertEqual(uri, "application://vornic.desktop")
            self.assertIs(props.get("progress-visible"), True)
        values = [props["progress"] for _, _, props in updates]
        self.assertEqual(values, sorted(values), "the bar went back")
        self.assertLess(values[0], values[1], "an unchanged value was sent again")
        # Elapsed over set seconds: a tick or two of 300 s.
        self.assertAlmostEqual(values[0], 1 / 300, delta=3 / 300)

        # Stopped: the bar goes, once.
        self.press("Stop")
        hidden = self.wait_for("the bar hidden", lambda: [
            u for u in self.bus.launcher_updates() if u[2].get("progress-visible") is False])
        title = self.x.title(win)
        for _ in range(2):
            title = self.wait_for("a tick", lambda: (lambda t: t if t and t != title else None)(
                self.x.title(win)))
        after = self.bus.launcher_updates()
        self.assertEqual(len(hidden), 1)
        self.assertIs(after[-1][2].get("progress-visible"), False, after)
        self.assertEqual(self.bus.calls("Notify"), [])

        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class LateNotificationReply(SessionBus):
    """A notification service that answers Notify seconds late (later than a
    usual call timeout) still has its bubble withdrawn and its click heard."""

    SERVICE_ARGS = ("--reply-after", "6")

    def wait_reply(self):
        return self.wait_for("the late reply", lambda: self.bus.calls("Replied"), timeout=20,
                             state=self.bus.entries)[0]

    @keep_evidence
    def test_a_click_after_a_late_reply_brings_the_window_up(self):
        win = self.start_on_bus(MINIMISED_ALARM)
        shown = self.wait_notify()
        wait_alarm_restores(self, win)
        self.x.tool("xdotool", "windowminimize", "--sync", str(win))
        self.wait_for("the window minimised", lambda: self.x.wm_state(win) == "Iconic")
        self.assertEqual(self.wait_reply()["id"], shown["id"])
        # The program subscribes to the service's clicks once the reply is
        # in; click until it hears.
        self.wait_for("the window back after a click", lambda: (
            self.bus.click(shown["id"]) and self.x.wm_state(win) == "Normal"), timeout=20,
            interval=0.5, state=lambda: self.x.wm_state(win))
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)

    @keep_evidence
    def test_withdrawn_before_a_late_reply_it_is_closed_when_the_reply_comes(self):
        win = self.start_on_bus(MINIMISED_ALARM)
        shown = self.wait_notify()
        wait_alarm_restores(self, win)
        self.settled_geometry(win)
        self.press("Start")
        self.wait_for("a tick after the start", lambda: count_seconds(self.x.icon_name(win)) == 0)
        if self.bus.calls("Replied"):
            self.skipTest("the reply came before the start: too slow a machine to tell")
        self.assertEqual(self.bus.calls("CloseNotification"), [])
        self.wait_reply()
        closed = self.wait_for("the withdrawal", lambda: self.bus.calls("CloseNotification"),
                               state=self.bus.entries)
        self.assertEqual([c["id"] for c in closed], [shown["id"]])
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class InstalledIcon(SessionBus):
    """Installed, the notification names the icon by its file, which every
    notification service shows whatever the icon theme set-up."""

    @keep_evidence
    def test_installed_program_sends_the_icons_path(self):
        prefix = os.path.join(self.workdir, "prefix")
        program = os.path.join(prefix, "opt", "vornic", "vornic")
        icon = os.path.join(prefix, "share", "icons", "hicolor", "128x128", "apps", "vornic.png")
        for path in (program, icon):
            os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.move(self.exe, program)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                 "resources", "icons", "vornic-128.png"), icon)
        self.exe, self.ini = program, os.path.join(os.path.dirname(program), "vornic.INI")
        win = self.start_on_bus(MINIMISED_ALARM)
        self.assertEqual(self.wait_notify()["app_icon"], icon)
        wait_alarm_restores(self, win)
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class Announcement(SessionBus):
    """A screen reader hears the alarm, wherever its focus is."""

    # The listener turns the program's accessibility on, as a reader does.
    ALWAYS_ON = False

    @keep_evidence
    def test_alarm_is_announced_to_assistive_technology(self):
        env = self.bus.env()
        self.start_accessibility_bus(env)
        # What a screen reader's start does: accessibility on, then listen.
        run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
             "string:IsEnabled", "variant:boolean:true"], env=env, check=True)
        heard = os.path.join(self.workdir, "heard.jsonl")
        with open(os.path.join(self.workdir, "listener.err"), "wb") as err:
            listener = subprocess.Popen(["/usr/bin/python3", ATSPI_LISTENER, heard], env=env,
                                        stdin=subprocess.DEVNULL, stdout=err, stderr=err,
                                        start_new_session=True)
        self.addCleanup(stop_process, listener)
        self.wait_for("the listener", lambda: read_jsonl(heard))

        win = self.start_on_bus(MINIMISED_ALARM)
        said = self.wait_for("the announcement", lambda: [
            e for e in read_jsonl(heard) if e.get("role") == "notification"],
            state=lambda: read_jsonl(heard))
        note(f"heard: {said}")
        self.assertEqual([e["name"] for e in said], ["Time is up"])
        wait_alarm_restores(self, win)
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)


class NoSessionBus(OnDisplay):
    """Without a session bus the program starts, counts and raises its alarm
    as before, with nothing said about the bus."""

    @keep_evidence
    def test_alarm_without_a_session_bus(self):
        win = self.start_program(MINIMISED_ALARM)
        self.assertEqual(self.wait_for("a window state", lambda: self.x.wm_state(win),
                                       interval=0.02), "Iconic")
        wait_alarm_restores(self, win)
        self.wait_for("the flashing display", lambda: display_colours(self.x.grab(win)) ==
                      "inverted", interval=0.05)
        self.assertEqual(self.x.icon_name(win), "00:00")
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertNotRegex(self.log_text(), r"(?i)d-?bus|notif")

    @keep_evidence
    def test_counts_without_a_session_bus(self):
        win = self.start_program()
        first = self.wait_for("a count", lambda: count_seconds(self.x.icon_name(win)))
        later = self.wait_for("the next count", lambda: (lambda v: v if v is not None and
                              v < first else None)(count_seconds(self.x.icon_name(win))))
        self.assertGreaterEqual(later, first - 3)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
        self.assertNotRegex(self.log_text(), r"(?i)d-?bus|notif")


# A session bus that takes every connection and never answers, at the path
# given; prints "ready" once it listens.
SILENT_BUS = r"""
import socket, sys, threading
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(16)
print("ready", flush=True)
held = []


def drain(conn):
    while conn.recv(4096):
        pass

while True:
    conn, _ = server.accept()
    held.append(conn)
    threading.Thread(target=drain, args=(conn,), daemon=True).start()
"""


class SilentSessionBus(OnDisplay):
    """A session bus that accepts the connection and never answers holds
    nothing up: the window appears and the count runs."""

    @keep_evidence
    def test_window_appears_and_counts_on_a_bus_that_never_answers(self):
        path = os.path.join(self.workdir, "silent-bus")
        bus = subprocess.Popen([sys.executable, "-c", SILENT_BUS, path], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, start_new_session=True)
        self.addCleanup(stop_process, bus)
        self.assertEqual(bus.stdout.readline(), b"ready\n")
        started = time.monotonic()
        win = self.start_program(DEFAULT_INI,
                                 env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + path,
                                      "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        note(f"the window came {time.monotonic() - started:.2f} s after the start")
        first = self.wait_for("a count", lambda: count_seconds(self.x.icon_name(win)))
        later = self.wait_for("the count moving on", lambda: (lambda v: v if v is not None and
                              v <= first - 2 else None)(count_seconds(self.x.icon_name(win))))
        self.assertGreaterEqual(later, first - 5)
        self.settled_geometry(win)
        self.close_via_button(win)
        self.assertEqual(self.wait_exit(), 0)
