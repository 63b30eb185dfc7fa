#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails when a source file includes a folder of a layer above its own, when
# one of timer/, settings/ and version/ includes another of them (what they
# share lives in base/), or when a file reaches the X server outside
# platform/. The layers, low to high:
#   base/  <  timer/ settings/ version/  <  widgets/  <  platform/  <  app/
# Usage: tools/check-layers.sh [source root, default: this repository]
cd "${1:-$(dirname "$0")/..}" || exit 2

rank() {
    case $1 in
    base) echo 0 ;;
    timer | settings | version) echo 1 ;;
    widgets) echo 2 ;;
    platform) echo 3 ;;
    app) echo 4 ;;
    *) echo -1 ;; # Qt's, the system's, generated files
    esac
}

found=$(
    for dir in base timer settings version widgets platform app; do
        own=$(rank "$dir")
        grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' "$dir" |
            while IFS= read -r hit; do
                where=${hit%%:#*}
                where=${where%%:[[:space:]]*}
                target=$(printf '%s\n' "$hit" | sed -nE 's/.*include[[:space:]]*"([a-z]+)\/.*/\1/p')
                if [ -n "$target" ] && [ "$(rank "$target")" -gt "$own" ]; then
                    echo "$where: $dir/ includes $target/, a layer above it"
                elif [ "$own" = 1 ] && [ "$(rank "$target")" = 1 ] && [ "$target" != "$dir" ]; then
                    echo "$where: $dir/ includes $target/: the core's folders share only base/"
                fi
                case $hit in
                *'<xcb/'* | *'<X11/'*) [ "$dir" = platform ] || echo "$where: X server calls belong in platform/" ;;
                esac
            done
    done
)
if [ -n "$found" ]; then
    printf '%s\n' "$found" >&2
    exit 1
fi
