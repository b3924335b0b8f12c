#!/usr/bin/env bash
# CPU and peak memory of show mode ("/S") at 1920 x 1080 on a private Xvfb:
# the Windows program under Wine against the Linux program, in the same run.
#   a single shape moving fast, a single shape moving slowly, a pattern
# and then what moving the sprite costs as a child window and as a blit
# (bench/sprite_move_win32.cpp, under Wine).
# For the Windows program the CPU counts the program and its Wine server
# (which carries its window messages); peak memory is the program's peak
# resident set (VmHWM), which under Wine includes Wine's own libraries.
#
#   bash bench/windows_measure.sh   # uses build/src/plorvane and build-windows/plorvane.scr
#   BUILD_DIR=... WINDOWS_BUILD_DIR=... SECONDS_MEASURED=20 bash bench/windows_measure.sh
#
# Needs Xvfb, xdotool, the MinGW-w64 compiler and Wine (scripts/test-windows.sh installs them and
# makes the Wine prefix build-windows/wineprefix).
#
# Wine's own share of the peak comes from bench/bare_window_win32.cpp, a full-screen window
# with a message loop and nothing else, measured the same way; what the program peaks above
# it is its own.
#
# Figures (Wine 8.0, Debian 12, a shared 2-core machine: medians of three runs, 20 s each;
# the machine is noisy, single runs vary by a third):
#   single fast:  Linux 0.95 %, Wine 2.45 % of a core (ratio 2.6); before 4.95 % (ratio 6.4)
#   single slow:  Linux 0.85 %, Wine 2.20 % (ratio 2.8);            before 5.5 % (ratio 7.6)
#   pattern:      Linux 0.00 %, Wine 0.25-0.40 %, as much as the bare window (Wine at rest)
#   peak:         Linux 29.5 MB; Wine 37.9 MB, of which the bare window 26.2 MB: 11.6 MB our
#                 own (the form's 8 MB surface, the picture and the sprite); before 45.0 MB,
#                 18.8 MB our own
# ("before": the child-window sprite, two runs.) Where the frame's time went under Wine, and
# what took it down: moving the sprite as a child window cost about 19 requests to the Wine
# server per frame (the move, visible regions, a paint message for the uncovered strip, two
# display-settings checks), and each release of a cached device context reset its font,
# which made Wine's X11 driver look up Xft resources and so re-read ~/.Xdefaults (Xlib keeps
# no resource database when there is neither a file nor RESOURCE_MANAGER, as on Xvfb). The
# form now draws the sprite itself through its own device context: three requests per frame
# (the waitable timer, the queue mask, the wait). Rows went to the system with colour masks,
# which Wine converted pixel by pixel (a quarter of the time): they now go in the system's
# own pixel order, a band at a time, and the peak fell by 7 MB with that change.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_bin=$(realpath "${BUILD_DIR:-build}/src/plorvane")
windows_build=$(realpath "${WINDOWS_BUILD_DIR:-build-windows}")
scr=$windows_build/plorvane.scr
seconds=${SECONDS_MEASURED:-20}
export WINEPREFIX=${WINEPREFIX:-$windows_build/wineprefix}
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="winemenubuilder.exe=d"
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp -noreset 4>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
wineserver -k 2>/dev/null || true

ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)

# The Wine server of our prefix: it runs in the prefix's server folder.
wine_server_pid() {
  local dir p
  dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  for p in $(pgrep wineserver); do
    case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in */"$dir") echo "$p"; return ;; esac
  done
}

settings() {  # folder mpattern nwait4
  mkdir -p "$1"
  {
    printf '%s\r\n' "20 200 0 2 1 4 3 1 $2 $3 0 1 0 50 0 0 0 0 0 1 0 3 3"
    printf '255\r\n65280\r\n16711680\r\n'
    for _ in $(seq 4 64); do printf '0\r\n'; done
    printf '3\r\n'
  } > "$1/Plorvane.settings"
}

# measure label settle program... : prints "cpu% peak-MB"
measure() {
  local settle=$1 server=$2
  shift 2
  xdotool mousemove 960 540
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  local ws=""
  [ "$server" = wine ] && ws=$(wine_server_pid)
  local a b a2 b2
  a=$(ticks "$pid")
  b=$([ -n "$ws" ] && ticks "$ws" || echo 0)
  sleep "$seconds"
  a2=$(ticks "$pid")
  b2=$([ -n "$ws" ] && ticks "$ws" || echo 0)
  local peak
  peak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
  xdotool key a
  # (should the key go astray, the run ends all the same)
  { sleep 10; kill "$pid" 2>/dev/null; } &
  local watchdog=$!
  wait "$pid" || true
  kill "$watchdog" 2>/dev/null || true
  awk -v t=$((a2 - a + b2 - b)) -v s="$seconds" -v hz="$hz" -v m="$peak" \
    'BEGIN { printf "%.2f %s\n", 100 * t / hz / s, m }'
}

x86_64-w64-mingw32-g++-posix -O2 -std=c++20 -static -municode -mwindows bench/bare_window_win32.cpp \
  -o "$work/bare_window.exe" -luser32 -lgdi32

wine_peaks=()
echo "show mode at 1920x1080, CPU over ${seconds} s (% of one core) and peak memory:"
printf '%-22s %12s %12s %8s %12s %12s\n' case "linux cpu%" "wine cpu%" ratio "linux MB" "wine MB"
for c in "single fast:0 0" "single slow:0 1" "pattern:1 0"; do
  label=${c%%:*}
  set -- ${c#*:}
  home=$work/home-$1-$2
  settings "$home" "$1" "$2"
  read -r lc lm < <(PLORVANE_HOME=$home measure 3 linux "$linux_bin" /S)
  read -r wc wm < <(PLORVANE_HOME="Z:${home//\//\\}" measure 8 wine wine "$scr" /S)
  ratio=$(awk -v l="$lc" -v w="$wc" 'BEGIN { if (l > 0) printf "%.2f", w / l; else print "-" }')
  printf '%-22s %12s %12s %8s %12s %12s\n' "$label" "$lc" "$wc" "$ratio" "$lm" "$wm"
  wine_peaks+=("$label:$wm")
done
# Wine's own share of the peak: a bare full-screen window measured the same way.
read -r bc bm < <(measure 8 wine wine "$work/bare_window.exe")
printf '%-22s %12s %12s %8s %12s %12s\n' "bare window (Wine)" - "$bc" - - "$bm"
for p in "${wine_peaks[@]}"; do
  awk -v l="${p%%:*}" -v w="${p#*:}" -v b="$bm" 'BEGIN { printf "own share of the peak, %s: %.1f MB\n", l, w - b }'
done

x86_64-w64-mingw32-g++-posix -O2 -std=c++20 -static bench/sprite_move_win32.cpp -o "$work/sprite_move.exe" \
  -luser32 -lgdi32
wine "$work/sprite_move.exe" 2>/dev/null
