#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts Reedwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" packages.txt
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DREEDWISE_TESTS=OFF >/dev/null
cmake --build "$root/build-release" -j"$(nproc)" --target reedwise
exec "$root/build-release/reedwise"
