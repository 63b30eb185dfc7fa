#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs test programs as an ordinary user, so that tests which permission
# bits decide (and which skip as root) really run. As root it makes the user
# "vornic-test" when missing; as an ordinary user it runs them directly.
#
#   tools/run-unprivileged.sh [--self-contained LIST] TEST_PROGRAM...
#
# A program the user cannot reach where it stands (a build inside a private
# home folder) runs as a copy if its name is in the comma-separated LIST;
# the others name files of the build, so they are left out with a notice.
set -eu
portable=""
if [ "${1:-}" = "--self-contained" ]; then
    portable=",$2,"
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--self-contained LIST] TEST_PROGRAM..." >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
    for t in "$@"; do "$t"; done
    exit 0
fi
user=vornic-test
# Only where an ordinary user can be made; elsewhere say so and go on.
if ! command -v runuser >/dev/null 2>&1; then
    echo "run-unprivileged: no runuser here; the tests ran as root only" >&2
    exit 0
fi
if ! id "$user" >/dev/null 2>&1 &&
    ! useradd --system --no-create-home --shell /usr/sbin/nologin "$user"; then
    echo "run-unprivileged: cannot make the user $user; the tests ran as root only" >&2
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
status=0
for t in "$@"; do
    name=$(basename "$t")
    program="$t"
    if ! runuser -u "$user" -- test -x "$t"; then
        case "$portable" in
            *",$name,"*) cp "$t" "$work/"; program="$work/$name" ;;
            *) echo "== $name: left out, $user cannot reach $t"; continue ;;
        esac
    fi
    echo "== $name as $user"
    out="$work/$name.log"
    if ! runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work" TMPDIR=/tmp \
        QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC \
        "$program" >"$out" 2>&1; then
        tail -n 60 "$out"
        status=1
        continue
    fi
    # Every test that checks permission bits must have run.
    if grep -E '^\[  SKIPPED \] .*Permission' "$out"; then
        echo "$name: permission tests were skipped as $user" >&2
        status=1
    fi
    grep -E '^\[  (PASSED  |SKIPPED )\]' "$out" | head -n 5
done
exit $status
