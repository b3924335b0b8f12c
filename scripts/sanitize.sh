#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer in ./build-asan
# and runs the whole test suite there.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_ARGS="-DPLORVANE_SANITIZE=ON -DPLORVANE_BENCH=OFF ${CMAKE_ARGS:-}" \
  bash scripts/setup.sh
cd build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$(nproc)"
