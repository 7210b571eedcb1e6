#!/usr/bin/env bash
# Fails when a tracked C++ source differs from the repository's clang-format style; when the
# sources call a plain tr() (inside a QObject subclass that is QObject::tr, which looks in no
# translation of ours: interface texts go through uiText); when a Russian literal sits in the
# sources instead of the translations; and when a translation is stale, unfinished, or does
# not match the language list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
if git grep -nE '(^|[^A-Za-z0-9_:.>])tr\(' -- 'src/*.cpp' 'src/*.h'; then
    echo "interface texts go through uiText, not tr" >&2
    exit 1
fi
# Cyrillic outside comments: a line whose text before any // holds a Cyrillic letter.
if git grep -nP '^(?:(?!//).)*[\x{0400}-\x{04FF}]' -- 'src/*.cpp' 'src/*.h' 'src/*.in'; then
    echo "interface texts are English source texts; their Russian lives in translations/" >&2
    exit 1
fi

lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The language list: every code but en (the source language) has its .ts, and every .ts a code.
codes=$(sed -n 's/^#define REEDWISE_INTERFACE_LANGUAGES(language) //p' src/settings/app_language.h |
    grep -oP 'language\(\K[a-z]+(?=\))')
for code in $codes; do
    if [ "$code" != en ] && [ ! -f "translations/reedwise_$code.ts" ]; then
        echo "translations/reedwise_$code.ts is missing for the listed language $code" >&2
        exit 1
    fi
done
for ts in translations/reedwise_*.ts; do
    code=$(basename "$ts" .ts)
    code=${code#reedwise_}
    if ! grep -qx "$code" <<<"$codes"; then
        echo "$ts has no entry in REEDWISE_INTERFACE_LANGUAGES (src/settings/app_language.h)" >&2
        exit 1
    fi
    # Stale: lupdate over the sources would change the file.
    cp "$ts" "$scratch/"
    "$lupdate" -silent -no-obsolete -locations none src -ts "$scratch/$(basename "$ts")"
    if ! diff -u "$ts" "$scratch/$(basename "$ts")"; then
        echo "$ts is out of date: run cmake --build <build> --target update_translations" >&2
        exit 1
    fi
    if grep -n 'type="unfinished"\|type="vanished"\|type="obsolete"' "$ts"; then
        echo "$ts lacks translations" >&2
        exit 1
    fi
done
