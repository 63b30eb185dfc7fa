#!/bin/sh
# SPDX-License-Identifier: MIT
# Plants one include per case in a copy of the program's folders and expects
# tools/check-layers.sh to fail naming the planted file, or to pass where the
# include is allowed.
# Usage: tools/check-layers-test.sh [source root, default: this repository]
root=$(cd "${1:-$(dirname "$0")/..}" && pwd) || exit 2
check="$root/tools/check-layers.sh"
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
for dir in base timer settings version widgets platform app; do
    cp -R "$root/$dir" "$work/$dir" || exit 2
done

if ! out=$(sh "$check" "$work" 2>&1); then
    printf 'check-layers-test: the unchanged copy fails:\n%s\n' "$out" >&2
    exit 1
fi

# expectation | folder | include
cases='
fail|timer|"settings/Settings.h"
fail|version|"settings/TIniFile.h"
fail|settings|"timer/TimerModel.h"
fail|settings|"../version/Versions.h"
fail|base|"timer/TimerModel.h"
fail|widgets|"platform/Services.h"
fail|platform|"app/Program.h"
fail|widgets|<qpa/qplatformwindow.h>
fail|app|<QtGui/private/qguiapplication_p.h>
fail|timer|<private/qobject_p.h>
fail|widgets|"qwidget_p.h"
fail|app|<xcb/xcb.h>
fail|settings|<X11/Xlib.h>
pass|timer|"base/FileIo.h"
pass|settings|"settings/TIniFile.h"
pass|app|"platform/Services.h"
pass|platform|<qpa/qplatformwindow.h>
pass|platform|<xcb/xcb.h>
pass|widgets|<QtWidgets/QWidget>
'

failures=0
while IFS='|' read -r expect dir include; do
    [ -n "$expect" ] || continue
    planted="$dir/PlantedInclude.cpp"
    # The include stands on line 3, so the report must give that line too.
    printf '// SPDX-License-Identifier: MIT\n\n#include %s\n' "$include" >"$work/$planted"
    out=$(sh "$check" "$work" 2>&1)
    rc=$?
    rm -f "$work/$planted"
    case $expect in
    fail)
        if [ "$rc" -ne 1 ]; then
            echo "FAIL $dir/ #include $include: the check passed (exit $rc)" >&2
            failures=$((failures + 1))
        elif ! printf '%s\n' "$out" | grep -q "^$planted:3: "; then
            printf 'FAIL %s/ #include %s: %s:3 is not named in:\n%s\n' "$dir" "$include" "$planted" "$out" >&2
            failures=$((failures + 1))
        fi
        ;;
    pass)
        if [ "$rc" -ne 0 ]; then
            printf 'FAIL %s/ #include %s is allowed, but the check said:\n%s\n' "$dir" "$include" "$out" >&2
            failures=$((failures + 1))
        fi
        ;;
    esac
done <<EOF
$cases
EOF
[ "$failures" -eq 0 ]
