#!/usr/bin/env bash
# Builds the instance request fuzzer with clang-14 (libFuzzer, ASan, UBSan) into
# build-fuzz-instance/ and runs it. Arguments go to libFuzzer; the default is a 60 second run:
#   bash tools/fuzz/run_instance.sh                      # 60 s
#   bash tools/fuzz/run_instance.sh -runs=10000000
#   FUZZ_BUILD_ONLY=1 bash tools/fuzz/run_instance.sh    # build only
# Needs clang-14 and libclang-rt-14-dev (scripts/test-packages.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="${FUZZ_OUT:-$root/build-fuzz-instance}"
mkdir -p "$out/corpus"

clang++-14 -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined \
  -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$root"/src/host/instance_request.cpp "$root"/tools/fuzz/instance_request_fuzzer.cpp \
  $(pkg-config --libs Qt6Core) -o "$out/instance_request_fuzzer"
echo "built $out/instance_request_fuzzer"
if [ "${FUZZ_BUILD_ONLY:-0}" = 1 ]; then exit 0; fi

if [ $# -eq 0 ]; then set -- -max_total_time=60; fi
# New inputs go to the build folder's corpus; the checked-in seeds are only read.
exec "$out/instance_request_fuzzer" -dict="$root/tools/fuzz/instance.dict" "$@" \
  "$out/corpus" "$root/tools/fuzz/instance_corpus"
