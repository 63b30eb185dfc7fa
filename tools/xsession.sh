# SPDX-License-Identifier: MIT
# Helpers to run the program on a private virtual X display with a small
# window manager. Sourced by the scripts in tools/.

# Starts Xvfb and openbox; sets DISPLAY and XSESSION_PIDS.
xsession_start() {
    XSESSION_PIDS=""
    n=${1:-99}
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XSESSION_PIDS="$!"
    export DISPLAY=":$n"
    i=0
    until xdpyinfo >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -gt 100 ] && { echo "Xvfb did not start" >&2; return 1; }
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    XSESSION_PIDS="$XSESSION_PIDS $!"
    sleep 0.5
}

xsession_stop() {
    for p in $XSESSION_PIDS; do kill "$p" 2>/dev/null || true; done
    XSESSION_PIDS=""
}

# Waits until a window of the given name class exists; prints its id.
xsession_wait_window() {
    i=0
    while :; do
        id=$(xdotool search --onlyvisible --class "${1:-vornic}" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        i=$((i + 1))
        [ $i -gt 100 ] && return 1
        sleep 0.1
    done
}
