#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A panel for the end-to-end tests: a dock window that reserves a strip of
the screen with _NET_WM_STRUT_PARTIAL (and _NET_WM_STRUT), as desktop panels
do. Talks to the X server through libX11 by ctypes, so nothing beyond the
standard library is needed.

    dock_window.py X Y W H LEFT RIGHT TOP BOTTOM LEFT_START_Y LEFT_END_Y
                   RIGHT_START_Y RIGHT_END_Y TOP_START_X TOP_END_X
                   BOTTOM_START_X BOTTOM_END_X

Prints the window's id once it is mapped, then stays until it is ended.
"""

import ctypes
import ctypes.util
import sys

xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

XA_ATOM, XA_CARDINAL = 4, 6
PROP_MODE_REPLACE = 0


def main(argv):
    if len(argv) != 17:
        sys.exit(__doc__)
    x, y, w, h = (int(v) for v in argv[1:5])
    strut = [int(v) for v in argv[5:]]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("dock_window: cannot open the display")
    root = xlib.XDefaultRootWindow(display)
    window = xlib.XCreateSimpleWindow(display, root, x, y, w, h, 0, 0, 0x404040)

    def atom(name):
        return xlib.XInternAtom(display, name.encode(), 0)

    def set_cardinals(name, kind, values):
        data = (ctypes.c_long * len(values))(*values)
        xlib.XChangeProperty(display, window, atom(name), kind, 32, PROP_MODE_REPLACE, data,
                             len(values))

    # Before the map: window managers read a window's type when they take it on.
    set_cardinals("_NET_WM_WINDOW_TYPE", XA_ATOM, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
    set_cardinals("_NET_WM_STRUT_PARTIAL", XA_CARDINAL, strut)
    set_cardinals("_NET_WM_STRUT", XA_CARDINAL, strut[:4])
    xlib.XMapWindow(display, window)
    xlib.XSync(display, 0)
    print(f"{window:#x}", flush=True)
    event = ctypes.create_string_buffer(192)
    while True:
        xlib.XNextEvent(display, event)


if __name__ == "__main__":
    main(sys.argv)
