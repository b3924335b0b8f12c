#!/usr/bin/env bash
# Builds the Windows program and its unit tests (scripts/build-windows.sh) and
# runs them under Wine on a private Xvfb, checks that --render under Wine
# writes the very same bytes as the Linux build for the same settings, seed
# and size, runs the program's display modes under Wine on a private Xvfb
# (tests/platform/wine, built with the Linux build), and checks that the
# packages (scripts/package-windows.sh) hold the program and install and
# uninstall it silently.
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
# The standard density, whatever an earlier run left (one test runs at 192).
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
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

echo "== the dialog at 192 dots per inch under Wine (LogPixels 192)"
# The dialog's density tests again, in the prefix set to twice the standard
# density (read when a program starts); the prefix goes back to 96 after.
set_log_pixels() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 || true
  wineserver -w
}
set_log_pixels 192
if ! PLORVANE_TEST_DPI=192 DISPLAY=:$(head -n1 "$work/display") timeout 300 "$wine" \
    "$build_dir/tests/plorvane_tests.exe" --gtest_filter='DialogDensity*' --gtest_brief=1; then
  echo "FAILED: the dialog at 192 dots per inch under Wine"
  status=1
fi
wineserver -k 2>/dev/null || true
set_log_pixels 96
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
      if ! PLORVANE_HOME=$folder "$linux_plorvane" --render "$linux_out" --size $size --seed $seed; then
        echo "FAILED: settings $i, seed $seed, $ext: the Linux render failed"
        status=1
        continue
      fi
      # A failed Windows render is said with its status; it gets a second
      # start only when it wrote nothing and said nothing (Wine's own start
      # failing), never for a picture that differs.
      windows_status=0
      for attempt in 1 2; do
        rm -f "$windows_out"
        windows_status=0
        PLORVANE_HOME=$(winepath -w "$folder") timeout 120 "$wine" "$build_dir/plorvane.scr" \
          --render "$(winepath -w "$windows_out")" --size $size --seed $seed 2>"$work/render.err" ||
          windows_status=$?
        [ "$attempt" = 1 ] && [ "$windows_status" -ne 0 ] && [ ! -s "$windows_out" ] &&
          ! grep -q '^plorvane:' "$work/render.err" || break
        echo "note: settings $i, seed $seed, $ext: Wine ended with status $windows_status and no picture; once more"
        wineserver -k 2>/dev/null || true
      done
      if [ "$windows_status" -ne 0 ]; then
        echo "FAILED: settings $i, seed $seed, $ext: the Windows render ended with status $windows_status"
        grep -v 'wine32\|multiarch\|dpkg --add\|apt-get install\|winediag\|systray' "$work/render.err" | head -n 5 || true
        status=1
        continue
      fi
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

echo "== /A clears the marker and ends (the password dialog where the system has one)"
mkdir -p "$work/password"
printf '987\r\n' > "$work/password/Plorvane.tempfile"
if ! out=$(PLORVANE_HOME=$(winepath -w "$work/password") timeout 60 "$wine" "$build_dir/plorvane.scr" /a 1234 2>&1); then
  echo "FAILED: /a 1234 ended with a failure: $out"
  status=1
fi
if [ "$(od -An -c "$work/password/Plorvane.tempfile" | tr -d ' ')" != '0\r\n' ]; then
  echo "FAILED: /a 1234 left the marker at: $(cat -v "$work/password/Plorvane.tempfile")"
  status=1
fi

echo "== the ZIP and the installer (scripts/package-windows.sh)"
BUILD_DIR=$build_dir bash scripts/package-windows.sh >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
zip=$build_dir/plorvane-$version-windows-x64.zip
listing=$(cmake -E tar tf "$zip")
for f in plorvane.scr README.txt; do
  grep -qx "plorvane-$version-windows-x64/$f" <<<"$listing" || { echo "FAILED: $f is not in the ZIP"; status=1; }
done
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
program=$work/zip/plorvane-$version-windows-x64/plorvane.scr
# A 64-bit program of the windows subsystem: no console window opens when
# Windows starts it.
headers=$(x86_64-w64-mingw32-objdump -p "$program")
if ! grep -q 'file format pei-x86-64' <<<"$headers" ||
   ! grep -qE '^Subsystem[[:space:]]+0+2[[:space:]]+\(Windows GUI\)' <<<"$headers"; then
  echo "FAILED: the ZIP's plorvane.scr is not a PE32+ GUI program"
  status=1
fi
# Its resources: the icon, its name in the list of screen savers (string 1)
# and the project's version.
resources=$(x86_64-w64-mingw32-windres --input "$program" --output-format=rc 2>/dev/null || true)
if ! grep -q 'RT_GROUP_ICON' <<<"$resources" || ! grep -q '^  1, "Plorvane"' <<<"$resources" ||
   ! grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$resources"; then
  echo "FAILED: the ZIP's plorvane.scr lacks its icon, name or version resource"
  status=1
fi
# Its manifest (resource 1 of type 24): aware of each monitor's density,
# per monitor v2 where the system has it, per monitor on Windows 8.1.
if ! grep -q '^1 24' <<<"$resources" || ! grep -q 'PerMonitorV2, PerMonitor<' <<<"$resources" ||
   ! grep -q '>true/pm<' <<<"$resources"; then
  echo "FAILED: the ZIP's plorvane.scr lacks its manifest of per-monitor density awareness"
  status=1
fi
# The installer, silently: plorvane.scr into the system folder, then the
# uninstaller takes it away again.
system_copy=$WINEPREFIX/drive_c/windows/system32/plorvane.scr
uninstaller='C:\Program Files\Plorvane\uninstall.exe'
rm -f "$system_copy"
timeout 120 "$wine" "$build_dir/plorvane-$version-setup.exe" /S || { echo "FAILED: the installer failed"; status=1; }
wineserver -w
if ! cmp -s "$program" "$system_copy"; then
  echo "FAILED: the installer did not put the ZIP's plorvane.scr into the system folder"
  status=1
fi
if [ ! -f "$(winepath -u "$uninstaller")" ]; then
  echo "FAILED: the installer wrote no uninstaller"
  status=1
else
  # (it copies itself away and runs from there: wait for all of Wine)
  timeout 120 "$wine" "$uninstaller" /S || { echo "FAILED: the uninstaller failed"; status=1; }
  wineserver -w
  if [ -e "$system_copy" ] || [ -e "$(winepath -u "$uninstaller")" ]; then
    echo "FAILED: the uninstaller left plorvane.scr or itself behind"
    status=1
  fi
fi

wineserver -k 2>/dev/null || true
[ $status -eq 0 ] && echo "All Windows tests passed"
exit $status
