#!/usr/bin/env bash
# The WebAssembly build against the native one: for a table of settings
# files, seeds and sizes, `node build-web/plorvane-render.js --render` and
# the native `plorvane --render` must write the same BMP, byte for byte.
# Then the web page in headless Chromium (Debian's chromium, driven by
# puppeteer-core from npm, pinned in tests/platform/web/package-lock.json,
# which downloads no browser): tests/platform/web/page_test.mjs.
# Builds the web build (scripts/build-web.sh); the native program comes
# from the build folder of scripts/test.sh (NATIVE=... names another).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
native=${NATIVE:-build/src/plorvane}
web=${WEB:-build-web/plorvane-render.js}
[ -x "$native" ] || { echo "no native program at $native (run scripts/test.sh first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A settings file: the 23 fields of line 1 (detail, size, complexity 2,
# complexity, colour, sides, sharpness, centre, pattern mode, slow speed,
# times, complexity 4, stationary, seconds, the four random flags, ndarg,
# colour 2, random palette, colour count, hboss), 64 palette slots and the
# slot count again.
settings() {  # folder "fields" [palette colour...]
  local folder=$1 fields=$2
  shift 2
  mkdir -p "$folder"
  {
    printf ' %s\r\n' "$fields"
    local n=0
    for c in "$@"; do printf ' %s\r\n' "$c"; n=$((n + 1)); done
    for _ in $(seq $((64 - n))); do printf ' 0\r\n'; done
    printf ' %s\r\n' "$n"
  } > "$folder/Plorvane.settings"
}
#               detail size c2 c colour sides sharp centre pattern slow times c4 still secs  random x4  ndarg col2 randpal count hboss
cases=(
  "pattern|20 200 0 2 1 4 2 1 1 0 0 1 0 10 0 0 0 0 0 1 0 0 0"
  "single animated|20 200 0 2 1 4 2 1 0 0 0 1 0 10 0 0 0 0 0 1 0 0 0"
  "single stationary|20 200 0 2 1 4 2 1 0 0 0 1 1 10 0 0 0 0 0 1 0 0 0"
  "basic colours|20 200 0 2 0 4 2 1 1 0 0 1 0 10 0 0 0 0 0 0 0 0 0"
  "true colour|20 200 0 2 1 4 2 1 1 0 0 1 0 10 0 0 0 0 0 0 0 0 0"
  "random palette|20 200 0 2 1 4 2 1 1 0 0 1 0 10 0 0 0 0 0 1 1 0 0"
  "random flags|20 200 0 2 1 4 2 1 0 0 0 1 1 10 1 1 1 1 0 1 0 0 0"
  "size 400|20 400 0 2 1 4 2 1 1 0 0 1 0 10 0 0 0 0 0 1 0 0 0"
  "user palette|20 200 0 2 1 4 2 1 0 0 0 1 1 10 0 0 0 0 0 1 0 3 0|255 65280 16711680"
)
seeds=(1 3 11 18446744073709551615)
sizes=(640x480 1920x1080 1x1)

passed=0 failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name fields palette <<< "$c"
  home="$work/home"
  rm -rf "$home"
  # shellcheck disable=SC2086
  settings "$home" "$fields" $palette
  for seed in "${seeds[@]}"; do
    for size in "${sizes[@]}"; do
      rm -f "$work/native.bmp" "$work/web.bmp"
      native_status=0 web_status=0
      PLORVANE_HOME=$home "$native" --render "$work/native.bmp" --size "$size" --seed "$seed" 2>"$work/native.err" ||
        native_status=$?
      PLORVANE_HOME=$home NODE_PATH=/usr/share/nodejs node "$web" --render "$work/web.bmp" --size "$size" \
        --seed "$seed" 2>"$work/web.err" || web_status=$?
      if [ "$native_status" -eq "$web_status" ] && cmp -s "$work/native.bmp" "$work/web.bmp"; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
        echo "FAILED: $name, seed $seed, $size: status $native_status/$web_status;" \
          "$(cat "$work/native.err" "$work/web.err" | head -c 300)"
      fi
    done
  done
done
echo "web render against native render:"
echo "$passed passed, $failed failed"

# The page in Chromium.
bash scripts/install-packages.sh chromium
(cd tests/platform/web && npm ci --no-audit --no-fund --loglevel=error)
page_status=0
node tests/platform/web/page_test.mjs "${WEB_PAGE:-build-web/page}" "$(realpath "$native")" || page_status=$?
[ "$failed" -eq 0 ] && [ "$page_status" -eq 0 ]
