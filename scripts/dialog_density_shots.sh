#!/usr/bin/env bash
# Screenshots of the configuration dialog ("/C") at several screen
# densities, as docs/dialog-192dpi.png shows one: for each density a private
# Xvfb of the standard 1024 x 768 scaled to it (so the form fills the same
# share of the screen), told its density by its size (-dpi) or, with
# XFT=1, by the resource Xft.dpi.
#   bash scripts/dialog_density_shots.sh [OUTDIR] [PROGRAM] [DPI...]
# OUTDIR defaults to docs, PROGRAM to build/src/plorvane, the densities to
# 96 144 192; each shot is OUTDIR/dialog-<DPI>dpi.png. Needs: xvfb x11-utils
# x11-xserver-utils imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
outdir=$(realpath -m "${1:-docs}")
program=$(realpath "${2:-build/src/plorvane}")
shift $(($# < 2 ? $# : 2))
densities=("$@")
[ ${#densities[@]} -gt 0 ] || densities=(96 144 192)
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
for t in Xvfb xdpyinfo xrdb import; do
  command -v $t >/dev/null || { echo "missing $t" >&2; exit 2; }
done
mkdir -p "$outdir"

work=$(mktemp -d /tmp/plorvane-density-shots.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for dpi in "${densities[@]}"; do
  width=$((1024 * dpi / 96))
  height=$((768 * dpi / 96))
  display=
  for n in $(seq 90 140); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    if [ "${XFT:-0}" = 1 ]; then
      Xvfb :$n -screen 0 ${width}x${height}x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    else
      Xvfb :$n -screen 0 ${width}x${height}x24 -dpi "$dpi" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    fi
    server=$!
    pids+=($server)
    for _ in $(seq 50); do xdpyinfo -display :$n >/dev/null 2>&1 && { display=:$n; break; }; sleep 0.1; done
    [ -n "$display" ] && break
  done
  [ -n "$display" ] || { echo "no Xvfb" >&2; exit 3; }
  [ "${XFT:-0}" = 1 ] && echo "Xft.dpi: $dpi" | DISPLAY=$display xrdb -merge
  rm -rf "$work/home" "$work/run"
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  DISPLAY=$display PLORVANE_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$program" /C >"$work/dialog.log" 2>&1 &
  dialog=$!
  pids+=($dialog)
  sleep 4
  DISPLAY=$display import -window root "$outdir/dialog-${dpi}dpi.png"
  echo "$dpi dpi -> $outdir/dialog-${dpi}dpi.png"
  kill "$dialog" "$server" 2>/dev/null || true
  wait "$dialog" "$server" 2>/dev/null || true
done
