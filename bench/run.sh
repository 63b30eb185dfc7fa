#!/bin/sh
# SPDX-License-Identifier: MIT
# Benchmarks Vornic against a plain Qt window of the same shape, on a private
# Xvfb + openbox display: start-up to the first frame and peak RSS (as ratios
# to the plain window), wake-ups per second while counting, and the schedule
# of the once-a-second tick against the clock.
#
#   bench/run.sh            full run: 11 start-ups each, 3 x 30 s of wake-ups
#                           for each case, 600 s of ticks, 250 s of counting
#                           under heaptrack (about 40 minutes)
#   bench/run.sh --quick    every state once for Vornic, the plain window and
#                           KTimer: 5 start-ups each, 1 x 10 s of wake-ups,
#                           30 s of ticks (under 5 minutes); what `make bench`
#                           runs on the build of `make run` and `make test`
#
# The cases of wake-ups: counting shown and minimised, stopped on the Set
# page (once its caret rests) and on the Timer page, Clock Mode, the alarm's
# six seconds (the beep, a WAV file) and the seconds after it; all on a
# private session bus, as on a desktop.
#
# Options: --runs N, --wake-seconds S, --wake-runs N, --tick-seconds S,
# --heap-seconds S, --only LIST (startup,wakeups,ticks,heap; add probe for what each window update
# costs, with and without openbox), --also NAME=PATH (a further Vornic binary
# measured for wake-ups beside the others), --build DIR (default build-bench),
# --no-build, --out DIR (report.md and results.json; default DIR/bench-results).
#
# Packages the bench needs besides the project's build dependencies
# (tools/install-deps.sh): python3 (standard library only), xvfb, openbox,
# xdotool (minimising, a click), dbus-daemon (the session bus), heaptrack
# (the heap over a long count) and KTimer, the peer measured beside Vornic
# for wake-ups.
BENCH_PACKAGES="python3 xvfb openbox xdotool ktimer dbus-daemon heaptrack cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev"
set -eu
args="$*"

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build-bench"
runs=11
wake=30
wake_runs=3
ticks=600
only=startup,wakeups,ticks,heap
heap=250
do_build=1
out=""
also=""

while [ $# -gt 0 ]; do
    case "$1" in
        --quick) runs=5; wake=10; wake_runs=1; ticks=30; only=startup,wakeups,ticks ;;
        --runs) runs=$2; shift ;;
        --wake-seconds) wake=$2; shift ;;
        --wake-runs) wake_runs=$2; shift ;;
        --tick-seconds) ticks=$2; shift ;;
        --heap-seconds) heap=$2; shift ;;
        --only) only=$2; shift ;;
        --build) build=$2; shift ;;
        --no-build) do_build=0 ;;
        --out) out=$2; shift ;;
        --also) also="$also --also $2"; shift ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "bench: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[ -n "$out" ] || out="$build/bench-results"

missing=""
for p in $BENCH_PACKAGES; do
    case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    echo "bench: installing$missing" >&2
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi

if [ "$do_build" = 1 ]; then
    VORNIC_MINIMAL_DEPS=1 "$root/tools/install-deps.sh"
    # Someone else's half-done change can break the build for a moment.
    tries=0
    # A build folder already configured (make's) is built as it stands:
    # configuring it again with other options would rebuild all of it.
    configure() {
        [ -f "$build/CMakeCache.txt" ] ||
            cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
    }
    until configure && cmake --build "$build" --target vornic; do
        tries=$((tries + 1))
        [ $tries -ge 3 ] && { echo "bench: Vornic does not build" >&2; exit 1; }
        echo "bench: build failed; trying again in 60 s" >&2
        sleep 60
    done
    cmake -S "$here/baseline" -B "$build/bench-baseline" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build/bench-baseline"
fi

mkdir -p "$out"
exec python3 "$here/measure.py" \
    --vornic "$build/app/vornic" --baseline "$build/bench-baseline/baseline" \
    --runs "$runs" --wake-seconds "$wake" --wake-runs "$wake_runs" --tick-seconds "$ticks" --heap-seconds "$heap" --only "$only" \
    --report "$out/report.md" --json "$out/results.json" $also \
    --command "bench/run.sh${args:+ $args}"
