#!/bin/sh
# Peak memory of `plorvane --render` at 3840 x 2160, for a pattern and for a
# single shape, measured with GNU time (Debian package "time").
# Usage: bench/render_memory.sh [path/to/plorvane]   (default: build/src/plorvane)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-"$here/build/src/plorvane"}
if [ ! -x /usr/bin/time ]; then
    echo "render_memory.sh: /usr/bin/time is missing (apt-get install time)" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PLORVANE_HOME="$work/home"
mkdir -p "$PLORVANE_HOME"

measure() {
    /usr/bin/time -v "$program" --render "$work/$1" --size 3840x2160 --seed 1 2>"$work/time.txt"
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time.txt")
    echo "$2: peak resident memory $((kb / 1024)) MB ($kb kB)"
}

# No settings file: the display's defaults, a pattern of size 200.
measure pattern.png "pattern, PNG"
measure pattern.bmp "pattern, BMP"
# A single animated shape of size 400 in true colour with a palette.
{
    printf '20 400 0 2 1 4 2 1 0 0 0 1 0 10 0 0 0 0 0 1 0 3 3\r\n255\r\n65280\r\n16711680\r\n'
    i=4
    while [ $i -le 64 ]; do printf '0\r\n'; i=$((i + 1)); done
    printf '3\r\n'
} >"$PLORVANE_HOME/Plorvane.settings"
measure single.png "single shape, PNG"
