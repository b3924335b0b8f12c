#!/usr/bin/env bash
# Takes the screenshot of show mode on Wayland that docs/wayland.png shows:
# on a private headless sway with two outputs of 640 x 480 side by side and
# no X server, it starts "plorvane /S" with a fresh data folder and takes a
# screenshot of both outputs with grim once the picture is there.
#   bash scripts/wayland_shot.sh [OUT.png] [PROGRAM]
# PROGRAM defaults to build/src/plorvane. Needs sway and grim. Sway refuses
# to run as root: as root, the session runs as the user plorvane-test (which
# scripts/setup.sh makes).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/wayland.png}")
program=$(realpath "${2:-build/src/plorvane}")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
for t in sway swaymsg grim; do
  command -v $t >/dev/null || { echo "missing $t" >&2; exit 2; }
done

as=()
if [ "$(id -u)" -eq 0 ]; then
  id plorvane-test >/dev/null 2>&1 || { echo "no user plorvane-test (bash scripts/setup.sh makes it)" >&2; exit 2; }
  as=(setpriv --reuid=plorvane-test --regid=plorvane-test --clear-groups)
fi

work=$(mktemp -d /tmp/plorvane-wayland-shot.XXXXXX)
chmod 755 "$work"
run="$work/run"
mkdir -p "$run/bin" "$run/data"
cp "$program" "$run/bin/plorvane"
printf '%s\n' 'output HEADLESS-1 resolution 640x480 position 0 0' \
  'output HEADLESS-2 resolution 640x480 position 640 0' 'xwayland disable' > "$run/config"
[ ${#as[@]} -eq 0 ] || chown -R plorvane-test: "$run"
chmod 700 "$run"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

session=(env -i HOME="$run" XDG_RUNTIME_DIR="$run" PATH=/usr/bin:/bin)
"${as[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$run/config" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  ls "$run"/sway-ipc.*.sock "$run"/wayland-? >/dev/null 2>&1 && break
  sleep 0.05
done
session+=(WAYLAND_DISPLAY="$(basename "$(ls "$run"/wayland-? | head -n1)")"
  SWAYSOCK="$(ls "$run"/sway-ipc.*.sock | head -n1)")
"${as[@]}" "${session[@]}" swaymsg create_output >/dev/null

"${as[@]}" "${session[@]}" PLORVANE_HOME="$run/data" "$run/bin/plorvane" /S &
pids+=($!)
# The picture is there when both outputs show the grid's border colour.
shown() {
  local a b
  a=$("${as[@]}" "${session[@]}" grim -t ppm -g '0,0 1x1' - | tail -c 3 | od -An -tx1 | tr -d ' \n')
  b=$("${as[@]}" "${session[@]}" grim -t ppm -g '1279,0 1x1' - | tail -c 3 | od -An -tx1 | tr -d ' \n')
  [ "$a" = 010000 ] && [ "$b" = 010000 ]
}
for _ in $(seq 100); do shown && break; sleep 0.1; done
shown || { echo "no picture on the screen" >&2; cat "$work/sway.log" >&2; exit 1; }
"${as[@]}" "${session[@]}" grim -l 9 - > "$out"
echo "wrote $out"
