# SPDX-License-Identifier: MIT
"""A small X11 protocol client in plain Python: just what the benchmarks need
to watch another client's windows from outside (window creation and mapping,
property changes, DAMAGE reports and a look at the pixels).

Events are time-stamped the moment their bytes are read off the socket, so a
watcher learns of a paint or a property change within a fraction of a
millisecond of the server doing it, without polling.
"""

import os
import select
import socket
import struct
import time

# Event codes and masks of the core protocol.
EXPOSE = 12
CREATE_NOTIFY = 16
DESTROY_NOTIFY = 17
MAP_NOTIFY = 19
REPARENT_NOTIFY = 21
CONFIGURE_NOTIFY = 22
PROPERTY_NOTIFY = 28
GENERIC_EVENT = 35

STRUCTURE_NOTIFY_MASK = 0x00020000
SUBSTRUCTURE_NOTIFY_MASK = 0x00080000
PROPERTY_CHANGE_MASK = 0x00400000

CW_EVENT_MASK = 0x00000800

DAMAGE_REPORT_RAW_RECTANGLES = 0


class XError(Exception):
    pass


def _pad(n):
    return (4 - n % 4) % 4


def now():
    """Both clocks at one instant: (wall clock, monotonic), in seconds."""
    return time.clock_gettime(time.CLOCK_REALTIME), time.clock_gettime(time.CLOCK_MONOTONIC)


class Event:
    __slots__ = ("code", "data", "wall", "mono")

    def __init__(self, code, data, wall, mono):
        self.code = code
        self.data = data
        self.wall = wall
        self.mono = mono

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]


class Connection:
    def __init__(self, display=None, timeout=10.0):
        display = display or os.environ.get("DISPLAY", "")
        if not display.startswith(":"):
            raise XError("only local displays (:N) are supported, not %r" % display)
        number = display[1:].split(".")[0]
        path = "/tmp/.X11-unix/X" + number
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        try:
            self.sock.connect(path)
        except OSError:
            # Servers that cannot write /tmp/.X11-unix listen in the abstract namespace only.
            self.sock.close()
            self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.sock.settimeout(timeout)
            self.sock.connect("\0" + path)
        self.sock.setblocking(False)
        self.buf = bytearray()
        self.events = []
        self.seq = 0
        self.timeout = timeout
        self._setup()
        self.damage_major = None
        self.damage_first_event = None
        self._next_id = 0
        self._atoms = {}

    # -- wire ---------------------------------------------------------------

    def _fill(self, deadline):
        """Reads what is there, waiting until the deadline for the first byte."""
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("X server did not answer in time")
        ready, _, _ = select.select([self.sock], [], [], left)
        if not ready:
            raise TimeoutError("X server did not answer in time")
        chunk = self.sock.recv(1 << 20)
        if not chunk:
            raise XError("X server closed the connection")
        wall, mono = now()
        self.buf += chunk
        return wall, mono

    def _send(self, data):
        self.sock.setblocking(True)
        try:
            self.sock.sendall(data)
        finally:
            self.sock.setblocking(False)
        self.seq = (self.seq + 1) & 0xFFFF
        return self.seq

    def _setup(self):
        self.sock.setblocking(True)
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        self.sock.setblocking(False)
        deadline = time.monotonic() + self.timeout
        while len(self.buf) < 8:
            self._fill(deadline)
        status, _, _, _, extra = struct.unpack_from("<BBHHH", self.buf, 0)
        while len(self.buf) < 8 + extra * 4:
            self._fill(deadline)
        data = bytes(self.buf[: 8 + extra * 4])
        del self.buf[: 8 + extra * 4]
        if status != 1:
            raise XError("X connection refused (needs a display without access control)")
        self.id_base, self.id_mask = struct.unpack_from("<II", data, 12)
        vendor_len, = struct.unpack_from("<H", data, 24)
        n_formats = data[29]
        screen = 40 + vendor_len + _pad(vendor_len) + 8 * n_formats
        self.root, = struct.unpack_from("<I", data, screen)
        self.screen_width, self.screen_height = struct.unpack_from("<HH", data, screen + 20)

    def _take_one(self):
        """Moves one complete packet out of the buffer; returns it or None."""
        if len(self.buf) < 32:
            return None
        kind = self.buf[0]
        size = 32
        if kind == 1 or (kind & 0x7F) == GENERIC_EVENT:
            size += 4 * struct.unpack_from("<I", self.buf, 4)[0]
        if len(self.buf) < size:
            return None
        packet = bytes(self.buf[:size])
        del self.buf[:size]
        return packet

    def _pump(self, deadline, want_seq=None):
        """Reads packets until the reply to want_seq (returned) or, without
        want_seq, until at least one event is queued."""
        wall, mono = now()
        while True:
            packet = self._take_one()
            if packet is None:
                if want_seq is None and self.events:
                    return None
                wall, mono = self._fill(deadline)
                continue
            kind = packet[0]
            seq = struct.unpack_from("<H", packet, 2)[0]
            if kind == 0:
                if want_seq is not None and seq == want_seq:
                    raise XError("X error %d for request %d.%d" % (
                        packet[1], packet[10], struct.unpack_from("<H", packet, 8)[0]))
                continue  # errors of requests without replies: not ours to judge
            if kind == 1:
                if want_seq is not None and seq == want_seq:
                    return packet
                continue
            self.events.append(Event(kind & 0x7F, packet, wall, mono))

    def request(self, data, reply=True):
        seq = self._send(data)
        if not reply:
            return None
        return self._pump(time.monotonic() + self.timeout, seq)

    def sync(self):
        """A round trip (GetInputFocus): everything sent so far is done."""
        self.request(struct.pack("<BxH", 43, 1))

    def next_event(self, deadline):
        """The next event, or None once the monotonic deadline passes."""
        while not self.events:
            if time.monotonic() >= deadline:
                return None
            try:
                self._pump(deadline)
            except TimeoutError:
                return None
        return self.events.pop(0)

    def new_id(self):
        self._next_id += 1
        return self.id_base | (self._next_id & self.id_mask)

    # -- requests -----------------------------------------------------------

    def atom(self, name):
        if name not in self._atoms:
            raw = name.encode()
            reply = self.request(struct.pack("<BBHHxx", 16, 0, 2 + (len(raw) + _pad(len(raw))) // 4,
                                             len(raw)) + raw + b"\0" * _pad(len(raw)))
            self._atoms[name] = struct.unpack_from("<I", reply, 8)[0]
        return self._atoms[name]

    def select_input(self, window, mask, reply=False):
        data = struct.pack("<BxHIII", 2, 4, window, CW_EVENT_MASK, mask)
        if reply:
            self._send(data)
            self.sync()
        else:
            self.request(data, reply=False)

    def get_property(self, window, atom, max_len=1024):
        reply = self.request(struct.pack("<BBHIIIII", 20, 0, 6, window, atom, 0, 0, max_len))
        fmt = reply[1]
        n = struct.unpack_from("<I", reply, 16)[0]
        return reply[32: 32 + n * max(fmt, 8) // 8] if fmt else None

    def get_geometry(self, drawable):
        reply = self.request(struct.pack("<BxHI", 14, 2, drawable))
        x, y, w, h = struct.unpack_from("<hhHH", reply, 12)
        return x, y, w, h

    def get_image(self, drawable, x, y, w, h):
        reply = self.request(struct.pack("<BBHIhhHHI", 73, 2, 5, drawable, x, y, w, h, 0xFFFFFFFF))
        return reply[32:]

    def query_extension(self, name):
        raw = name.encode()
        reply = self.request(struct.pack("<BxHHxx", 98, 2 + (len(raw) + _pad(len(raw))) // 4,
                                         len(raw)) + raw + b"\0" * _pad(len(raw)))
        present, major, first_event, _ = struct.unpack_from("<BBBB", reply, 8)
        return (major, first_event) if present else None

    def init_damage(self):
        found = self.query_extension("DAMAGE")
        if not found:
            raise XError("the X server has no DAMAGE extension")
        self.damage_major, self.damage_first_event = found
        self.request(struct.pack("<BBHII", self.damage_major, 0, 3, 1, 1))

    def damage_create(self, drawable, level=DAMAGE_REPORT_RAW_RECTANGLES):
        damage = self.new_id()
        self.request(struct.pack("<BBHIIBxxx", self.damage_major, 1, 4, damage, drawable, level),
                     reply=False)
        return damage
