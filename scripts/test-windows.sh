#!/usr/bin/env bash
# Builds the Windows program and its unit tests (scripts/build-windows.sh) and
# runs them under Wine on a private Xvfb, checks that --render under Wine
# writes the very same bytes as the Linux build for the same settings, seed
# and size, and runs the program's display modes under Wine on a private
# Xvfb (tests/platform/wine, built with the Linux build).
# Installs Wine when it is missing.
#   bash scripts/test-windows.sh
#   BUILD_DIR=... LINUX_BUILD_DIR=... bash scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-packages.sh wine wine64 xvfb

build_dir=${BUILD_DIR:-build-windows}
BUILD_DIR=$build_dir bash scripts/build-windows.sh
build_dir=$(cd "$build_dir" && pwd)

# The Linux program to compare --render with (scripts/setup.sh builds it).
linux_build=${LINUX_BUILD_DIR:-build}
if [ ! -x "$linux_build/src/plorvane" ]; then
  BUILD_DIR=$linux_build bash scripts/setup.sh
fi
linux_plorvane=$(cd "$linux_build" && pwd)/src/plorvane

# A private Wine prefix inside the build folder; no display, no debug chatter,
# and no crash dialog: a fault ends the program with a failure instead of
# waiting for someone to close a window.
export WINEPREFIX=$build_dir/wineprefix
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wine=wine
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# (the registry is written back when the prefix's server ends)
wineserver -w

status=0
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "== unit tests under Wine"
# The tests of the display backend make windows: a private X server for
# them, on a display number that the server picks itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if ! DISPLAY=:$(head -n1 "$work/display") timeout 600 "$wine" "$build_dir/tests/plorvane_tests.exe" --gtest_brief=1; then
  echo "FAILED: unit tests under Wine"
  status=1
fi
wineserver -k 2>/dev/null || true
kill "$xvfb_pid" 2>/dev/null || true
xvfb_pid=

echo "== --render under Wine against the Linux build"
# Each data folder holds a settings file (line 1: detailf swidth complexy2
# complexy tcolor nsides sharpf centerf mpattern nwait4 ntimes complexy4
# smode2 timebl sizeran detran compran smoothran ndarg tcolor2 upalette
# numcolors hboss, then 64 palette slots and the colour count) and one
# palette file for the random palette.
make_settings() {  # folder, line 1
  mkdir -p "$1/Plorvane-palettes"
  {
    printf '%s\r\n' "$2"
    printf '255\r\n65280\r\n16711680\r\n'
    for _ in $(seq 4 64); do printf '0\r\n'; done
    printf '3\r\n'
  } > "$1/Plorvane.settings"
  {
    printf '16744448\r\n8388863\r\n65535\r\n4210752\r\n'
    for _ in $(seq 5 64); do printf '0\r\n'; done
    printf '4\r\n'
  } > "$1/Plorvane-palettes/sunset.palette"
}
settings=(
  # one shape, drifting, true colour
  "20 200 0 2 1 4 3 1 0 0 0 1 0 10 0 0 0 0 0 1 0 3 3"
  # one shape, stationary, basic colours
  "20 170 0 2 0 4 2 1 0 0 0 1 1 10 0 0 0 0 0 0 0 3 3"
  # a pattern of tiles, the user palette
  "12 90 0 5 1 4 4 1 1 0 0 1 1 10 0 0 0 0 0 2 1 3 3"
  # a pattern, random size, detail, complexity and smoothness, random palette
  "9 60 0 8 1 4 2 1 1 0 0 1 1 10 1 1 1 1 0 3 1 3 3"
)
compared=0
for i in "${!settings[@]}"; do
  folder=$work/data$i
  make_settings "$folder" "${settings[$i]}"
  for seed in 1 42 987654321; do
    for ext in bmp png; do
      size=320x200
      [ "$ext" = png ] && size=256x256
      linux_out=$work/linux-$i-$seed.$ext
      windows_out=$work/windows-$i-$seed.$ext
      PLORVANE_HOME=$folder "$linux_plorvane" --render "$linux_out" --size $size --seed $seed
      PLORVANE_HOME=$(winepath -w "$folder") timeout 120 "$wine" "$build_dir/plorvane.scr" \
        --render "$(winepath -w "$windows_out")" --size $size --seed $seed
      if ! cmp -s "$linux_out" "$windows_out"; then
        echo "FAILED: settings $i, seed $seed, $ext: Windows and Linux pictures differ"
        status=1
      fi
      compared=$((compared + 1))
    done
  done
done
echo "$compared pictures compared"

echo "== the display modes under Wine"
wineserver -k 2>/dev/null || true
wine_e2e=$(cd "$linux_build" && pwd)/tests/platform/wine/plorvane_wine_e2e
if [ ! -x "$wine_e2e" ]; then
  echo "FAILED: $wine_e2e was not built (Xvfb, xdotool or the xcb headers missing?)"
  status=1
elif ! PLORVANE_WINDOWS_SCR=$build_dir/plorvane.scr \
    PLORVANE_PREVIEW_HOST=$build_dir/tests/plorvane_preview_host.exe WINE=$(command -v "$wine") timeout 600 "$wine_e2e" --gtest_brief=1; then
  echo "FAILED: the display modes under Wine"
  status=1
fi

wineserver -k 2>/dev/null || true
[ $status -eq 0 ] && echo "All Windows tests passed"
exit $status
