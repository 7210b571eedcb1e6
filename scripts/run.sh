#!/usr/bin/env bash
# Installs what is missing, makes the release build and starts Reedwise. It builds into the
# folder the README's install section uses, and everything `cmake --install` takes from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" packages.txt
cmake -S "$root" -B "$root/build-rel" -DCMAKE_BUILD_TYPE=Release -DREEDWISE_TESTS=OFF >/dev/null
cmake --build "$root/build-rel" -j"$(nproc)"
exec "$root/build-rel/reedwise"
