#!/usr/bin/env bash
# How soon show mode answers changes of its X screen, on private servers of
# this run:
# - another program destroys the saver's full-screen window (an Xvfb of
#   1280 x 720): the time until the process has ended, beside the time a
#   SIGTERM takes to end it;
# - the screen grows from 640 x 480 to 1280 x 720 (a resizeable Xephyr in an
#   Xvfb, its window resized): the time until the nested screen has its new
#   size (Xephyr's part) and until it shows the picture everywhere, beside
#   the time to the first picture at the start on the 1280 x 720 Xvfb.
# For the single fast shape and the pattern; every case ROUNDS times in
# turn, medians.
#
#   bash bench/screen_change_measure.sh        # uses build/src/plorvane
#   BUILD_DIR=... ROUNDS=5 bash bench/screen_change_measure.sh
#
# Installs what it needs (Xvfb, Xephyr, g++, the xcb headers) when missing;
# needs root or sudo for that. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bin=$(realpath "$build/src/plorvane")
rounds=${ROUNDS:-5}

bash scripts/install-packages.sh xvfb xserver-xephyr g++ libxcb1-dev

work=$(mktemp -d)
servers=()
trap 'for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
g++ -O2 -std=c++20 bench/screen_change_probe.cpp -lxcb -o "$work/probe"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_server() {  # name program args... ; sets the display name in $work/NAME
    local name=$1
    shift
    "$@" -displayfd 4 -nolisten tcp -noreset 4>"$work/$name" 2>/dev/null &
    servers+=($!)
    for _ in $(seq 200); do [ -s "$work/$name" ] && break; sleep 0.05; done
    [ -s "$work/$name" ]
}
display() { echo ":$(head -n1 "$work/$1")"; }

start_server flat Xvfb -screen 0 1280x720x24
start_server host Xvfb -screen 0 1600x1200x24

# Settings files: line 1 holds the 23 fields, then 64 palette slots and the
# slot count again.
settings() {  # home mpattern
    mkdir -p "$1"
    local f=" 20  200  0  2  1  4  2  1  $2  0  0  1  0  50  0  0  0  0  0  1  0  0  0"
    { printf '%s\r\n' "$f"; for _ in $(seq 64); do printf ' 0\r\n'; done; printf ' 0\r\n'; } > "$1/Plorvane.settings"
}
settings "$work/single-fast" 0
settings "$work/pattern" 1
kinds=(single-fast pattern)

for round in $(seq "$rounds"); do
    for kind in "${kinds[@]}"; do
        PLORVANE_HOME="$work/$kind" DISPLAY=$(display flat) "$work/probe" destroy "$bin" /S \
            >> "$work/destroy-$kind" 2>>"$work/errors" || echo failed >> "$work/destroy-$kind"
        # A fresh nested server each time: it starts at 640 x 480.
        DISPLAY=$(display host) start_server "nested" Xephyr -resizeable -screen 640x480
        PLORVANE_HOME="$work/$kind" DISPLAY=$(display nested) "$work/probe" resize "$(display host)" 1280x720 \
            "$bin" /S >> "$work/resize-$kind" 2>>"$work/errors" || echo failed >> "$work/resize-$kind"
        kill "${servers[-1]}"
        wait "${servers[-1]}" 2>/dev/null || true
        unset 'servers[-1]'
        rm -f "$work/nested"
    done
    echo "round $round of $rounds done" >&2
done

median() {  # key file
    sed -En "s/(^|.* )$1=([-0-9.]+).*/\2/p" "$2" | sort -g | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "-"}'
}

echo
echo "medians of ${rounds} rounds, in ms"
printf '%-12s %16s %7s %14s | %15s %16s %12s %7s\n' case "destroyed → end" status "SIGTERM → end" \
    "resized → size" "resized → shown" "1st picture" failed
for kind in "${kinds[@]}"; do
    d="$work/destroy-$kind"; r="$work/resize-$kind"
    failed=$(( $(grep -c '^failed' "$d" || true) + $(grep -c '^failed' "$r" || true) ))
    printf '%-12s %16s %7s %14s | %15s %16s %12s %7s\n' "$kind" "$(median destroyed_end_ms "$d")" \
        "$(median destroyed_status "$d")" "$(median signal_end_ms "$d")" "$(median sized_ms "$r")" \
        "$(median covered_ms "$r")" "$(median first_picture_ms "$d")" "$failed"
done
echo "(1st picture: from the start on the 1280 x 720 Xvfb)"
if [ -s "$work/errors" ]; then
    echo
    echo "what the failed runs said:"
    sort -u "$work/errors"
fi
