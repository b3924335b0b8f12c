#!/usr/bin/env bash
# Installs what the program, its tests, the sanitizer build and the fuzzers
# need, builds everything in ./build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)"
