#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs Plorvane: on a display the
# screensaver itself (a key, a mouse button or a few mouse moves end it);
# without one it renders one picture, as the screensaver would show it, to
# plorvane.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/src/plorvane /S
fi
out=${PLORVANE_PICTURE:-plorvane.png}
build/src/plorvane --render "$out" "$@"
echo "No display: rendered one picture with the current settings to $out"
