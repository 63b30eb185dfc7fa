#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Listens as a screen reader does for objects that show, for the end-to-end
tests: registers object:state-changed:showing with the AT-SPI registry and
writes one JSON line per object shown, {"role": ..., "name": ...}, after a
first line {"ready": true}. Uses Debian's python3-dbus and python3-gi.

    atspi_listener.py LOG
"""

import json
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def main():
    DBusGMainLoop(set_as_default=True)
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
        dbus_interface="org.a11y.Bus")
    bus = dbus.bus.BusConnection(address)
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
    registry.RegisterEvent("object:state-changed:showing", dbus.Array([], signature="s"), "",
                           dbus_interface="org.a11y.atspi.Registry")
    log = open(sys.argv[1], "a")

    def write(entry):
        log.write(json.dumps(entry) + "\n")
        log.flush()

    def state_changed(kind, shown, _detail2, _data, *_rest, sender=None, path=None):
        if str(kind) != "showing" or not shown:
            return
        try:
            obj = bus.get_object(sender, path)
            role = obj.GetRoleName(dbus_interface="org.a11y.atspi.Accessible")
            name = obj.Get("org.a11y.atspi.Accessible", "Name",
                           dbus_interface="org.freedesktop.DBus.Properties")
        except dbus.DBusException as e:
            write({"error": str(e), "path": str(path)})
            return
        write({"role": str(role), "name": str(name), "path": str(path)})

    bus.add_signal_receiver(state_changed, signal_name="StateChanged",
                            dbus_interface="org.a11y.atspi.Event.Object",
                            sender_keyword="sender", path_keyword="path")
    write({"ready": True})
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
