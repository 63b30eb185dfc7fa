#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs clang-tidy (.clang-tidy) over the program's C++ files in the given
# folders, with the compile database of a build, and fails on any finding.
# Usage: tools/check-tidy.sh <build folder> <folder>...
cd "$(dirname "$0")/.." || exit 2
build=${1:?usage: tools/check-tidy.sh <build folder> <folder>...}
shift
command -v clang-tidy >/dev/null 2>&1 || { echo "check-tidy: clang-tidy is missing: run tools/install-deps.sh" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "check-tidy: no $build/compile_commands.json: build first" >&2; exit 1; }
files=$(for dir in "$@"; do git ls-files "$dir/*.cpp"; done)
[ -n "$files" ] || exit 0
# One file a process; a header's findings come once per file that includes it.
# shellcheck disable=SC2086
found=$(printf '%s\n' $files | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null |
    grep -E '^[^ ].*: (warning|error): ' | sed "s|^$(pwd)/||" | sort -u)
if [ -n "$found" ]; then
    echo "check-tidy: findings in $*:" >&2
    printf '%s\n' "$found" >&2
    exit 1
fi
