#!/usr/bin/env bash
# Plorvane's show mode against xscreensaver's hacks, side by side in one run
# on one Xvfb of 1920 x 1080: the CPU of the saver and of the X server over
# a stretch of the run (in % of one core), the peak resident memory and the
# memory the saver holds for itself (its resident pages less the shared
# ones, the libraries' code above all), the time from start to the first
# picture, and the time a SIGTERM takes to end it.
# Every case runs ROUNDS times in turn (the rounds interleave, so a busy
# moment of a shared machine falls on all of them alike); the table shows
# medians, and the CPU as a ratio to rorschach's of the same run.
#
#   bash bench/display_peers.sh                 # uses build/src/plorvane
#   BUILD_DIR=... SECONDS_MEASURED=20 ROUNDS=3 bash bench/display_peers.sh
#   BASELINE=path/to/another/plorvane bash bench/display_peers.sh
#     (adds that program's rows, an older build say)
#   ONLY='single fast|rorschach' bash bench/display_peers.sh
#     (only the cases whose names match, for longer runs of a few)
#
# Installs what it compares against (xscreensaver-data, -data-extra) and
# what it needs (Xvfb, g++, the xcb headers) when they are missing; needs
# root or sudo for that. Not part of the tests: the machine's load shows in
# the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bin=$(realpath "$build/src/plorvane")
seconds=${SECONDS_MEASURED:-20}
rounds=${ROUNDS:-3}
hacks=/usr/libexec/xscreensaver

bash scripts/install-packages.sh xvfb g++ libxcb1-dev xscreensaver-data xscreensaver-data-extra

work=$(mktemp -d)
xvfb=
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
g++ -O2 -std=c++20 bench/display_probe.cpp -lxcb -o "$work/probe"

Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp -noreset 4>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A settings file: line 1 holds the 23 fields, then 64 palette slots and the
# slot count again.
settings() {  # home mpattern nwait4 timebl [smode2]
    mkdir -p "$1"
    local f=" 20  200  0  2  1  4  2  1  $2  $3  0  1  ${5:-0}  $4  0  0  0  0  0  1  0  0  0"
    { printf '%s\r\n' "$f"; for _ in $(seq 64); do printf ' 0\r\n'; done; printf ' 0\r\n'; } > "$1/Plorvane.settings"
}

# label|how: "plorvane HOME PROGRAM" or "hack NAME"
cases=()
add_plorvane() {  # label-prefix program
    settings "$work/single-fast" 0 0 50
    settings "$work/single-slow" 0 1 50
    settings "$work/pattern" 1 0 10
    settings "$work/stationary" 0 0 10 1
    cases+=("$1 /S single fast|plorvane $work/single-fast $2")
    cases+=("$1 /S single slow|plorvane $work/single-slow $2")
    cases+=("$1 /S pattern, 10 s|plorvane $work/pattern $2")
    cases+=("$1 /S stationary, 10 s|plorvane $work/stationary $2")
}
add_plorvane plorvane "$bin"
if [ -n "${BASELINE:-}" ]; then add_plorvane "baseline" "$(realpath "$BASELINE")"; fi
for hack in rorschach kaleidescope hexadrop; do
    [ -x "$hacks/$hack" ] && cases+=("$hack -root|hack $hack")
done
if [ -n "${ONLY:-}" ]; then
    kept=()
    for c in "${cases[@]}"; do
        if grep -Eq -- "$ONLY" <<< "${c%%|*}"; then kept+=("$c"); fi
    done
    cases=("${kept[@]}")
fi

measure() {  # how...
    if [ "$1" = plorvane ]; then
        PLORVANE_HOME=$2 PROBE_SERVER_PID=$xvfb "$work/probe" "$seconds" "$3" /S
    else
        PROBE_NO_PICTURE=1 PROBE_SERVER_PID=$xvfb "$work/probe" "$seconds" "$hacks/$2" -root
    fi
}

for round in $(seq "$rounds"); do
    for i in "${!cases[@]}"; do
        # shellcheck disable=SC2086
        measure ${cases[$i]#*|} >> "$work/result-$i" || echo "failed" >> "$work/result-$i"
    done
    echo "round $round of $rounds done" >&2
done

median() {  # key file
    sed -En "s/(^|.* )$1=([-0-9.]+).*/\2/p" "$2" | sort -g | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "-"}'
}

base_cpu=
for i in "${!cases[@]}"; do
    if [ "${cases[$i]%%|*}" = "rorschach -root" ]; then
        s=$(median cpu_percent "$work/result-$i"); x=$(median server_cpu_percent "$work/result-$i")
        base_cpu=$(awk -v s="$s" -v x="$x" 'BEGIN {print s + x}')
    fi
done

echo
echo "1920x1080 Xvfb, ${seconds} s a case, medians of ${rounds} rounds; CPU in % of one core"
printf '%-32s %8s %8s %8s %11s %10s %10s %10s %8s\n' case saver server sum "x rorschach" "peak RSS" private "1st pic" "end"
for i in "${!cases[@]}"; do
    f="$work/result-$i"
    s=$(median cpu_percent "$f"); x=$(median server_cpu_percent "$f")
    sum=$(awk -v s="$s" -v x="$x" 'BEGIN {printf "%.2f", s + x}')
    ratio=-
    [ -n "$base_cpu" ] && ratio=$(awk -v a="$sum" -v b="$base_cpu" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}')
    rss=$(median peak_rss_kb "$f"); own=$(median private_kb "$f")
    first=$(median first_picture_ms "$f"); end=$(median end_ms "$f")
    [ "$first" = "-1" ] && first=-
    printf '%-32s %8.2f %8.2f %8s %11s %7.1f MB %7.1f MB %7s ms %5s ms\n' "${cases[$i]%%|*}" "$s" "$x" "$sum" \
        "$ratio" "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" "$(awk -v k="$own" 'BEGIN {print k / 1024}')" "$first" "$end"
done
