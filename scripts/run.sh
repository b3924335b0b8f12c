#!/usr/bin/env bash
# Installs what building and running Plorvane needs, builds the program in
# ./build and runs it: on a display the screensaver itself (a key, a mouse
# button or a few mouse moves end it); without one it renders one picture,
# as the screensaver would show it, to build/plorvane.png (PLORVANE_PICTURE
# names another file; --size WxH and --seed N may follow).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/src/plorvane /S
fi
out=${PLORVANE_PICTURE:-build/plorvane.png}
build/src/plorvane --render "$out" "$@"
echo "No display: rendered one picture with the current settings to $out"
