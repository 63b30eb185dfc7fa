#!/bin/sh
# Fails when a C++ file of the repository differs from what clang-format
# makes of it with the committed .clang-format; lists the files.
cd "$(dirname "$0")/.." || exit 2
command -v clang-format >/dev/null 2>&1 || { echo "check-format: clang-format is missing: run tools/install-deps.sh" >&2; exit 1; }
drift=$(git ls-files '*.cpp' '*.h' | while IFS= read -r f; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$drift" ]; then
    echo "check-format: not as clang-format writes them (run clang-format -i on them):" >&2
    printf '  %s\n' $drift >&2
    exit 1
fi
