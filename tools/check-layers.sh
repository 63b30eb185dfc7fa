#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails when a source file includes a folder of a layer above its own, or
# reaches the X server outside platform/. The layers, low to high:
#   text/ timer/ settings/ version/  <  widgets/  <  platform/  <  app/
# Usage: tools/check-layers.sh [source root, default: this repository]
cd "${1:-$(dirname "$0")/..}" || exit 2

rank() {
    case $1 in
    text | timer | settings | version) echo 0 ;;
    widgets) echo 1 ;;
    platform) echo 2 ;;
    app) echo 3 ;;
    *) echo -1 ;; # Qt's, the system's, generated files
    esac
}

found=$(
    for dir in text timer settings version widgets platform app; do
        own=$(rank "$dir")
        grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' "$dir" |
            while IFS= read -r hit; do
                where=${hit%%:#*}
                where=${where%%:[[:space:]]*}
                target=$(printf '%s\n' "$hit" | sed -nE 's/.*include[[:space:]]*"([a-z]+)\/.*/\1/p')
                if [ -n "$target" ] && [ "$(rank "$target")" -gt "$own" ]; then
                    echo "$where: $dir/ includes $target/, a layer above it"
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
