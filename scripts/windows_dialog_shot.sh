#!/usr/bin/env bash
# Takes a screenshot of the Windows program's configuration dialog under
# Wine, as docs/windows-dialog.png shows it: on a private Xvfb (1024 x 768)
# it starts plorvane.scr "/C" with a fresh data folder and photographs the
# screen once the dialog has drawn its pattern preview.
#   bash scripts/windows_dialog_shot.sh [OUT.png] [BUILD_DIR]
# BUILD_DIR defaults to build-windows (scripts/test-windows.sh builds it and
# makes its Wine prefix). Needs: xvfb x11-utils imagemagick wine.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/windows-dialog.png}")
build_dir=$(realpath "${2:-build-windows}")
program=$build_dir/plorvane.scr
[ -f "$program" ] || { echo "no program at $program" >&2; exit 2; }
for t in Xvfb xdpyinfo import wine wineserver; do
  command -v $t >/dev/null || { echo "missing $t" >&2; exit 2; }
done
export WINEPREFIX=$build_dir/wineprefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="winemenubuilder.exe=d"

work=$(mktemp -d /tmp/plorvane-windows-shot.XXXXXX)
xvfb=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

mkdir -p "$work/home"
PLORVANE_HOME=$(winepath -w "$work/home") wine "$program" /C >"$work/dialog.log" 2>&1 &
# Wine's start and the first pattern of the preview.
sleep 12
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "Wrote $out"
