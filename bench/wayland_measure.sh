#!/usr/bin/env bash
# Show mode on Wayland against the same program through XWayland, on one
# headless sway at 1920 x 1080, side by side in one run: CPU of the program
# plus the compositor (sway, and Xwayland where it runs) over a stretch
# between two pictures, with a single fast shape; and the program's peak
# resident memory. For the memory the xcb backend on Xvfb at 1920 x 1080 is
# measured in the same run as the reference. A second headless sway has two
# outputs of 1920 x 1080 pixels side by side, the second at scale 2.
#
#   bash bench/wayland_measure.sh            # uses build/src/plorvane; as root
#   BUILD_DIR=... SECONDS_MEASURED=20 ROUNDS=3 bash bench/wayland_measure.sh
#   BASELINE=path/to/another/plorvane bash bench/wayland_measure.sh
#     (adds that program's Wayland rows, an older build say)
#
# Installs what it needs (sway, xwayland, grim, xvfb) and, since sway
# refuses to run as root, runs the compositor and the program as the user
# plorvane-test (made here when missing, as the test set-up does). Prints
# one table, medians of ROUNDS rounds. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "run as root (the session runs as the user plorvane-test)" >&2; exit 1; }
build=${BUILD_DIR:-build}
seconds=${SECONDS_MEASURED:-15}
rounds=${ROUNDS:-3}
user=plorvane-test

bash scripts/install-packages.sh sway xwayland grim xvfb
id "$user" >/dev/null 2>&1 ||
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"

work=$(mktemp -d)
chmod 755 "$work"
run="$work/run"
mkdir -m 700 "$run" "$run/bin"
cp "$build/src/plorvane" "$run/bin/plorvane"
[ -z "${BASELINE:-}" ] || cp "$BASELINE" "$run/bin/baseline"
# One single fast shape, 50 seconds between pictures: the measured stretch
# holds no new picture. Line 1 holds the 23 fields, then 64 palette slots
# and the slot count again.
settings() {  # folder mpattern nwait4
  mkdir -p "$1"
  local f=" 20  200  0  2  1  4  2  1  $2  $3  0  1  0  50  0  0  0  0  0  1  0  0  0"
  { printf '%s\r\n' "$f"; for _ in $(seq 64); do printf ' 0\r\n'; done; printf ' 0\r\n'; } > "$1/Plorvane.settings"
}
printf 'output HEADLESS-1 resolution 1920x1080\nxwayland enable\n' > "$run/config"
run2="$work/run2"
mkdir -m 700 "$run2"
printf 'output HEADLESS-1 resolution 1920x1080 position 0 0\noutput HEADLESS-2 resolution 1920x1080 position 1920 0 scale 2\nxwayland disable\n' > "$run2/config"
chown -R "$user:" "$run" "$run2"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

as_user() {  # command... (in the sway session)
  setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run" XDG_RUNTIME_DIR="$run" \
    PATH=/usr/bin:/bin "${session_env[@]}" "$@"
}

session_env=(WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run" XDG_RUNTIME_DIR="$run" \
  PATH=/usr/bin:/bin "${session_env[@]}" sway -c "$run/config" >"$work/sway.log" 2>&1 &
sway=$!
pids+=("$sway")
for _ in $(seq 200); do
  ls "$run"/sway-ipc.*.sock >/dev/null 2>&1 && ls "$run"/wayland-? >/dev/null 2>&1 && break
  sleep 0.05
done
session_env=(WAYLAND_DISPLAY="$(basename "$(ls "$run"/wayland-? | head -n1)")" SWAYSOCK="$(ls "$run"/sway-ipc.*.sock | head -n1)")
# The X display that sway's Xwayland serves.
as_user swaymsg exec "echo \$DISPLAY > $run/display" >/dev/null
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.05; done
xdisplay=$(cat "$run/display")
[ -n "$xdisplay" ] || { echo "sway started no Xwayland" >&2; exit 1; }
wayland_env=("${session_env[@]}")

# The second sway, with its second output made at run time.
setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run2" XDG_RUNTIME_DIR="$run2" \
  PATH=/usr/bin:/bin WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$run2/config" >"$work/sway2.log" 2>&1 &
sway2=$!
pids+=("$sway2")
for _ in $(seq 200); do
  ls "$run2"/sway-ipc.*.sock >/dev/null 2>&1 && ls "$run2"/wayland-? >/dev/null 2>&1 && break
  sleep 0.05
done
two_env=(WAYLAND_DISPLAY="$(basename "$(ls "$run2"/wayland-? | head -n1)")" SWAYSOCK="$(ls "$run2"/sway-ipc.*.sock | head -n1)")
setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run2" XDG_RUNTIME_DIR="$run2" \
  PATH=/usr/bin:/bin "${two_env[@]}" swaymsg create_output >/dev/null

Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp -noreset 4>"$work/xvfb-display" 2>/dev/null &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do [ -s "$work/xvfb-display" ] && break; sleep 0.05; done
xvfb_display=":$(head -n1 "$work/xvfb-display")"
chmod 755 "$work"  # Xvfb's socket is open to all; the program reads nothing of $work

cpu_ns() {  # pid... -> CPU time of all their threads, in ns
  local total=0 t v
  for p in "$@"; do
    for t in /proc/"$p"/task/*/schedstat; do
      read -r v _ < "$t" 2>/dev/null || continue
      total=$((total + v))
    done
  done
  echo "$total"
}

# Sway starts its Xwayland with the first X client.
xwayland_pid() { pgrep -u "$user" -x Xwayland | head -n1 || true; }

# Whether the screen shows a picture: the border colour at the top left.
shown() {
  as_user grim -t ppm -g '0,0 1x1' - 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' \n'
}

# measure SERVER_PIDS... -- ENV... : prints "cpu_percent peak_rss_kb
# program_cpu_percent" (CPU of the program and the servers, and of the
# program alone); PROGRAM (plorvane or baseline) and MODE (a pattern
# setting, 0 for the single fast shape) choose the case.
measure() {
  local servers=() envs=()
  local program=${PROGRAM:-plorvane}
  while [ "$1" != -- ]; do servers+=("$1"); shift; done
  shift
  envs=("$@")
  local with_xwayland=0
  [ "${servers[0]}" = "$sway" ] && with_xwayland=1
  local home="$run/data"
  rm -rf "$home"
  settings "$home" "${MODE:-0}" 0
  chown -R "$user:" "$home"
  local runtime=$run
  [ "${servers[0]}" != "${sway2:-}" ] || runtime=$run2
  setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    PATH=/usr/bin:/bin PLORVANE_HOME="$home" "${envs[@]}" "$run/bin/$program" /S &
  local saver=$!
  sleep 3  # the first picture, and the start settled
  if [ "$with_xwayland" = 1 ]; then
    local pixel
    pixel=$(shown)
    [ "$pixel" = 010000 ] || echo "no picture on sway's screen (top left: $pixel)" >&2
    local xw
    xw=$(xwayland_pid)
    [ -z "$xw" ] || servers+=("$xw")
  fi
  local a b own0 own1 t0 t1
  a=$(cpu_ns "$saver" "${servers[@]}")
  own0=$(cpu_ns "$saver")
  t0=$(date +%s%N)
  sleep "$seconds"
  b=$(cpu_ns "$saver" "${servers[@]}")
  own1=$(cpu_ns "$saver")
  t1=$(date +%s%N)
  local rss
  rss=$(awk '/^VmHWM:/ {print $2}' /proc/"$saver"/status)
  kill -TERM "$saver"
  wait "$saver" || true
  awk -v c=$((b - a)) -v o=$((own1 - own0)) -v t=$((t1 - t0)) -v r="$rss" \
    'BEGIN { printf "%.2f %d %.2f\n", 100 * c / t, r, 100 * o / t }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

native=() through=() xcb=() two=() pattern=() xcbpattern=() base=() basetwo=()
echo "rounds: $rounds x ${seconds} s a case; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$rounds"); do
  # The Wayland session's servers: sway, and its Xwayland once it runs
  # (in the native case too, idle, so that both sides count the same).
  native+=("$(measure "$sway" -- "${wayland_env[@]}")")
  through+=("$(measure "$sway" -- PLORVANE_PLATFORM=x11 DISPLAY="$xdisplay")")
  xcb+=("$(measure "$xvfb" -- DISPLAY="$xvfb_display")")
  two+=("$(measure "$sway2" -- "${two_env[@]}")")
  pattern+=("$(MODE=1 measure "$sway" -- "${wayland_env[@]}")")
  xcbpattern+=("$(MODE=1 measure "$xvfb" -- DISPLAY="$xvfb_display")")
  if [ -n "${BASELINE:-}" ]; then
    base+=("$(PROGRAM=baseline measure "$sway" -- "${wayland_env[@]}")")
    basetwo+=("$(PROGRAM=baseline measure "$sway2" -- "${two_env[@]}")")
  fi
  echo "round $r: wayland ${native[-1]} | xwayland ${through[-1]} | xcb on Xvfb ${xcb[-1]} | two outputs ${two[-1]}" \
    "| pattern ${pattern[-1]} | xcb pattern ${xcbpattern[-1]}${BASELINE:+ | baseline ${base[-1]} | baseline two ${basetwo[-1]}}"
done

col() { local i=$1; shift; printf '%s\n' "$@" | awk -v i="$i" '{ print $i }' | median; }
echo
echo "plorvane /S, single fast shape, 1920x1080, medians of $rounds rounds (load after: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "| | CPU, program + servers (% of one core) | of it the program's | peak RSS of the program |"
echo "|---|---|---|---|"
row() {  # label results...
  local label=$1; shift
  printf '| %s | %s %% | %s %% | %s MB |\n' "$label" "$(col 1 "$@")" "$(col 3 "$@")" \
    "$(col 2 "$@" | awk '{ printf "%.1f", $1 / 1024 }')"
}
row "Wayland (sway)" "${native[@]}"
[ -z "${BASELINE:-}" ] || row "Wayland (sway), baseline" "${base[@]}"
row "Wayland, two outputs, the second at scale 2" "${two[@]}"
[ -z "${BASELINE:-}" ] || row "Wayland, two outputs, baseline" "${basetwo[@]}"
row "XWayland (same sway, xcb backend)" "${through[@]}"
row "xcb on Xvfb (reference)" "${xcb[@]}"
row "Wayland (sway), pattern" "${pattern[@]}"
row "xcb on Xvfb, pattern" "${xcbpattern[@]}"
