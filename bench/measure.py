#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures Vornic against a plain Qt window on a private Xvfb + openbox
display: start-up to the first painted window, peak RSS, wake-ups per second
while counting, and the schedule of the once-a-second tick.

Everything is observed from outside the programs; neither gets an
environment variable, option or hook that it would not get on a desktop.

  start-up   exec -> first DAMAGE report on the program's mapped top-level
             window whose pixels are no longer all one colour (the first
             frame Qt puts on screen), seen by an X client of our own.
  peak RSS   ru_maxrss from wait4() when the program ends (what
             /usr/bin/time -v reports), cross-checked with VmHWM.
  wake-ups   voluntary + involuntary context switches of every thread,
             from /proc/PID/task/*/status, over a window while counting.
  tick       PropertyNotify of _NET_WM_ICON_NAME (the count, new every
             tick) on the program's window, time-stamped on arrival.
  heap       the heap in use (heaptrack) over a long count, as a slope.

The display has a private D-Bus session bus, as every desktop has, so the
programs' bus traffic (the taskbar progress) is part of what is measured.
"""

import argparse
import json
import os
import platform
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xclient as X  # noqa: E402

SETTINGS = """[SETTINGS]
WINDOW TOP=100
WINDOW LEFT=100
START RUNNING=YES
START MINIMIZED=NO
COUNT DOWN=YES
CLOCK MODE=NO
START TIME=9999
USE WAV FILE=NO
"""

_children = []

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def log(*args):
    print("[bench %s]" % time.strftime("%H:%M:%S"), *args, file=sys.stderr, flush=True)


def spawn(argv, env, cwd=None, logfile=None):
    out = open(logfile, "ab") if logfile else subprocess.DEVNULL
    p = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                         stderr=out, start_new_session=True)
    if logfile:
        out.close()
    _children.append(p)
    return p


def stop(p, grace=5.0):
    """Ends a child and its process group; returns the wait4() rusage."""
    usage = None
    if p.returncode is None:
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            try:
                pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            except ChildProcessError:
                break
            if pid:
                p.returncode = status
                break
            time.sleep(0.01)
        else:
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                _, status, usage = os.wait4(p.pid, 0)
                p.returncode = status
            except ChildProcessError:
                pass
    try:
        os.killpg(p.pid, signal.SIGKILL)  # anything the child left behind
    except (ProcessLookupError, PermissionError):
        pass
    if p in _children:
        _children.remove(p)
    return usage


def stop_all():
    for p in list(reversed(_children)):
        try:
            stop(p, grace=2.0)
        except ChildProcessError:
            pass


def proc_status(pid):
    fields = {}
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
    except OSError:
        pass
    return fields


# -- the display ----------------------------------------------------------------


class Session:
    """A private Xvfb with openbox, and our watching connection to it."""

    def __init__(self, workdir, wm=True, bus=True):
        self.workdir = workdir
        self.bus = None
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(workdir, "xvfb.log"), "wb"), start_new_session=True)
        _children.append(self.xvfb)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([r], [], [], 0.2)
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start (see %s/xvfb.log)" % workdir)
            if not ready:
                continue
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start (see %s/xvfb.log)" % workdir)
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()

        runtime = os.path.join(workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                         "XAUTHORITY", "SESSION_MANAGER")}
        env.update(DISPLAY=self.display, XDG_RUNTIME_DIR=runtime)
        if bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.start_bus(env)
        self.env = env

        self.x = X.Connection(self.display)
        self.x.init_damage()
        self.wm = None
        self.wm_base = None
        check = self.x.atom("_NET_SUPPORTING_WM_CHECK")
        if wm:
            self.wm = spawn(["openbox", "--sm-disable"], env, logfile=os.path.join(workdir, "openbox.log"))
        deadline = time.monotonic() + 15
        while wm:
            value = self.x.get_property(self.x.root, check)
            if value and len(value) >= 4:
                self.wm_base = struct.unpack_from("<I", value)[0] & ~self.x.id_mask
                break
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not start")
            time.sleep(0.05)
        self.x.select_input(self.x.root, X.SUBSTRUCTURE_NOTIFY_MASK, reply=True)
        self.icon_name = self.x.atom("_NET_WM_ICON_NAME")
        self.drain()
        log("display", self.display, "with openbox ready" if wm else "without a window manager ready")

    def start_bus(self, env):
        """A private session bus that starts no services of its own, so
        nothing but the measured programs runs beside it."""
        config = os.path.join(self.workdir, "session-bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % self.workdir)
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=open(os.path.join(self.workdir, "dbus.log"), "wb"), start_new_session=True)
        _children.append(self.bus)
        ready, _, _ = select.select([self.bus.stdout], [], [], 15)
        address = self.bus.stdout.readline().decode().strip() if ready else ""
        if not address:
            raise RuntimeError("dbus-daemon did not start (see %s/dbus.log)" % self.workdir)
        return address

    def drain(self):
        while self.x.next_event(time.monotonic() + 0.05):
            pass

    def foreign(self, window):
        base = window & ~self.x.id_mask
        return base not in (self.wm_base, self.x.id_base)

    def close(self):
        try:
            self.x.sock.close()
        except OSError:
            pass
        if self.wm:
            stop(self.wm)
        if self.bus:
            stop(self.bus)
        stop(self.xvfb)


def uniform(pixels):
    first = pixels[:4]
    return pixels == first * (len(pixels) // 4)


class Run:
    """One start of a program, watched from exec to its first frame."""

    def __init__(self, session, argv, cwd, timeout=20.0, watch_properties=False, env=None):
        self.session = session
        x = session.x
        session.drain()
        self.watched = set()
        self.mapped = set()
        self.window = None
        self.t_map = self.t_paint = None
        self.cpu_ms = None
        self.properties = watch_properties
        self.t0 = time.monotonic()
        self.proc = spawn(argv, dict(session.env, **(env or {})), cwd=cwd,
                          logfile=os.path.join(session.workdir, os.path.basename(argv[0]) + ".log"))
        deadline = self.t0 + timeout
        while self.t_paint is None:
            e = x.next_event(min(deadline, time.monotonic() + 0.5))
            if e is not None:
                self.handle(e)
                continue
            if self.proc.poll() is not None:
                raise RuntimeError("%s ended (status %s) before showing a window"
                                   % (argv[0], self.proc.returncode))
            if time.monotonic() >= deadline:
                stop(self.proc)
                raise RuntimeError("%s showed no painted window within %.0f s" % (argv[0], timeout))

    def handle(self, e):
        """Follows window creation and mapping; returns an event it does not use."""
        x = self.session.x
        if e.code == X.CREATE_NOTIFY:
            window = e.u32(8)
            if self.session.foreign(window) and window not in self.watched:
                mask = X.STRUCTURE_NOTIFY_MASK | (X.PROPERTY_CHANGE_MASK if self.properties else 0)
                x.select_input(window, mask)
                x.damage_create(window)
                self.watched.add(window)
            return None
        if e.code == X.MAP_NOTIFY:
            window = e.u32(8)
            if window in self.watched and window not in self.mapped:
                self.mapped.add(window)
                if self.t_map is None:
                    self.t_map = e.mono
            return None
        if e.code == x.damage_first_event:
            window = e.u32(4)
            if self.t_paint is None and window in self.mapped:
                try:
                    _, _, w, h = x.get_geometry(window)
                    if not uniform(x.get_image(window, 0, 0, w, h)):
                        self.t_paint = e.mono
                        self.window = window
                        self.cpu_ms = cpu_ms(self.proc.pid)
                except X.XError:
                    pass  # not viewable yet
            return None
        return e

    def startup_ms(self):
        return (self.t_map - self.t0) * 1000, (self.t_paint - self.t0) * 1000

    def finish(self):
        hwm = proc_status(self.proc.pid).get("VmHWM", "0 kB").split()[0]
        usage = stop(self.proc)
        return int(hwm), (usage.ru_maxrss if usage else 0)


# -- the measurements --------------------------------------------------------------


def measure_startup(session, progs, runs, settle):
    results = {name: [] for name in progs}
    order = list(progs)
    for name in order:  # warm the file cache; not counted
        run = Run(session, progs[name]["argv"], progs[name]["cwd"])
        time.sleep(0.3)
        run.finish()
    # Strictly alternating: each run follows a run of the other program. A
    # program starts several ms faster right after a start of itself (warm
    # CPU caches), so mixing both cases would make the median jump.
    for i in range(runs):
        for name in order:
            run = Run(session, progs[name]["argv"], progs[name]["cwd"])
            t_map, t_paint = run.startup_ms()
            end = run.t_paint + settle
            while time.monotonic() < end:
                session.x.next_event(end)
            hwm, maxrss = run.finish()
            results[name].append({"map_ms": t_map, "paint_ms": t_paint, "cpu_ms": run.cpu_ms,
                                  "vmhwm_kb": hwm, "maxrss_kb": maxrss})
            log("start-up %-9s run %d: mapped %.1f ms, painted %.1f ms, CPU %.1f ms, peak RSS %d kB"
                % (name, i + 1, t_map, t_paint, run.cpu_ms, maxrss))
            time.sleep(0.2)
    return results


def cpu_ms(pid):
    """CPU time of all threads so far (schedstat, in ns), in ms."""
    total = 0
    base = "/proc/%d/task" % pid
    try:
        for tid in os.listdir(base):
            try:
                with open("%s/%s/schedstat" % (base, tid)) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        pass
    return total / 1e6


def thread_switches(pid):
    out = {}
    base = "/proc/%d/task" % pid
    try:
        tids = os.listdir(base)
    except OSError:
        return out
    for tid in tids:
        try:
            with open("%s/%s/status" % (base, tid)) as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            out[int(tid)] = (fields["Name"].strip(), int(fields["voluntary_ctxt_switches"]),
                             int(fields["nonvoluntary_ctxt_switches"]))
        except (OSError, KeyError, ValueError):
            pass
    return out


def window_pid(session, window, fallback):
    """The process that owns a window (_NET_WM_PID): a program started
    through a wrapper (KTimer under dbus-run-session) is measured itself."""
    try:
        value = session.x.get_property(window, session.x.atom("_NET_WM_PID"))
    except X.XError:
        value = None
    return struct.unpack_from("<I", value)[0] if value and len(value) >= 4 else fallback


def minimise(session, window):
    """Iconifies a window as a taskbar does (WM_CHANGE_STATE to the window manager)."""
    subprocess.run(["xdotool", "windowminimize", "--sync", str(window)], env=session.env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=10, check=True)


def click(session, window, x, y):
    """A click at a point of a window, as a user makes it."""
    # No --sync: it waits for a move, and the pointer may already be there.
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y),
                    "click", "1"], env=session.env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10, check=True)


def press(session, key):
    """A key pressed and released on the focused window, as a user types it."""
    subprocess.run(["xdotool", "key", key], env=session.env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10, check=True)


def measure_wakeups(session, name, prog, settle, seconds, minimised=False):
    run = Run(session, prog["argv"], prog["cwd"], env=prog.get("env"))
    pid = window_pid(session, run.window, run.proc.pid)
    if minimised:
        minimise(session, run.window)
    if prog.get("click"):
        click(session, run.window, *prog["click"])
    if prog.get("key"):
        # Keys go to the focused window, once the start is over.
        key_at, key = prog["key"]
        end = run.t_paint + key_at
        while time.monotonic() < end:
            session.x.next_event(end)
        press(session, key)
    # A case that times its window from the key press (the alarm) gives it.
    settle = prog.get("from", max(settle, prog.get("settle", 0)))
    seconds = prog.get("seconds", seconds)
    end = (time.monotonic() + settle if minimised or prog.get("click") or prog.get("key")
           else run.t_paint + settle)
    while time.monotonic() < end:
        session.x.next_event(end)
    first = thread_switches(pid)
    last = dict(first)
    cpu0 = cpu_ms(pid)
    t_start = time.monotonic()
    end = t_start + seconds
    while time.monotonic() < end:
        # Sampling often keeps the count of a thread that ends in between.
        session.x.next_event(min(end, time.monotonic() + 0.25))
        last.update(thread_switches(pid))
    elapsed = time.monotonic() - t_start
    cpu = cpu_ms(pid) - cpu0
    run.finish()
    threads = {}
    total_vol = total_invol = 0
    for tid, (tname, vol, invol) in last.items():
        _, vol0, invol0 = first.get(tid, (tname, 0, 0))
        dv, di = vol - vol0, invol - invol0
        total_vol += dv
        total_invol += di
        entry = threads.setdefault(tname, [0, 0, 0])
        entry[0] += 1
        entry[1] += dv
        entry[2] += di
    result = {
        "seconds": elapsed,
        "per_second": (total_vol + total_invol) / elapsed,
        "voluntary_per_second": total_vol / elapsed,
        "involuntary_per_second": total_invol / elapsed,
        "cpu_ms_per_second": cpu / elapsed,
        "threads": {t: {"count": c, "per_second": (v + i) / elapsed} for t, (c, v, i) in threads.items()},
    }
    log("wake-ups %-9s %.2f/s, CPU %.2f ms/s over %.0f s (%s)" % (
        name, result["per_second"], result["cpu_ms_per_second"], elapsed,
        ", ".join("%s x%d %.2f" % (t, d["count"], d["per_second"])
                  for t, d in sorted(result["threads"].items()))))
    return result


COUNT = re.compile(r"^(\d+):(\d\d)$")


def measure_ticks(session, prog, seconds):
    x = session.x
    run = Run(session, prog["argv"], prog["cwd"], watch_properties=True)
    window = run.window
    ticks = []
    previous = x.get_property(window, session.icon_name)
    end = None
    hard_end = time.monotonic() + seconds + 30
    while True:
        now = time.monotonic()
        limit = min(hard_end, end if end else hard_end)
        if now >= limit:
            break
        e = x.next_event(limit)
        if e is None:
            continue
        e = run.handle(e)
        if e is None or e.code != X.PROPERTY_NOTIFY:
            continue
        if e.u32(4) != window or e.u32(8) != session.icon_name or e.data[16] != 0:
            continue
        value = x.get_property(window, session.icon_name)
        if value == previous:
            continue
        previous = value
        text = value.decode("utf-8", "replace") if value else ""
        ticks.append({"wall": e.wall, "mono": e.mono, "server_ms": e.u32(12), "text": text})
        if end is None:
            end = e.mono + seconds + 0.5
            log("first tick %.1f ms after exec; watching for %.0f s" % ((e.mono - run.t0) * 1000, seconds))
        elif len(ticks) % 60 == 0:
            log("tick %d: %s, %+.2f ms" % (len(ticks), text,
                                           (e.wall - ticks[0]["wall"] - (len(ticks) - 1)) * 1000))
    first_tick_ms = (ticks[0]["mono"] - run.t0) * 1000 if ticks else None
    run.finish()
    if len(ticks) < 3:
        raise RuntimeError("only %d ticks were seen" % len(ticks))
    return analyse_ticks(ticks, first_tick_ms)


def descendants(pid):
    """Every process below pid, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def measure_heap(session, workdir, progs, seconds, settle):
    """The heap in use while counting, under heaptrack, all programs at once:
    the slope of a straight line through heaptrack's snapshots from `settle`
    seconds on, as bytes per hour."""
    runs = {}
    for name, prog in progs.items():
        out = os.path.join(workdir, "heap-" + re.sub(r"\W+", "-", name))
        proc = spawn(["heaptrack", "-o", out] + prog["argv"], session.env, cwd=prog["cwd"],
                     logfile=out + ".log")
        runs[name] = (proc, out, os.path.basename(prog["argv"][0])[:15])
    time.sleep(seconds)
    for proc, _, comm in runs.values():
        # The program itself ends, so that heaptrack writes its record.
        for pid in descendants(proc.pid):
            try:
                with open("/proc/%d/comm" % pid) as f:
                    if f.read().strip() == comm:
                        os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
    result = {}
    for name, (proc, out, _) in runs.items():
        try:
            proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            stop(proc)
        if proc in _children:
            _children.remove(proc)
        record = next((out + ext for ext in (".zst", ".gz", "") if os.path.exists(out + ext)), None)
        if not record:
            log("heap %s: no record" % name)
            continue
        massif = out + ".massif"
        subprocess.run(["heaptrack_print", "-f", record, "-M", massif, "--massif-threshold", "0.1"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        points, t = [], None
        with open(massif) as f:
            for line in f:
                if line.startswith("time="):
                    t = float(line.split("=", 1)[1])
                elif line.startswith("mem_heap_B=") and t is not None:
                    points.append((t, int(line.split("=", 1)[1])))
        # Leave out the end, where the program takes itself down.
        kept = [(t, b) for t, b in points if settle <= t <= seconds - 5]
        if len(kept) < 2:
            log("heap %s: too few snapshots" % name)
            continue
        slope, _ = fit([t for t, _ in kept], [b for _, b in kept])
        result[name] = {"bytes_at_settle": kept[0][1], "bytes_at_end": kept[-1][1],
                        "seconds": kept[-1][0] - kept[0][0], "bytes_per_hour": slope * 3600,
                        "max_bytes": max(b for _, b in kept), "min_bytes": min(b for _, b in kept)}
        log("heap %-9s %+.0f bytes/h (%d -> %d over %.0f s)" % (
            name, slope * 3600, kept[0][1], kept[-1][1], kept[-1][0] - kept[0][0]))
    return result


def fit(xs, ys):
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((a - mx) ** 2 for a in xs)
    slope = sum((a - mx) * (b - my) for a, b in zip(xs, ys)) / sxx
    return slope, my - slope * mx


def analyse_ticks(ticks, first_tick_ms):
    counts = []
    for t in ticks:
        m = COUNT.match(t["text"])
        counts.append(int(m.group(1)) * 60 + int(m.group(2)) if m else None)
    steps = [b - a for a, b in zip(counts, counts[1:]) if a is not None and b is not None]
    n = len(ticks)
    k = list(range(n))
    result = {"ticks": n, "first_tick_after_exec_ms": first_tick_ms,
              "wall_offsets_ms": [round((t["wall"] - ticks[0]["wall"] - i) * 1000, 3)
                                  for i, t in enumerate(ticks)],
              "count_steps_not_minus_one": sum(1 for s in steps if s != -1),
              "first_text": ticks[0]["text"], "last_text": ticks[-1]["text"]}
    for clock in ("wall", "mono"):
        offsets = [(t[clock] - ticks[0][clock] - i) * 1000 for i, t in enumerate(ticks)]
        slope, _ = fit(k, offsets)
        intervals = [(b[clock] - a[clock]) * 1000 for a, b in zip(ticks, ticks[1:])]
        result[clock] = {
            "last_offset_ms": offsets[-1],
            "max_abs_offset_ms": max(abs(o) for o in offsets),
            "drift_ms_per_10min": slope * 600,
            "drift_ppm": slope * 1000,
            "offset_stdev_ms": statistics.pstdev(offsets),
            "interval_min_ms": min(intervals),
            "interval_max_ms": max(intervals),
        }
    server = [(t["server_ms"] - ticks[0]["server_ms"]) - 1000 * i for i, t in enumerate(ticks)]
    result["server_last_offset_ms"] = server[-1]
    # Where the ticks sit against the wall clock's whole seconds.
    phases = [(t["wall"] % 1.0) * 1000 for t in ticks]
    result["wall_phase_first_ms"], result["wall_phase_last_ms"] = phases[0], phases[-1]
    log("ticks: %d, last offset %+.3f ms (wall), %+.3f ms (monotonic), drift %+.3f ms/10 min"
        % (n, result["wall"]["last_offset_ms"], result["mono"]["last_offset_ms"],
           result["wall"]["drift_ms_per_10min"]))
    return result


PROBES = [
    ("bare 1 s timer", "--tick="),
    ("+ label text", "--tick=L"),
    ("+ window title", "--tick=T"),
    ("+ icon name", "--tick=I"),
    ("+ all three (= baseline --tick)", "--tick=TLI"),
]


def measure_probe(workdir, baseline, vornic, seconds, settle):
    """What each once-a-second window update costs, with and without openbox."""
    result = {}
    for wm in (True, False):
        session = Session(workdir, wm=wm)
        try:
            rows = {}
            for label, arg in PROBES:
                rows[label] = measure_wakeups(session, arg, {"argv": [baseline, arg], "cwd": workdir},
                                              settle, seconds)
            rows["vornic"] = measure_wakeups(session, "vornic", vornic, settle, seconds)
            result["openbox" if wm else "no window manager"] = rows
        finally:
            session.close()
    return result


# -- the report ------------------------------------------------------------------


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    def version(cmd):
        try:
            return subprocess.run(cmd, capture_output=True, text=True, timeout=10).stdout.strip()
        except (OSError, subprocess.TimeoutExpired):
            return "?"
    qt = version(["dpkg-query", "-W", "-f=${Version}", "qt6-base-dev"]) or "?"
    return {"nproc": os.cpu_count(), "cpu": model, "kernel": platform.release(), "qt": qt,
            "python": platform.python_version()}


def med(values):
    return statistics.median(values)


def report(data):
    lines = []
    add = lines.append
    m = data["machine"]
    add("Date: %s  " % data["date"])
    add("Machine: %s CPUs (nproc), %s; Linux %s; Qt %s  " % (m["nproc"], m["cpu"], m["kernel"], m["qt"]))
    add("Load average (1, 5, 15 min) at start %s, at end %s  " % (
        ", ".join("%.1f" % v for v in data["loadavg_start"]),
        ", ".join("%.1f" % v for v in data.get("loadavg_end", ()))))
    add("Command: `%s`" % data["command"])
    add("")
    if "startup" in data:
        s = data["startup"]
        runs = len(s["vornic"])
        add("Start-up and memory, median of %d runs each, strictly alternating (after one warm-up run each):" % runs)
        add("")
        add("| | exec to mapped | exec to first frame | CPU to first frame | peak RSS |")
        add("|---|---|---|---|---|")
        for name in s:
            r = s[name]
            add("| %s | %.1f ms | %.1f ms | %.1f ms | %.1f MiB |" % (
                name, med([x["map_ms"] for x in r]), med([x["paint_ms"] for x in r]),
                med([x["cpu_ms"] for x in r]), med([x["maxrss_kb"] for x in r]) / 1024))
        def ratio(key, name="vornic"):
            return med([x[key] for x in s[name]]) / med([x[key] for x in s["baseline"]])
        add("| **vornic / baseline** | %.2f× | **%.2f×** (goal ≤ 1.15×) | %.2f× | **%.2f×** (goal ≤ 1.1×) |"
            % (ratio("map_ms"), ratio("paint_ms"), ratio("cpu_ms"), ratio("maxrss_kb")))
        for name in s:
            if name not in ("baseline", "vornic"):
                add("| %s / baseline | %.2f× | %.2f× | %.2f× | %.2f× |"
                    % (name, ratio("map_ms", name), ratio("paint_ms", name), ratio("cpu_ms", name),
                       ratio("maxrss_kb", name)))
        pairs = sorted(v["paint_ms"] / b["paint_ms"] for b, v in zip(s["baseline"], s["vornic"]))
        add("")
        add("Median of the %d pairwise ratios (each vornic run over the baseline run just before it): "
            "%.2f× (range %.2f–%.2f)." % (len(pairs), med(pairs), pairs[0], pairs[-1]))
        add("")
        add("First-frame times of every run (ms): baseline %s; vornic %s." % (
            ", ".join("%.1f" % x["paint_ms"] for x in s["baseline"]),
            ", ".join("%.1f" % x["paint_ms"] for x in s["vornic"])))
        add("")
    if "wakeups" in data:
        w = data["wakeups"]
        add("Wake-ups while counting: context switches of all threads over %.0f s, from %.0f s after the "
            "first frame; median run (runs: baseline 1, the others %d, alternating):"
            % (data["settings"]["wake_seconds"], data["settings"]["wake_settle"], len(w["vornic"])))
        add("")
        add("| program | wake-ups/s | CPU ms/s | voluntary | involuntary | by thread (threads × name: per s) | all runs (wake-ups/s) |")
        add("|---|---|---|---|---|---|---|")
        for name, runs in w.items():
            r = sorted(runs, key=lambda x: x["per_second"])[(len(runs) - 1) // 2]
            cpu = med([x.get("cpu_ms_per_second", 0.0) for x in runs])
            add("| %s | **%.2f** | %.2f | %.2f | %.2f | %s | %s |" % (
                name, r["per_second"], cpu, r["voluntary_per_second"], r["involuntary_per_second"],
                "; ".join("%d × %s: %.2f" % (d["count"], t, d["per_second"])
                          for t, d in sorted(r["threads"].items())),
                ", ".join("%.2f" % x["per_second"] for x in runs)))
        add("")
        add("Goal for vornic, with the session bus: counting ≤ 1.5/s shown, ≤ 1.2/s minimised; stopped "
            "≤ 1.2/s on any page (the Set page from %d s after the first frame, when the caret has come "
            "to rest); Clock Mode ≤ 1.1/s; CPU ≤ 0.5 ms/s counting (CPU: median of the runs). "
            "`baseline --tick` is the plain window doing once a second what the timer must: new title, "
            "label text and icon name." % (CARET_REST_S + 1))
        add("")
        if any(" alarm" in name for name in w):
            add("The alarm cases: a stopped timer at 0 minutes, started with Enter in the minutes "
                "field %.0f s after the first frame, rings from the next tick; measured from the key "
                "for %.0f s (the six steps, with the beep or a WAV file of 3 s, and at most one tick "
                "after them), and after the alarm from %.0f s after the key for the usual window. "
                "Goal: the alarm ≤ 2/s (the tick and the sound's own worker); after it as counting."
                % (ALARM_KEY[0], ALARM_SECONDS, ALARM_SECONDS + 1))
            add("")
    if "heap" in data:
        h = data["heap"]
        add("Heap in use while counting (heaptrack, all at once, %.0f s; the slope of a straight line "
            "through its snapshots from %.0f s on):" % (data["settings"]["heap_seconds"],
                                                      data["settings"]["heap_settle"]))
        add("")
        add("| program | heap at %.0f s | heap at the end | least … most | growth per hour |"
            % data["settings"]["heap_settle"])
        add("|---|---|---|---|---|")
        for name, r in h.items():
            add("| %s | %d B | %d B | %d … %d B | **%+.0f B/h** (%+.1f B/s) |" % (
                name, r["bytes_at_settle"], r["bytes_at_end"], r["min_bytes"], r["max_bytes"],
                r["bytes_per_hour"], r["bytes_per_hour"] / 3600))
        add("")
        add("Goal: Vornic's growth per hour no more than the plain window's.")
        add("")
    if "probe" in data:
        p = data["probe"]
        add("What each once-a-second update costs (wake-ups/s of all threads; the plain window with a 1 s timer):")
        add("")
        add("| update | with openbox | without a window manager |")
        add("|---|---|---|")
        for row in p["openbox"]:
            add("| %s | %.2f | %.2f |" % (row, p["openbox"][row]["per_second"],
                                        p["no window manager"][row]["per_second"]))
        add("")
    if "ticks" in data:
        t = data["ticks"]
        add("Tick schedule over %d ticks (%s to %s), first tick %.0f ms after exec:" % (
            t["ticks"], t["first_text"], t["last_text"], t["first_tick_after_exec_ms"]))
        add("")
        add("| clock | offset of last tick vs first + (N−1) s | max abs offset | drift | offset st. dev. | tick intervals |")
        add("|---|---|---|---|---|---|")
        for clock, label in (("wall", "wall (CLOCK_REALTIME)"), ("mono", "CLOCK_MONOTONIC")):
            c = t[clock]
            add("| %s | **%+.3f ms** | %.3f ms | %+.3f ms / 10 min (%+.2f ppm) | %.3f ms | %.3f–%.3f ms |" % (
                label, c["last_offset_ms"], c["max_abs_offset_ms"], c["drift_ms_per_10min"],
                c["drift_ppm"], c["offset_stdev_ms"], c["interval_min_ms"], c["interval_max_ms"]))
        add("")
        add("X server time stamps: last tick %+d ms off first + (N−1) s. Count steps other than −1: %d. "
            "Goal: < 5 ms." % (t["server_last_offset_ms"], t["count_steps_not_minus_one"]))
        add("")
    return "\n".join(lines)


# Where a click lands on Vornic's Timer tab, in the window.
TIMER_TAB = (30, 11)
# The minutes field's caret blinks for this long after the last input.
CARET_REST_S = 10

KTIMER_JOB = """[Job0]
Consecutive=false
Delay=35999
Loop=false
OneInstance=true
State=%d

[Jobs]
Number=1
"""


def vornic_copy(workdir, name, exe, settings):
    """A copy of a Vornic binary in a folder of its own beside its settings file."""
    folder = os.path.join(workdir, name)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "vornic")
    shutil.copy2(exe, path)
    with open(os.path.join(folder, "vornic.INI"), "w") as f:
        f.write(settings)
    return {"argv": [path], "cwd": folder}


def ktimer(workdir, name, state):
    """KTimer with one job of 10 hours, running (state 2) or stopped (0), in
    a configuration folder of its own, on the display's session bus."""
    config = os.path.join(workdir, name)
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "ktimerrc"), "w") as f:
        f.write(KTIMER_JOB % state)
    return {"argv": ["ktimer"], "cwd": workdir, "env": {"XDG_CONFIG_HOME": config}}


# The alarm: a stopped timer at 0 minutes starts on the Set page with the
# minutes field focused; Enter there starts it, and the next tick (within a
# second) is the alarm's first step. The start is over by then.
ALARM = SETTINGS.replace("START TIME=9999", "START TIME=0").replace("START RUNNING=YES",
                                                                    "START RUNNING=NO")
ALARM_KEY = (4.0, "Return")
# From the key: the six steps and at most one tick after them.
ALARM_SECONDS = 7.0


def write_wav(path, seconds):
    """A quiet 16-bit mono WAV file of the given length."""
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(b"\0\0" * int(22050 * seconds))


def alarm_cases(workdir, name, exe):
    """The alarm's six seconds, with the beep and with a WAV file of 3 s,
    and the seconds after it, when no sound device may be held."""
    folder = "alarm-" + re.sub(r"\W+", "-", name)
    beep = vornic_copy(workdir, folder + "-beep", exe, ALARM)
    wav_folder = os.path.join(workdir, folder + "-wav")
    os.makedirs(wav_folder, exist_ok=True)
    wav_file = os.path.join(wav_folder, "alarm.wav")
    write_wav(wav_file, 3.0)
    wav = vornic_copy(workdir, folder + "-wav", exe, ALARM.replace(
        "USE WAV FILE=NO", "USE WAV FILE=YES\nWAV FILE=" + wav_file))
    for prog in (beep, wav):
        prog.update({"key": ALARM_KEY, "from": 0.0, "seconds": ALARM_SECONDS})
    after = vornic_copy(workdir, folder + "-after", exe, ALARM)
    after.update({"key": ALARM_KEY, "from": ALARM_SECONDS + 1})
    return [(name + " alarm, beep", beep, False), (name + " alarm, WAV file", wav, False),
            (name + " after the alarm", after, False)]


def measure_all_wakeups(session, workdir, progs, floor, args):
    """Counting with the window shown and minimised, and stopped; every case
    once per round, the order reversed each round."""
    cases = [("vornic", progs["vornic"], False), ("baseline --tick", floor, False)]
    extra = []
    for entry in args.also:
        name, _, path = entry.partition("=")
        extra.append((name, vornic_copy(workdir, "also-" + name, path, SETTINGS)))
    cases += [(name, prog, False) for name, prog in extra]
    have_ktimer = not args.no_ktimer and shutil.which("ktimer")
    if have_ktimer:
        cases.append(("ktimer", ktimer(workdir, "ktimer-running", 2), False))
    cases += [("vornic minimised", progs["vornic"], True), ("baseline --tick minimised", floor, True)]
    cases += [(name + " minimised", prog, True) for name, prog in extra]
    if have_ktimer:
        cases.append(("ktimer minimised", ktimer(workdir, "ktimer-running", 2), True))
    stopped = SETTINGS.replace("START RUNNING=YES", "START RUNNING=NO")
    # A stopped timer starts on the Set page, the caret in the minutes field;
    # it is measured once the caret has come to rest (10 s without input).
    set_page = vornic_copy(workdir, "stopped", args.vornic, stopped)
    set_page["settle"] = CARET_REST_S + 1
    cases.append(("vornic stopped, Set page", set_page, False))
    timer_page = vornic_copy(workdir, "stopped-timer", args.vornic, stopped)
    timer_page["click"] = TIMER_TAB
    cases.append(("vornic stopped, Timer page", timer_page, False))
    clock = SETTINGS.replace("CLOCK MODE=NO", "CLOCK MODE=YES")
    cases.append(("vornic Clock Mode", vornic_copy(workdir, "clock", args.vornic, clock), False))
    if have_ktimer:
        cases.append(("ktimer stopped", ktimer(workdir, "ktimer-stopped", 0), False))
    # The alarm: a start at 0 minutes rings from the first tick, about 1 s
    # after the first frame, one step a second for six seconds.
    for name, exe in [("vornic", args.vornic)] + [tuple(e.split("=", 1)) for e in args.also]:
        cases += alarm_cases(workdir, name, exe)
    # The plain window once: it sleeps.
    wake = {"baseline": [measure_wakeups(session, "baseline", progs["baseline"],
                                         args.wake_settle, args.wake_seconds)]}
    for name, _, _ in cases:
        wake[name] = []
    for i in range(args.wake_runs):
        for name, prog, minimised in (cases if i % 2 == 0 else cases[::-1]):
            wake[name].append(measure_wakeups(session, name, prog, args.wake_settle,
                                              args.wake_seconds, minimised=minimised))
    return wake


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--vornic", required=True)
    ap.add_argument("--baseline", required=True)
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--settle", type=float, default=2.0, help="seconds after the first frame before RSS is taken")
    ap.add_argument("--wake-seconds", type=float, default=30.0)
    ap.add_argument("--wake-settle", type=float, default=5.0)
    ap.add_argument("--wake-runs", type=int, default=3)
    ap.add_argument("--tick-seconds", type=float, default=600.0)
    ap.add_argument("--heap-seconds", type=float, default=250.0)
    # Both programs free some 20 KB of start-up data about 30 s in.
    ap.add_argument("--heap-settle", type=float, default=40.0)
    ap.add_argument("--only", default="startup,wakeups,ticks",
                    help="comma-separated: startup, wakeups, ticks, heap, probe (the last not by default)")
    ap.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                    help="a further Vornic binary measured for wake-ups beside the others "
                         "(to compare an attempt with the tree)")
    ap.add_argument("--no-ktimer", action="store_true", help="leave KTimer out of the wake-ups")
    ap.add_argument("--json")
    ap.add_argument("--report")
    ap.add_argument("--command", default=" ".join(sys.argv))
    args = ap.parse_args()
    only = set(args.only.split(","))

    for tool in ("Xvfb", "openbox"):
        if not shutil.which(tool):
            sys.exit("bench: %s is missing" % tool)

    workdir = tempfile.mkdtemp(prefix="vornic-bench-")
    # A copy beside its own settings file: a known start and no file written
    # into the build tree (the program reads settings next to itself).
    vornic = os.path.join(workdir, "vornic")
    shutil.copy2(args.vornic, vornic)
    with open(os.path.join(workdir, "vornic.INI"), "w") as f:
        f.write(SETTINGS)
    progs = {
        "baseline": {"argv": [os.path.abspath(args.baseline)], "cwd": workdir},
        "vornic": {"argv": [vornic], "cwd": workdir},
    }
    floor = {"argv": [os.path.abspath(args.baseline), "--tick"], "cwd": workdir}
    # Further builds start in the same alternation; wake-ups make their own copies.
    for entry in args.also:
        name, _, path = entry.partition("=")
        progs[name] = vornic_copy(workdir, "start-" + name, path, SETTINGS)

    data = {"date": time.strftime("%Y-%m-%d %H:%M %Z"), "machine": machine(), "command": args.command,
            "settings": vars(args), "loadavg_start": os.getloadavg()}

    def on_signal(signum, _frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, on_signal)
    session = None
    try:
        session = Session(workdir)
        if "startup" in only:
            data["startup"] = measure_startup(session, progs, args.runs, args.settle)
        if "wakeups" in only:
            data["wakeups"] = measure_all_wakeups(session, workdir, progs, floor, args)
        if "probe" in only:
            session.close()
            session = None
            data["probe"] = measure_probe(workdir, os.path.abspath(args.baseline), progs["vornic"],
                                          args.wake_seconds, args.wake_settle)
            session = Session(workdir) if "ticks" in only else None
        if "ticks" in only:
            data["ticks"] = measure_ticks(session, progs["vornic"], args.tick_seconds)
        if "heap" in only and shutil.which("heaptrack"):
            data["heap"] = measure_heap(session, workdir, {"vornic": progs["vornic"], "baseline --tick": floor},
                                        args.heap_seconds, args.heap_settle)
    except KeyboardInterrupt:
        log("interrupted")
        return 130
    finally:
        if session:
            session.close()
        stop_all()
        shutil.rmtree(workdir, ignore_errors=True)

    data["loadavg_end"] = os.getloadavg()
    text = report(data)
    print(text)
    if args.report:
        with open(args.report, "w") as f:
            f.write(text + "\n")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(data, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
