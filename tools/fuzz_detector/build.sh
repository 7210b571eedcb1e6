#!/usr/bin/env bash
# Builds the detector's libFuzzer target with clang-14 (ASan + UBSan) and, given a number of
# seconds, runs it that long:  tools/fuzz_detector/build.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="${FUZZ_OUT:-$root/build-fuzz-detector}"
mkdir -p "$out/corpus"
clang++-14 -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined \
  -I"$root/src" -I"$root/tests/bendometer" $(pkg-config --cflags Qt6Core) \
  "$root/tools/fuzz_detector/fuzz_detect_frequency.cpp" "$root/src/bendometer/pitch_detection.cpp" \
  "$root/src/bendometer/difference_kernels.cpp" "$root/src/bendometer/fft_correlation.cpp" \
  $(pkg-config --libs Qt6Core fftw3) -o "$out/fuzz_detect_frequency"
echo "built $out/fuzz_detect_frequency"
if [ -n "${1:-}" ]; then
  cd "$out"
  ./fuzz_detect_frequency -max_total_time="$1" -max_len=20000 -print_final_stats=1 corpus
fi
