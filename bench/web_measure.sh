#!/usr/bin/env bash
# The web build's figures:
# - the page's weight: plorvane.html, its script and style, plorvane.js and
#   plorvane.wasm, each gzipped (-9), and their sum (goal: at most 100 KB);
# - the first picture against the native `plorvane --render` for the same
#   size: node's render command as a whole process (and less node's own
#   start), the page in headless Chromium from its address to its picture
#   (and from its program's arrival), and the picture alone drawn at
#   1920 x 1080 in the page (goal: at most 2x);
# - the drifting shape over SECONDS (default 10) in headless Chromium: frame
#   intervals (goal: none longer than 2 intervals), its speed across (250
#   px/s fast, 64 px/s slow), the tab's task time and the CPU of all of
#   Chromium's processes, with the sprite as a canvas moved over the form and
#   as drawn onto the form per frame;
# - the animation frames asked for while a pattern waits (goal: none).
#
#   bash bench/web_measure.sh           # builds build-web/, uses build/src/plorvane
#   NATIVE=... SECONDS_MEASURED=10 bash bench/web_measure.sh
#
# Not part of the tests: the machine's load shows in the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath "${NATIVE:-build/src/plorvane}")
seconds=${SECONDS_MEASURED:-10}
bash scripts/build-web.sh >/dev/null
bash scripts/install-packages.sh chromium
(cd tests/platform/web && npm ci --no-audit --no-fund --loglevel=error)
page=build-web/page

echo "page weight, gzipped -9:"
total=0
for f in plorvane.html plorvane-page.js plorvane.css plorvane.js plorvane.wasm; do
  size=$(gzip -9 -c "$page/$f" | wc -c)
  total=$((total + size))
  printf '  %-18s %7d bytes (%d raw)\n' "$f" "$size" "$(wc -c < "$page/$f")"
done
printf '  %-18s %7d bytes = %d KB (goal <= 100 KB)\n' total "$total" $((total / 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ms() {  # command... : the median of 5 runs' wall time in ms
  local t=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    t+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${t[@]}" | sort -n | sed -n 3p | awk '{printf "%.1f", $1 / 1000}'
}
# node's own start and the render command's at 1x1 (start, module, settings)
# are most of a small picture's time: shown apart.
node_start=$(ms node -e '')
echo "node starting with nothing to do: $node_start ms;" \
  "render command at 1x1: node $(PLORVANE_HOME=$work NODE_PATH=/usr/share/nodejs ms node build-web/plorvane-render.js --render "$work/w.bmp" --size 1x1 --seed 3) ms," \
  "native $(PLORVANE_HOME=$work ms "$native" --render "$work/n.bmp" --size 1x1 --seed 3) ms"
for size in 1920x1080 640x480; do
  n=$(PLORVANE_HOME=$work ms "$native" --render "$work/n.bmp" --size "$size" --seed 3)
  w=$(PLORVANE_HOME=$work NODE_PATH=/usr/share/nodejs ms node build-web/plorvane-render.js --render "$work/w.bmp" --size "$size" --seed 3)
  echo "first picture, node at $size: $w ms; native --render $n ms; ratio $(awk -v a="$w" -v b="$n" 'BEGIN{printf "%.2f", a / b}') (goal <= 2);" \
    "beyond node's own start: $(awk -v a="$w" -v s="$node_start" -v b="$n" 'BEGIN{printf "%.1f ms, ratio %.2f", a - s, (a - s) / b}')"
done

node bench/web_measure.mjs "$page" "$native" "$seconds"
