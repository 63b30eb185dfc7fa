#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts Vornic. Without a display it starts it on a virtual one, saves a
# screenshot of the window and keeps running until interrupted.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:-$here/../build/app/vornic}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi

. "$here/xsession.sh"
xsession_start 90
"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null; xsession_stop' EXIT INT TERM
win=$(xsession_wait_window vornic) || { echo "the window did not appear" >&2; exit 1; }
sleep 2
shot=${VORNIC_SCREENSHOT:-$(pwd)/vornic-screenshot.png}
import -window "$win" "$shot"
echo "Vornic runs on the virtual display $DISPLAY; screenshot: $shot"
echo "Press Ctrl+C to stop."
wait $pid
