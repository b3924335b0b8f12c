#!/usr/bin/env bash
# What the idle watcher costs while it waits: `plorvane --idle 10m` in a
# session where nobody touches anything, over SECONDS_MEASURED seconds
# (default 60): the clock ticks (1/100 s) of the watcher and of the display
# server, against the server's ticks over as long a stretch without the
# watcher, measured one after the other in one run; and the watcher's peak
# resident memory. On a headless sway (Wayland: org_kde_kwin_idle), on a
# headless mutter where it is installed (GNOME: its idle monitor on the
# session bus, the bus daemon's ticks counted with mutter's) and, where the
# program watches X11, on Xvfb (MIT-SCREEN-SAVER).
#
#   bash bench/idle_measure.sh             # uses build/src/plorvane; as root
#   BUILD_DIR=... SECONDS_MEASURED=60 bash bench/idle_measure.sh
#
# Installs what it needs (sway, xvfb) and runs the compositor and the
# program as the user plorvane-test (made here when missing), since sway
# refuses to run as root. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "run as root (the session runs as the user plorvane-test)" >&2; exit 1; }
build=${BUILD_DIR:-build}
seconds=${SECONDS_MEASURED:-60}
user=plorvane-test

bash scripts/install-packages.sh sway xvfb
id "$user" >/dev/null 2>&1 ||
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"

work=$(mktemp -d)
chmod 755 "$work"
run="$work/run"
mkdir -m 700 "$run" "$run/bin" "$run/data"
cp "$build/src/plorvane" "$run/bin/plorvane"
printf 'output HEADLESS-1 resolution 1920x1080\nxwayland disable\n' > "$run/config"
chown -R "$user:" "$run"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks() {  # pids -> their utime + stime, in clock ticks
  local sum=0 p
  for p in "$@"; do sum=$((sum + $(awk '{ print $14 + $15 }' /proc/"$p"/stat))); done
  echo "$sum"
}
# Ticks of the server alone, then of the server and the watcher, each over
# the measured stretch; prints "server_alone server_with watcher peak_kb".
measure() {  # "server_pid[ other_pid...]" env...
  local -a server
  read -r -a server <<<"$1"; shift
  local a b
  a=$(ticks "${server[@]}"); sleep "$seconds"; b=$(ticks "${server[@]}")
  local alone=$((b - a))
  setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run" XDG_RUNTIME_DIR="$run" \
    PATH=/usr/bin:/bin PLORVANE_HOME="$run/data" "$@" "$run/bin/plorvane" --idle 10m &
  local watcher=$!
  sleep 1
  local s0 w0 s1 w1
  s0=$(ticks "${server[@]}"); w0=$(ticks "$watcher")
  sleep "$seconds"
  s1=$(ticks "${server[@]}"); w1=$(ticks "$watcher")
  local rss
  rss=$(awk '/^VmHWM:/ {print $2}' /proc/"$watcher"/status)
  kill -TERM "$watcher"; wait "$watcher" || true
  echo "$alone $((s1 - s0)) $((w1 - w0)) $rss"
}

setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run" XDG_RUNTIME_DIR="$run" \
  PATH=/usr/bin:/bin WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$run/config" >"$work/sway.log" 2>&1 &
sway=$!
pids+=("$sway")
for _ in $(seq 200); do ls "$run"/wayland-? >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1
echo "over ${seconds} s each; clock ticks of 1/100 s; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| session | server alone | server with the watcher | the watcher | watcher's peak RSS |"
echo "|---|---|---|---|---|"
read -r alone with own rss < <(measure "$sway" WAYLAND_DISPLAY="$(basename "$(ls "$run"/wayland-? | head -n1)")")
printf '| Wayland (sway 1.7) | %s | %s | %s | %s MB |\n' "$alone" "$with" "$own" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"

if command -v mutter >/dev/null 2>&1; then
  setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run" XDG_RUNTIME_DIR="$run" \
    PATH=/usr/bin:/bin dbus-daemon --session --nofork --nopidfile --address="unix:path=$run/bus" \
    >"$work/dbus.log" 2>&1 &
  bus=$!
  pids+=("$bus")
  for _ in $(seq 100); do [ -S "$run/bus" ] && break; sleep 0.05; done
  setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run" XDG_RUNTIME_DIR="$run" \
    PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" \
    mutter --wayland --headless --no-x11 --virtual-monitor 1920x1080 --wayland-display wayland-mutter \
    >"$work/mutter.log" 2>&1 &
  mutter=$!
  pids+=("$mutter")
  for _ in $(seq 200); do [ -S "$run/wayland-mutter" ] && break; sleep 0.05; done
  sleep 2
  read -r alone with own rss < <(measure "$mutter $bus" WAYLAND_DISPLAY=wayland-mutter \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")
  printf '| GNOME (mutter 43 and its bus) | %s | %s | %s | %s MB |\n' "$alone" "$with" "$own" \
    "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
else
  echo "| GNOME (mutter) | - | - | - | mutter is not installed |"
fi

Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp -noreset 4>"$work/xvfb-display" 2>/dev/null &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do [ -s "$work/xvfb-display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/xvfb-display")"
# Whether this build watches X11 at all: a watcher still waiting after two
# seconds does (timeout's status 124); one that cannot watch ends at once.
status=0
setpriv --reuid="$user" --regid="$user" --clear-groups env -i HOME="$run" XDG_RUNTIME_DIR="$run" \
  PATH=/usr/bin:/bin PLORVANE_HOME="$run/data" DISPLAY="$display" timeout 2 "$run/bin/plorvane" --idle 10m \
  2>/dev/null || status=$?
if [ "$status" -ne 124 ]; then
  echo "| X11 (Xvfb) | - | - | - | this build does not watch X11 |"
else
  read -r alone with own rss < <(measure "$xvfb" DISPLAY="$display")
  printf '| X11 (Xvfb) | %s | %s | %s | %s MB |\n' "$alone" "$with" "$own" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
fi
