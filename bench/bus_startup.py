#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Start-up to the first painted frame (bench/measure.py's X-side method)
with the session bus healthy, absent, and silent (a socket that takes the
connection and never answers), for any number of builds. A build that shows
no window in time is reported as such.

  bus_startup.py NAME=PATH [NAME=PATH ...] [--runs 5] [--timeout 20]
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure as M  # noqa: E402


def silent_bus(path):
    server = socket.socket(socket.AF_UNIX)
    server.bind(path)
    server.listen(64)
    held = []

    def serve():
        while True:
            conn, _ = server.accept()
            held.append(conn)  # never read, never answered

    threading.Thread(target=serve, daemon=True).start()
    return server


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("builds", nargs="+", metavar="NAME=PATH")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--timeout", type=float, default=20.0)
    args = ap.parse_args()
    # Ended from outside, it still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    workdir = tempfile.mkdtemp(prefix="vornic-bus-bench-")
    session = M.Session(workdir)
    silent = os.path.join(workdir, "silent-bus")
    server = silent_bus(silent)
    buses = {"healthy": {}, "none": {"DBUS_SESSION_BUS_ADDRESS": ""},
             "silent": {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + silent}}
    try:
        progs = {name: M.vornic_copy(workdir, name, path, M.SETTINGS)
                 for name, path in (b.split("=", 1) for b in args.builds)}
        results = {(name, bus): [] for name in progs for bus in buses}
        for i in range(args.runs):
            for (name, bus) in results:
                try:
                    run = M.Run(session, progs[name]["argv"], progs[name]["cwd"],
                                timeout=args.timeout, env=buses[bus])
                    results[(name, bus)].append(run.startup_ms()[1])
                    run.finish()
                except RuntimeError as e:
                    M.log("%s/%s: %s" % (name, bus, e))
                    results[(name, bus)].append(None)
                M.log("%s/%s run %d: %s" % (name, bus, i + 1, results[(name, bus)][-1]))
                time.sleep(0.2)
        print("| build | session bus | first frame, ms (median) | runs |")
        print("|---|---|---|---|")
        for (name, bus), values in results.items():
            shown = [v for v in values if v is not None]
            median = "%.0f" % statistics.median(shown) if len(shown) == len(values) else \
                "no window within %.0f s in %d of %d" % (args.timeout, len(values) - len(shown),
                                                        len(values))
            print("| %s | %s | %s | %s |" % (name, bus, median,
                                            ", ".join("%.0f" % v for v in shown)))
    finally:
        server.close()
        session.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
