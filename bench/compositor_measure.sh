#!/usr/bin/env bash
# Show mode under a compositing manager. The single fast shape on one Xvfb
# of 1280 x 720, side by side in one run: without a compositor, under picom
# as it starts by default (its xrender backend, no configuration file), and
# under picom with --unredir-if-possible (a full-screen window that asks for
# it with _NET_WM_BYPASS_COMPOSITOR, as the saver's does, is then shown
# directly). For each: the CPU of the saver, of the X server and of picom
# over a stretch of the run (in % of one core), their sum, and that sum as a
# ratio to the sum without a compositor.
# Every case runs ROUNDS times in turn (the rounds interleave, so a busy
# moment of a shared machine falls on all of them alike); the table shows
# medians.
#
#   bash bench/compositor_measure.sh              # uses build/src/plorvane
#   BUILD_DIR=... SECONDS_MEASURED=15 ROUNDS=3 bash bench/compositor_measure.sh
#
# Installs what it needs (Xvfb, picom, g++, the xcb headers) when missing;
# needs root or sudo for that. Not part of the tests: the machine's load
# shows in the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bin=$(realpath "$build/src/plorvane")
seconds=${SECONDS_MEASURED:-15}
rounds=${ROUNDS:-3}

# picom: the compositing manager measured here.
bash scripts/install-packages.sh xvfb g++ libxcb1-dev picom

work=$(mktemp -d)
xvfb=
picom=
trap 'kill $picom 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
g++ -O2 -std=c++20 bench/display_probe.cpp -lxcb -o "$work/probe"

Xvfb -displayfd 4 -screen 0 1280x720x24 -nolisten tcp -noreset 4>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The settings file of the single fast shape: line 1 holds the 23 fields,
# then 64 palette slots and the slot count again.
home="$work/single-fast"
mkdir -p "$home"
{
    printf '%s\r\n' " 20  200  0  2  1  4  2  1  0  0  0  1  0  50  0  0  0  0  0  1  0  0  0"
    for _ in $(seq 64); do printf ' 0\r\n'; done
    printf ' 0\r\n'
} > "$home/Plorvane.settings"

# label|picom's arguments, or "none"
cases=(
    "no compositor|none"
    "picom, default|--config /dev/null --backend xrender"
    "picom, unredir-if-possible|--config /dev/null --backend xrender --unredir-if-possible"
)

measure() {  # picom-arguments
    picom=
    if [ "$1" != none ]; then
        # shellcheck disable=SC2086
        picom $1 2>>"$work/picom.log" &
        picom=$!
        sleep 1  # it takes the screen before the saver starts
        kill -0 "$picom"
    fi
    PLORVANE_HOME=$home PROBE_SERVER_PID=$xvfb PROBE_PEER_PID=${picom:-} "$work/probe" "$seconds" "$bin" /S
    if [ -n "$picom" ]; then
        kill "$picom"
        wait "$picom" 2>/dev/null || true
        picom=
    fi
}

for round in $(seq "$rounds"); do
    for i in "${!cases[@]}"; do
        measure "${cases[$i]#*|}" >> "$work/result-$i" 2>>"$work/errors" || echo "failed" >> "$work/result-$i"
    done
    echo "round $round of $rounds done" >&2
done

median() {  # key file
    sed -En "s/(^|.* )$1=([-0-9.]+).*/\2/p" "$2" | sort -g | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "0"}'
}

echo
echo "single fast shape, 1280x720 Xvfb, ${seconds} s a case, medians of ${rounds} rounds; CPU in % of one core"
printf '%-30s %8s %8s %8s %8s %16s %7s\n' case saver server picom sum "x no compositor" failed
base=
for i in "${!cases[@]}"; do
    f="$work/result-$i"
    s=$(median cpu_percent "$f"); x=$(median server_cpu_percent "$f"); p=$(median peer_cpu_percent "$f")
    sum=$(awk -v s="$s" -v x="$x" -v p="$p" 'BEGIN {printf "%.2f", s + x + p}')
    [ -n "$base" ] || base=$sum
    ratio=$(awk -v a="$sum" -v b="$base" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}')
    failed=$(grep -c '^failed' "$f" || true)
    printf '%-30s %8.2f %8.2f %8.2f %8s %16s %7s\n' "${cases[$i]%%|*}" "$s" "$x" "$p" "$sum" "$ratio" "$failed"
done
if [ -s "$work/errors" ]; then
    echo
    echo "what the failed runs said:"
    sort -u "$work/errors"
fi
