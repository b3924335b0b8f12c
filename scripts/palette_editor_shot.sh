#!/usr/bin/env bash
# Takes a screenshot of the palette editor's swatch page, as
# docs/palette-editor.png shows it: on a private Xvfb (1024 x 768) it opens
# the configuration dialog ("/C") with a fresh data folder, chooses "Edit
# colors", picks six shades from the "Choose color" menu and photographs the
# screen.
#   bash scripts/palette_editor_shot.sh [OUT.png] [PROGRAM]
# PROGRAM defaults to build/src/plorvane. Needs: xvfb x11-utils xdotool
# imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/palette-editor.png}")
program=$(realpath "${2:-build/src/plorvane}")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
for t in Xvfb xdotool xdpyinfo import; do
  command -v $t >/dev/null || { echo "missing $t" >&2; exit 2; }
done

work=$(mktemp -d /tmp/plorvane-editor-shot.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 90 140); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdpyinfo -display :$n >/dev/null 2>&1 && { display=:$n; break; }; sleep 0.1; done
  [ -n "$display" ] && break
done
[ -n "$display" ] || { echo "no Xvfb" >&2; exit 3; }
export DISPLAY=$display

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
PLORVANE_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$program" /C >"$work/dialog.log" 2>&1 &
pids+=($!)
sleep 3

# The menu bar is about 24 pixels high: its entries are opened at y = 10,
# and the drawing area's places are taken 24 pixels lower.
top=24
choose() {  # the menu at x on the bar, then its n-th entry
  xdotool mousemove "$1" 10 click 1
  sleep 0.4
  local keys=()
  for ((i = 0; i < $2; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
  sleep 0.5
}
choose 20 6  # "Options", "Edit colors"
# "Choose color" (right of the editor's "Options"): family, then a shade
# (rows of 9 boxes 104 pixels apart from x = 8, rows 66 apart from y = 66).
for pick in "1 12" "2 8" "3 15" "5 6" "6 13" "4 18"; do
  set -- $pick
  choose 110 "$1"
  shade=$(($2 - 1))
  xdotool mousemove $((8 + (shade % 9) * 104 + 40)) $((top + 66 + (shade / 9) * 66 + 16)) click 1
  sleep 0.5
done
xdotool mousemove 1000 700
sleep 0.5
import -window root "$out"
echo "swatch page -> $out"
