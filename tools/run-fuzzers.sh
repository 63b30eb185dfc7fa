#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every fuzz target of a fuzz build for a bounded time each, starting
# from its committed seed corpus and any kept crash cases. A crash fails the
# run; its input is kept under <build>/fuzz-artifacts/ to be committed as a
# regression case in tests/fuzz/<target>/regressions/.
# A target's folder may hold an "options" file: libFuzzer flags, one per line
# ("#" starts a comment), added to its command line (e.g. -max_len).
set -eu
build=${1:-build-fuzz}
seconds=${VORNIC_FUZZ_SECONDS:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
status=0
found=0
for exe in $(find "$build/tests/fuzz" -type f -perm -u+x -name '*fuzz*' | sort); do
    found=1
    name=$(basename "$exe")
    dir=$(basename "$(dirname "$exe")")
    src="$here/tests/fuzz/$dir"
    work=$(mktemp -d)
    cp -r "$src/corpus/." "$work/" 2>/dev/null || true
    options=""
    [ -f "$src/options" ] && options=$(awk '{ sub(/#.*/, "")
        for (i = 1; i <= NF; i++) printf "%s%s", (n++ ? " " : ""), $i }' "$src/options")
    set -- "$work"
    [ -d "$src/regressions" ] && set -- "$@" "$src/regressions"
    echo "== $name: ${seconds}s${options:+ ($options)}"
    # $options is split into words on purpose.
    # shellcheck disable=SC2086
    if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 $options "$@" \
        >"$artifacts/$name.log" 2>&1; then
        echo "$name FAILED; see $artifacts/$name.log"
        tail -n 40 "$artifacts/$name.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$artifacts/$name.log" | tail -n 2
    fi
    rm -rf "$work"
done
[ "$found" = 1 ] || { echo "no fuzz targets found in $build" >&2; exit 1; }
exit $status
