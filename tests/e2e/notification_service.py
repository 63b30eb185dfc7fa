#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A stand-in desktop notification service for the end-to-end tests.

Takes org.freedesktop.Notifications on the session bus named by
DBUS_SESSION_BUS_ADDRESS and writes one JSON line per call to the log file:
{"call": "Notify", ...the arguments...} with the id it gave back, and
{"call": "CloseNotification", "id": N}. A test clicks a notification by
calling Click(id) on the interface org.vornicproject.NotificationTest, which
sends ActionInvoked(id, "default") and NotificationClosed(id, 2) as a real
server does. The first line, {"ready": true}, comes once the name is taken.

With --reply-after SECONDS it answers Notify that much later, as a slow
service does, and writes {"call": "Replied", "id": N} when it does.

Uses Debian's python3-dbus and python3-gi, so it runs under /usr/bin/python3.

    notification_service.py LOG [--reply-after SECONDS]
"""

import argparse
import json

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
TEST_INTERFACE = "org.vornicproject.NotificationTest"


def plain(value):
    """dbus types as JSON values; a byte stays a number."""
    if isinstance(value, dbus.Byte):
        return {"byte": int(value)}
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (int, dbus.UInt32, dbus.Int32)):
        return int(value)
    if isinstance(value, (str, dbus.String)):
        return str(value)
    if isinstance(value, (list, dbus.Array)):
        return [plain(v) for v in value]
    if isinstance(value, (dict, dbus.Dictionary)):
        return {str(k): plain(v) for k, v in value.items()}
    return repr(value)


class Service(dbus.service.Object):
    def __init__(self, bus, log, reply_after):
        super().__init__(bus, PATH)
        self.log = log
        self.reply_after = reply_after
        self.next_id = 1
        self.open = set()

    def write(self, entry):
        self.log.write(json.dumps(entry) + "\n")
        self.log.flush()

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         sender_keyword="sender", async_callbacks=("reply", "_error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
               expire_timeout, sender=None, reply=None, _error=None):
        if replaces_id and replaces_id in self.open:
            nid = int(replaces_id)
        else:
            nid = self.next_id
            self.next_id += 1
        self.open.add(nid)
        self.write({"call": "Notify", "id": nid, "app_name": plain(app_name),
                    "replaces_id": int(replaces_id), "app_icon": plain(app_icon),
                    "summary": plain(summary), "body": plain(body), "actions": plain(actions),
                    "hints": plain(hints), "expire_timeout": int(expire_timeout),
                    "sender": str(sender)})
        if not self.reply_after:
            reply(nid)
            return

        def late():
            self.write({"call": "Replied", "id": nid})
            reply(nid)
            return False

        GLib.timeout_add(int(self.reply_after * 1000), late)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.write({"call": "CloseNotification", "id": int(nid)})
        if nid in self.open:
            self.open.discard(nid)
            self.NotificationClosed(nid, 3)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ["stand-in", "vornic-tests", "1", "1.2"]

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, nid, action_key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.method(TEST_INTERFACE, in_signature="u", out_signature="")
    def Click(self, nid):
        self.write({"call": "Click", "id": int(nid)})
        self.ActionInvoked(nid, "default")
        if nid in self.open:
            self.open.discard(nid)
            self.NotificationClosed(nid, 2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--reply-after", type=float, default=0)
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    with open(args.log, "a") as log:
        service = Service(bus, log, args.reply_after)
        name = dbus.service.BusName(NAME, bus, do_not_queue=True)
        service.write({"ready": True, "name": name.get_name()})
        GLib.MainLoop().run()


if __name__ == "__main__":
    main()
