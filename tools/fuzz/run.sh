#!/usr/bin/env bash
# Builds the stored-settings fuzzer with clang-14 (libFuzzer, ASan, UBSan) into build-fuzz/
# and runs it. Arguments go to libFuzzer; the default is a 60 second run:
#   bash tools/fuzz/run.sh                   # 60 s
#   bash tools/fuzz/run.sh -max_total_time=600
#   FUZZ_BUILD_ONLY=1 bash tools/fuzz/run.sh    # build only
# Needs clang-14 and libclang-rt-14-dev (scripts/test-packages.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="${FUZZ_OUT:-$root/build-fuzz}"
mkdir -p "$out/corpus"

clang++-14 -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined \
  -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$root"/src/services/errors.cpp "$root"/src/music/errors.cpp "$root"/src/music/theory.cpp "$root"/src/music/valves.cpp "$root"/src/music/key_selection.cpp \
  "$root"/src/settings/app_language.cpp "$root"/src/settings/app_settings.cpp \
  "$root"/tools/fuzz/settings_fuzzer.cpp \
  $(pkg-config --libs Qt6Core) -o "$out/settings_fuzzer"
echo "built $out/settings_fuzzer"
if [ "${FUZZ_BUILD_ONLY:-0}" = 1 ]; then exit 0; fi

if [ $# -eq 0 ]; then set -- -max_total_time=60; fi
# New inputs go to build-fuzz/corpus; the checked-in seeds are only read.
exec "$out/settings_fuzzer" -dict="$root/tools/fuzz/settings.dict" "$@" \
  "$out/corpus" "$root/tools/fuzz/corpus"
