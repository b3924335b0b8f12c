#!/usr/bin/env bash
# Screenshots of the Windows program's configuration dialog ("/C") under
# Wine at several screen densities, as scripts/dialog_density_shots.sh takes
# them on X11: for each density a private Xvfb of the standard 1024 x 768
# scaled to it, and the Wine prefix's LogPixels set to it.
#   bash scripts/dialog_density_shots_wine.sh [OUTDIR] [PROGRAM] [DPI...]
# OUTDIR defaults to docs, PROGRAM to build-windows/plorvane.scr
# (scripts/build-windows.sh), the densities to 96 144 192; each shot is
# OUTDIR/dialog-wine-<DPI>dpi.png. The prefix is WINEPREFIX, else one made
# in a temporary folder. Needs: wine xvfb xdotool imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
outdir=$(realpath -m "${1:-docs}")
program=$(realpath "${2:-build-windows/plorvane.scr}")
shift $(($# < 2 ? $# : 2))
densities=("$@")
[ ${#densities[@]} -gt 0 ] || densities=(96 144 192)
[ -f "$program" ] || { echo "no program at $program" >&2; exit 2; }
for t in wine wineserver winepath Xvfb xdotool import; do
  command -v $t >/dev/null || { echo "missing $t" >&2; exit 2; }
done
mkdir -p "$outdir"

work=$(mktemp -d /tmp/plorvane-wine-shots.XXXXXX)
export WINEPREFIX=${WINEPREFIX:-$work/prefix}
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
# The prefix's own density, put back at the end.
before=$(wine reg query 'HKCU\Control Panel\Desktop' /v LogPixels 2>/dev/null |
  sed -n 's/.*REG_DWORD[[:space:]]*0x\([0-9a-fA-F]*\).*/\1/p' | tr -d '\r' || true)  # none in a new prefix
wineserver -w
restore() {
  if [ -n "$before" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((16#$before)) /f >/dev/null 2>&1 || true
  else
    wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  fi
  wineserver -w
  cleanup
}
trap restore EXIT

for dpi in "${densities[@]}"; do
  width=$((1024 * dpi / 96))
  height=$((768 * dpi / 96))
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
  Xvfb -displayfd 3 -screen 0 ${width}x${height}x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  pids+=($server)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=:$(head -n1 "$work/display")
  rm -f "$work/display"
  rm -rf "$work/home"
  mkdir -p "$work/home"
  DISPLAY=$display PLORVANE_HOME=$(winepath -w "$work/home") wine "$program" /C >"$work/dialog.log" 2>&1 &
  dialog=$!
  pids+=($dialog)
  # Until the dialog's window is up (Wine's first start in a prefix takes
  # a while), then a moment for its first picture.
  for _ in $(seq 120); do
    DISPLAY=$display xdotool search --onlyvisible --name '^Plorvane' >/dev/null 2>&1 && break
    sleep 0.5
  done
  sleep 4
  DISPLAY=$display import -window root "$outdir/dialog-wine-${dpi}dpi.png"
  echo "$dpi dpi -> $outdir/dialog-wine-${dpi}dpi.png"
  wineserver -k 2>/dev/null || true
  kill "$dialog" "$server" 2>/dev/null || true
  wait "$dialog" "$server" 2>/dev/null || true
done
