#!/usr/bin/env bash
# Builds the settings-file repair fuzzer with clang-14 (libFuzzer, ASan, UBSan) into
# build-fuzz-ini/ and runs it. Arguments go to libFuzzer; the default is a 60 second run:
#   bash tools/fuzz/run_ini.sh                   # 60 s
#   bash tools/fuzz/run_ini.sh -max_total_time=600
#   FUZZ_BUILD_ONLY=1 bash tools/fuzz/run_ini.sh # build only
# FUZZ_SANITIZE=0 builds with libFuzzer alone, several times faster, for long runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="${FUZZ_OUT:-$root/build-fuzz-ini}"
mkdir -p "$out/corpus"
sanitize=fuzzer,address,undefined
if [ "${FUZZ_SANITIZE:-1}" = 0 ]; then sanitize=fuzzer; fi

clang++-14 -std=c++20 -g -O1 -fPIC -fsanitize="$sanitize" -fno-sanitize-recover=undefined \
  -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$root"/src/platform/ini_damage.cpp "$root"/src/platform/qt_settings_file.cpp \
  "$root"/tools/fuzz/ini_repair_fuzzer.cpp \
  $(pkg-config --libs Qt6Core) -o "$out/ini_repair_fuzzer"
echo "built $out/ini_repair_fuzzer"
if [ "${FUZZ_BUILD_ONLY:-0}" = 1 ]; then exit 0; fi

if [ $# -eq 0 ]; then set -- -max_total_time=60; fi
# New inputs go to the build folder's corpus; the checked-in seeds are only read.
exec "$out/ini_repair_fuzzer" -dict="$root/tools/fuzz/ini.dict" "$@" \
  "$out/corpus" "$root/tools/fuzz/ini_corpus"
