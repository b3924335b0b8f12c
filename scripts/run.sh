#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs Plorvane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -x build/src/plorvane ]; then
  echo "Plorvane's program is not built yet: this stage holds the drawing surface and the file"
  echo "formats, which the test command exercises (bash scripts/test.sh)."
  exit 0
fi
exec build/src/plorvane "$@"
