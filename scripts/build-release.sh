#!/usr/bin/env bash
# Compiles the Release configuration with the tests (it does not run them), so that code
# only the optimiser or NDEBUG exposes still builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" packages.txt test-packages.txt
cmake -S "$root" -B "$root/build-rel" -DCMAKE_BUILD_TYPE=Release -DREEDWISE_TESTS=ON >/dev/null
cmake --build "$root/build-rel" -j"$(nproc)"
