#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those that
# are missing), then configures and builds Plorvane in ./build.
#   bash scripts/setup.sh            # Release build in ./build
#   BUILD_DIR=... BUILD_TYPE=... CMAKE_ARGS=... bash scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins fontconfig fonts-dejavu-core
  xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils xserver-xephyr libxcb1-dev libxfixes-dev
  clang libclang-rt-dev time
  # tests of the xscreensaver description and the manual page
  libtinyxml2-dev man-db
  # tests of the dialog's controls under a window manager, and of the desktop entry
  openbox desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)"
