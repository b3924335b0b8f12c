#!/usr/bin/env bash
# Installs what building and running Plorvane needs, builds the program in
# ./build and runs it: on a display the screensaver itself (a key, a mouse
# button or a few mouse moves end it); without one it renders one picture,
# as the screensaver would show it, to build/plorvane.png (PLORVANE_PICTURE
# names another file; --size WxH and --seed N may follow).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run

# Is there a display? A Wayland one has its socket in $XDG_RUNTIME_DIR (or
# where WAYLAND_DISPLAY names it); a local X11 one (":N") in
# /tmp/.X11-unix; any other is taken as there, and the program says so when
# it is not.
have_display() {
  local w=${WAYLAND_DISPLAY:-}
  case "$w" in
    "") ;;
    /*) [ -S "$w" ] && return 0 ;;
    *) [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/$w" ] && return 0 ;;
  esac
  local d=${DISPLAY:-} n
  case "$d" in
    "") return 1 ;;
    :* | unix:*)
      n=${d#*:}
      n=${n%%.*}
      [ -S "/tmp/.X11-unix/X$n" ]
      ;;
    *) return 0 ;;
  esac
}

if have_display; then
  exec build/src/plorvane /S
fi
out=${PLORVANE_PICTURE:-build/plorvane.png}
build/src/plorvane --render "$out" "$@"
echo "No display: rendered one picture with the current settings to $out"
