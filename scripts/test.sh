#!/usr/bin/env bash
# Installs what is missing, makes the sanitizer test build and runs the whole suite.
# It starts its own PulseAudio server (a null sink plus a microphone fed from its monitor)
# and an Xvfb screen, and stops both on exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
bash "$root/scripts/install-deps.sh" packages.txt test-packages.txt

# The package check packs the tree built just below; without the last option CPack would first
# walk every target of the tree again (16 s alone, several times that beside the running suite).
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DREEDWISE_SANITIZE=ON -DREEDWISE_TESTS=ON \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

source "$root/scripts/test-env.sh"
# Set first, so that a service that did not start does not leave the others running.
trap stop_test_services EXIT
start_test_services

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
