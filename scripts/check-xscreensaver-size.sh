#!/usr/bin/env bash
# Shows that the "Size" of xscreensaver's settings window changes the size
# of the shapes Plorvane draws, without touching the settings file: the
# settings file asks for one stationary shape of size 200; xscreensaver 6
# (through xss-run, on a private Xvfb) runs the program full screen as
# `plorvane --root` and then with the argument the Size slider adds,
# `--size 80` and `--size 400`. For each run it measures the shape on the
# screenshot (the box around everything that is not black) and checks the
# settings file's bytes afterwards.
#   bash scripts/check-xscreensaver-size.sh [PROGRAM] [OUT_DIR]
# Needs root (xscreensaver runs savers as `nobody`) and what xss-run needs:
# xvfb xscreensaver xscreensaver-data x11-utils xdotool imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/src/plorvane}")
out=$(realpath -m "${2:-build/xscreensaver-size}")
xss_run=${XSS_RUN:-../shared/tools/xss-run}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
[ -x "$xss_run" ] || { echo "no xss-run at $xss_run (set XSS_RUN)" >&2; exit 2; }
mkdir -p "$out"

# A data folder that the saver (run as nobody) can read but not write.
home="$out/home"
rm -rf "$home" && mkdir -p "$home"
{
  # detail, size, -, style, colour, sides, smoothness, centre, pattern,
  # speed, -, complexity, motion (1 stationary), seconds, 4 random flags,
  # -, colour, palette, count, copy
  printf ' 20  200  0  2  1  4  2  0  0  0  0  1  1  50  0  0  0  0  0  0  0  1  1 \r\n'
  for _ in $(seq 64); do printf ' 0 \r\n'; done
  printf ' 1 \r\n'
} > "$home/Plorvane.settings"
chmod 755 "$out" "$home" && chmod 644 "$home/Plorvane.settings"
before=$(sha256sum < "$home/Plorvane.settings")

status=0
for args in "" "--size 80" "--size 400"; do
  name=size-${args#--size }
  [ -n "$args" ] || name=size-from-file
  "$xss_run" --env PLORVANE_HOME="$home" "$program --root $args" 4 "$out/$name.png" > "$out/$name.txt" 2>&1 || status=1
  # Everything not black: the shape and its frame.
  box=$(convert "$out/$name.png" -fuzz 1% -trim -format '%wx%h' info:)
  printf '%-22s %-40s shape %s\n' "${args:-(no option)}" "$(grep -m1 '^hack_argv' "$out/$name.txt")" "$box"
done
after=$(sha256sum < "$home/Plorvane.settings")
if [ "$before" = "$after" ]; then
  echo "settings file unchanged: $before"
else
  echo "settings file CHANGED" >&2
  status=1
fi
ls -la "$home"
exit $status
