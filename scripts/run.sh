#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs Plorvane. Without a display it
# renders one picture, as the screensaver would show it, to plorvane.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
out=${PLORVANE_PICTURE:-plorvane.png}
build/src/plorvane --render "$out" "$@"
echo "Rendered one picture with the current settings to $out"
