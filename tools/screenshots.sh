#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the real program on a virtual display and saves each page, the
# alarm and the help window as PNG files in the given folder (default docs/).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:-$here/../build/app/vornic}
out=${2:-$here/../docs}
mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$here/xsession.sh"

work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

start() { # settings file body, then VAR=value settings for the program
    cp "$exe" "$work/vornic"
    rm -f "$work/vornic.INI"
    [ -n "${1:-}" ] && printf '%b' "$1" > "$work/vornic.INI"
    [ $# -gt 0 ] && shift
    (cd "$work" && exec env "$@" ./vornic) &
    pid=$!
    win=$(xsession_wait_window vornic) || { echo "no window" >&2; exit 1; }
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    sleep 1
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
shoot() { import -window "$win" "$out/$1.png"; echo "$out/$1.png"; }

xsession_start 95
start ""
shoot timer
for page in set alarm about; do
    xdotool key --window "$win" ctrl+Tab
    sleep 0.5
    shoot "$page"
done
# Help without a help file shows the built-in help window.
xdotool mousemove --window "$win" 142 34 click 1
sleep 1
help=$(xdotool search --onlyvisible --name "Vornic Help" | head -n 1 || true)
[ -n "$help" ] && { import -window "$help" "$out/help.png"; echo "$out/help.png"; }
stop

# The alarm's first step: a count of zero that runs at start.
start "[SETTINGS]\r\nSTART TIME=0\r\n"
sleep 0.6
shoot alarm-ringing
stop

# The four pages side by side: scaled by 2, at 192 dpi with Qt's scaling
# off, and under a dark GTK theme (where its Qt theme plug-in is installed).
strip() { # name, then VAR=value settings
    name=$1
    shift
    start "" "$@"
    shoot "$name-1" >/dev/null
    for i in 2 3 4; do
        xdotool key --window "$win" ctrl+Tab
        sleep 0.5
        shoot "$name-$i" >/dev/null
    done
    stop
    convert "$out/$name-1.png" "$out/$name-2.png" "$out/$name-3.png" "$out/$name-4.png" \
        +append "$out/$name.png"
    rm -f "$out/$name-1.png" "$out/$name-2.png" "$out/$name-3.png" "$out/$name-4.png"
    echo "$out/$name.png"
}
strip pages-scale-2 QT_SCALE_FACTOR=2
strip pages-192-dpi QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=192
if [ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so ] ||
    ls /usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so >/dev/null 2>&1; then
    strip pages-dark QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
fi
