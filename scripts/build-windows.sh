#!/usr/bin/env bash
# Cross-builds Plorvane for 64-bit Windows with MinGW-w64 into ./build-windows:
# build-windows/plorvane.scr and, with the tests, build-windows/tests/plorvane_tests.exe.
# Installs the Debian packages it needs (only those that are missing).
#   bash scripts/build-windows.sh
#   BUILD_DIR=... BUILD_TYPE=... bash scripts/build-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake make
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  # GoogleTest's sources, built with the cross compiler for the tests
  googletest
)

bash scripts/install-packages.sh "${packages[@]}"

build_dir=${BUILD_DIR:-build-windows}
cmake -S . -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DPLORVANE_QT=OFF -DPLORVANE_BENCH=OFF -DBUILD_TESTING=ON
cmake --build "$build_dir" -j"$(nproc)"
echo "Built $build_dir/plorvane.scr"
