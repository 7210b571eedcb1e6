#!/usr/bin/env bash
# Builds every libFuzzer target with clang-14 (ASan + UBSan) and runs none, so that a fuzz
# target that no longer builds fails CI instead of silently not running.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz-ci"
FUZZ_BUILD_ONLY=1 FUZZ_OUT="$out/settings" bash "$root/tools/fuzz/run.sh"
FUZZ_BUILD_ONLY=1 FUZZ_OUT="$out/ini" bash "$root/tools/fuzz/run_ini.sh"
FUZZ_BUILD_ONLY=1 FUZZ_OUT="$out/tuning" bash "$root/tools/fuzz/run_tuning.sh"
FUZZ_BUILD_ONLY=1 FUZZ_OUT="$out/instance" bash "$root/tools/fuzz/run_instance.sh"
FUZZ_OUT="$out/detector" bash "$root/tools/fuzz_detector/build.sh"
