#!/usr/bin/env bash
# CPU, start-up time and peak memory of the configuration dialog ("/C") at
# 1920 x 1080 under Xvfb:
#   the pattern preview, waiting for the user
#   the test run of single shapes, the sprite moving fast and slow
#   the test run of patterns, between two pictures (50 s apart)
# The test run is started as a user does: the "Options" menu, then
# "Test Screen-Saver" (two steps down the menu and Return).
#
#   bash bench/dialog_measure.sh            # uses build/src/plorvane
#   BUILD_DIR=... SECONDS_MEASURED=20 bash bench/dialog_measure.sh
#
# Needs Xvfb, xdotool, g++ and the xcb headers (libxcb1-dev).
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

# The form's left column below the menu bar: the border colour of a pattern
# and of the field around a single shape.
export PROBE_PIXEL="0,700"

settings() {  # mpattern nwait4
    local f=" 20  200  0  2  1  4  2  1  $1  $2  0  1  0  50  0  0  0  0  0  1  0  1  1"
    { printf '%s\r\n' "$f"; for _ in $(seq 64); do printf ' 0\r\n'; done; printf ' 1\r\n'; } \
        > "$PLORVANE_HOME/Plorvane.settings"
}

run() {  # label mpattern nwait4 test-run(0/1)
    export PLORVANE_HOME="$work/home-$1"
    mkdir -p "$PLORVANE_HOME"
    settings "$2" "$3"
    local clicker=""
    if [ "$4" = 1 ]; then
        export PROBE_SETTLE=4
        (
            sleep 2
            xdotool mousemove 20 10 click 1 sleep 0.5 key Down Down Return
        ) &
        clicker=$!
    else
        export PROBE_SETTLE=2
    fi
    printf '%-34s %s\n' "$1" "$("$work/probe" "$seconds" "$bin" /C)"
    if [ -n "$clicker" ]; then wait "$clicker"; fi
}

echo "plorvane configuration dialog at 1920x1080, CPU over ${seconds} s (of one core):"
run "pattern preview" 1 0 0
run "test run, single shape, fast" 0 0 1
run "test run, single shape, slow" 0 1 1
run "test run, pattern" 1 0 1
