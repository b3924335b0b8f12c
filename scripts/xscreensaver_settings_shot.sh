#!/usr/bin/env bash
# Takes a screenshot of Plorvane's settings in xscreensaver's own settings
# window, as docs/xscreensaver-settings.png shows it: on a private Xvfb it
# starts the xscreensaver daemon and xscreensaver-settings with Plorvane as
# the selected display mode, clicks "Settings..." and photographs the
# dialog that opens.
#   bash scripts/xscreensaver_settings_shot.sh [OUT.png] [PROGRAM]
# PROGRAM defaults to build/src/plorvane. The description is taken from
# dist/xscreensaver/plorvane.xml; run as root, it is shown to the settings
# window through a private mount namespace (the real config folder is not
# touched) and xscreensaver runs as `nobody`, since it runs no saver as
# root. Needs: xvfb xscreensaver xscreensaver-data x11-utils xdotool
# imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/xscreensaver-settings.png}")
program=$(realpath "${2:-build/src/plorvane}")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "run as root (private mount namespace, xscreensaver as nobody)" >&2; exit 2; }
for t in Xvfb xscreensaver xscreensaver-settings xdotool xwininfo import; do
  command -v $t >/dev/null || { echo "missing $t" >&2; exit 2; }
done

work=$(mktemp -d /tmp/plorvane-xss.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
mkdir -p "$work/home" "$work/run" "$work/config"
chmod 700 "$work/run"
cat > "$work/home/.xscreensaver" <<EOT
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
timeout:	8:00:00
programs:	"Plorvane" $program --root	\\n\\

EOT
chown -R nobody:nogroup "$work/home" "$work/run"
cp /usr/share/xscreensaver/config/*.xml "$work/config/"
cp dist/xscreensaver/plorvane.xml "$work/config/"
chmod -R a+rX "$work/config"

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
user_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$display" XDG_RUNTIME_DIR="$work/run"
          NO_AT_BRIDGE=1 GDK_BACKEND=x11)

(cd "$work/home" && exec "${as_user[@]}" "${user_env[@]}" xscreensaver --no-splash) >"$work/daemon.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
(cd "$work/home" && exec unshare --mount --propagation private -- sh -c \
   'mount --bind "$1" /usr/share/xscreensaver/config && shift && exec "$@"' sh "$work/config" \
   "${as_user[@]}" "${user_env[@]}" xscreensaver-settings) >"$work/settings.log" 2>&1 &
settings_pid=$!
pids+=($settings_pid)

# The main window, then its "Settings..." button (right of the preview, under it).
main=
for _ in $(seq 100); do
  main=$(xdotool search --onlyvisible --name '^XScreenSaver' 2>/dev/null | head -n 1) && [ -n "$main" ] && break
  sleep 0.2
done
[ -n "$main" ] || { cat "$work/settings.log" >&2; echo "no settings window" >&2; exit 3; }
sleep 2
read -r w h < <(xwininfo -id "$main" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}')
before=$(xdotool search --onlyvisible --name '.' 2>/dev/null | sort)
xdotool mousemove --window "$main" $((w * 813 / 1024)) $((h * 540 / 656)) click 1
dialog=
for _ in $(seq 50); do
  sleep 0.2
  dialog=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name '.' 2>/dev/null | sort) | head -n 1)
  [ -n "$dialog" ] && break
done
[ -n "$dialog" ] || { echo "the Settings... dialog did not open" >&2; exit 3; }
sleep 2
# Without a window manager the dialog opens beside the screen: bring it in,
# over the right half of the main window, and photograph both.
xdotool windowmove "$dialog" 440 20
sleep 1
import -window root -crop 1024x680+0+0 +repage "$out"
echo "dialog \"$(xdotool getwindowname "$dialog")\" -> $out"

# Then as a user would: drag "Size" to its right end and press "Save".
# xscreensaver-settings writes the option into ~/.xscreensaver and restarts
# the preview with it; nothing else is written.
slider_y=$((20 + 82)) slider_left=$((440 + 122)) slider_right=$((440 + 244))
xdotool mousemove $((slider_left + 56)) $slider_y mousedown 1 mousemove $((slider_right + 30)) $slider_y mouseup 1
sleep 1
xdotool mousemove $((440 + 506)) $((20 + 606)) click 1
sleep 3
entry=$(sed -e ':a' -e 'N' -e '$!ba' -e 's/\\\n[[:space:]]*/ /g' "$work/home/.xscreensaver" | grep -m1 -o "$program[^\\]*")
echo "~/.xscreensaver now runs: $entry"
saver=$(ps -o pid=,args= --ppid "$settings_pid" | grep -m1 plorvane || true)
echo "preview saver: ${saver:-none}"
