#!/usr/bin/env bash
# Fails when a tracked C++ source differs from the repository's clang-format style, or when
# the sources call a plain tr(): inside a QObject subclass that is QObject::tr, which gives the
# Russian text untranslated (interface texts go through uiText).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
if git grep -nE '(^|[^A-Za-z0-9_:.>])tr\(' -- 'src/*.cpp' 'src/*.h'; then
    echo "interface texts go through uiText, not tr" >&2
    exit 1
fi
