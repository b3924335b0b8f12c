#!/usr/bin/env bash
# CPU, start-up time and peak memory of the screensaver in show mode at
# 1920 x 1080 under Xvfb, in its four kinds of run, with 50 seconds between
# pictures so that the measured stretch holds no new picture:
#   single shape, animated, slow speed    single shape, animated, fast speed
#   pattern                               single shape, stationary
#
#   bash bench/display_measure.sh            # uses build/src/plorvane
#   BUILD_DIR=... SECONDS_MEASURED=20 bash bench/display_measure.sh
#
# Needs Xvfb, g++ and the xcb headers (libxcb1-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bin=$(realpath "$build/src/plorvane")
seconds=${SECONDS_MEASURED:-20}
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

g++ -O2 -std=c++20 bench/display_probe.cpp -lxcb -o "$work/probe"

Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp -noreset 4>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The settings file: line 1 holds the 23 fields, then 64 palette slots and
# the slot count again.
settings() {  # mpattern nwait4 smode2
    local f=" 20  200  0  2  1  4  2  1  $1  $2  0  1  $3  50  0  0  0  0  0  1  0  0  0"
    { printf '%s\r\n' "$f"; for _ in $(seq 64); do printf ' 0\r\n'; done; printf ' 0\r\n'; } \
        > "$PLORVANE_HOME/Plorvane.settings"
}

run() {  # label mpattern nwait4 smode2
    export PLORVANE_HOME="$work/home-$1"
    mkdir -p "$PLORVANE_HOME"
    settings "$2" "$3" "$4"
    printf '%-34s %s\n' "$1" "$("$work/probe" "$seconds" "$bin" /S)"
}

echo "plorvane show mode at 1920x1080, CPU over ${seconds} s between pictures (of one core):"
run "single shape, animated, slow" 0 1 0
run "single shape, animated, fast" 0 0 0
run "pattern" 1 0 0
run "single shape, stationary" 0 1 1
