#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What accessibility costs a counting Vornic when nobody listens: CPU time
and wake-ups per minute with the accessibility bridge off and on, for any
number of builds, on one private Xvfb + openbox display and session bus.

"On" is what a screen reader leaves behind once it has quit: the desktop's
accessibility bus runs (at-spi-bus-launcher, with its registry) and
org.a11y.Status.IsEnabled is true, so Qt's bridge is active, but no
assistive technology has asked for any event. "Off" is the same bus with
IsEnabled false and the root window's AT_SPI_BUS property removed. Each (build, mode) runs once per round in a fixed order,
reversed each round; figures are the medians of the rounds. Wake-ups and CPU
are read as bench/measure.py reads them (context switches and schedstat of
every thread) after the same settling time.

  accessibility_cost.py NAME=PATH [NAME=PATH ...] [--seconds 60] [--rounds 3]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure as M  # noqa: E402

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def a11y_call(env, *args):
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                           "/org/a11y/bus"] + list(args), env=env, capture_output=True,
                          timeout=10)


def set_enabled(env, on, address):
    """Accessibility on or off as the desktop says it: the status property
    and the root window's AT_SPI_BUS (which Qt reads as "on" by itself)."""
    a11y_call(env, "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
              "string:IsEnabled", "variant:boolean:" + ("true" if on else "false"))
    xprop = ["xprop", "-root"] + (["-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address]
                                  if on else ["-remove", "AT_SPI_BUS"])
    subprocess.run(xprop, env=env, capture_output=True, timeout=10, check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("builds", nargs="+", metavar="NAME=PATH")
    ap.add_argument("--seconds", type=float, default=60.0)
    ap.add_argument("--settle", type=float, default=5.0)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    # Ended from outside, it still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    workdir = tempfile.mkdtemp(prefix="vornic-a11y-bench-")
    session = M.Session(workdir)
    launcher = None
    try:
        launcher = M.spawn([LAUNCHER, "--launch-immediately"], session.env,
                           logfile=os.path.join(workdir, "atspi.log"))
        deadline = time.monotonic() + 20
        while a11y_call(session.env, "org.a11y.Bus.GetAddress").returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("the accessibility bus did not start")
            time.sleep(0.1)
        reply = a11y_call(session.env, "org.a11y.Bus.GetAddress").stdout.decode()
        address = reply.split('string "', 1)[1].rsplit('"', 1)[0]
        progs = {name: M.vornic_copy(workdir, name, path, M.SETTINGS) for name, path in builds}
        cases = [(name, on) for name, _ in builds for on in (False, True)]
        results = {case: [] for case in cases}
        for r in range(args.rounds):
            for name, on in (cases if r % 2 == 0 else list(reversed(cases))):
                set_enabled(session.env, on, address)
                label = "%s/%s" % (name, "on" if on else "off")
                results[(name, on)].append(
                    M.measure_wakeups(session, label, progs[name], args.settle, args.seconds))
        print("| build | accessibility | CPU ms per minute | wake-ups per minute |")
        print("|---|---|---|---|")
        for name, on in cases:
            runs = results[(name, on)]
            cpu = statistics.median(r["cpu_ms_per_second"] for r in runs) * 60
            wake = statistics.median(r["per_second"] for r in runs) * 60
            each = ", ".join("%.0f" % (r["cpu_ms_per_second"] * 60) for r in runs)
            print("| %s | %s | %.1f (%s) | %.0f |" % (name, "on, nobody listening" if on
                                                      else "off", cpu, each, wake))
    finally:
        if launcher:
            M.stop(launcher)
        session.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
