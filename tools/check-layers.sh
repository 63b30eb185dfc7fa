#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails when a source file includes a folder of a layer above its own, when
# one of timer/, settings/ and version/ includes another of them (what they
# share lives in base/), or when a file outside platform/ reaches the X
# server or Qt's private headers. The layers, low to high:
#   base/  <  timer/ settings/ version/  <  widgets/  <  platform/  <  app/
# Only the program's folders are checked: tests may use private headers.
# Usage: tools/check-layers.sh [source root, default: this repository]
cd "${1:-$(dirname "$0")/..}" || exit 2

LAYERS="base timer settings version widgets platform app"

for dir in $LAYERS; do
    [ -d "$dir" ] || { echo "check-layers: no folder $dir/ in $(pwd)" >&2; exit 2; }
done

# shellcheck disable=SC2086
found=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' $LAYERS |
    awk '
    function rank(d) {
        if (d == "base") return 0
        if (d == "timer" || d == "settings" || d == "version") return 1
        if (d == "widgets") return 2
        if (d == "platform") return 3
        if (d == "app") return 4
        return -1 # Qt, the system, generated files
    }
    {
        # grep -n writes file:line:text; our file names hold no colon.
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        text = substr(rest, length(line) + 2)
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/) next
        path = text
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", path)
        sub(/[>"].*/, "", path)
        # "../settings/X.h" reaches settings/ as surely as "settings/X.h".
        while (path ~ /^\.\.?\//) sub(/^\.\.?\//, "", path)
        top = ""
        if (index(path, "/")) { top = path; sub(/\/.*/, "", top) }
        dir = file; sub(/\/.*/, "", dir)
        where = file ":" line
        own = rank(dir); theirs = rank(top)
        if (theirs > own)
            print where ": " dir "/ includes " top "/, a layer above it"
        else if (own == 1 && theirs == 1 && top != dir)
            print where ": " dir "/ includes " top "/: the core'\''s folders share only base/"
        if (dir == "platform") next
        if (path ~ /^(xcb|X11)\//)
            print where ": X server calls belong in platform/"
        if (path ~ /^(qpa|private)\// || path ~ /^Qt[A-Za-z]*\/private\// || path ~ /_p\.h$/)
            print where ": Qt'\''s private headers (" path ") belong in platform/"
    }')
if [ -n "$found" ]; then
    printf '%s\n' "$found" >&2
    exit 1
fi
