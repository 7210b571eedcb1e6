#!/usr/bin/env bash
# Compiles the Release configuration with the tests and benchmarks (it runs none), so that code
# only the optimiser or NDEBUG exposes still builds and no benchmark rots unbuilt. Its own
# folder: the user's Release tree (build-rel, from run.sh and the README) has no tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" packages.txt test-packages.txt
# Warnings fail the build here, so a new one cannot slip in.
cmake -S "$root" -B "$root/build-check" -DCMAKE_BUILD_TYPE=Release -DREEDWISE_TESTS=ON -DREEDWISE_BENCH=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$root/build-check" -j"$(nproc)"
