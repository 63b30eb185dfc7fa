#!/bin/sh
# SPDX-License-Identifier: MIT
# Times the PE version reader (version/PeVersionResourceFinder.cpp) on crafted
# PE32 images: many sections with the resource section listed last, many
# resource types with the version type last. Builds a small program against a
# source tree and prints a table; the program itself is described in main.cpp.
#
#   bench/pe-versions/run.sh [--source TREE] [--build DIR] [--runs N]
#
# --source: the tree to measure (default: this one); for an older commit,
#   export it first, e.g. git archive OLD about | tar -x -C /tmp/old
# --build: build folder (default build-bench/pe-versions)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source=$root
build=$root/build-bench/pe-versions
runs=5
while [ $# -gt 0 ]; do
    case "$1" in
        --source) source=$(cd "$2" && pwd); shift ;;
        --build) build=$2; shift ;;
        --runs) runs=$2; shift ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "pe-versions: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNIC_SOURCE_DIR="$source" >/dev/null
cmake --build "$build" >/dev/null
echo "| sections | types | file size | lookup in memory | size query on the file |"
echo "|---|---|---|---|---|"
for shape in "1000 1000" "4000 4000" "16000 16000" "65535 65535" "65535 1" "1 65535"; do
    set -- $shape
    "$build/pe_versions_bench" --sections "$1" --types "$2" --runs "$runs" |
        awk '{ printf "| %d | %d | %.2f MB | %.3f ms | %.3f ms |%s\n", $1, $2, $3 / 1e6, $4, $5,
               ($6 == "yes" ? "" : " NOT FOUND") }'
done
