#!/usr/bin/env bash
# Installs the Debian packages that Plorvane needs (only those that are
# missing), then configures and builds it.
#   bash scripts/setup.sh run     # what the program needs; builds only the program
#   bash scripts/setup.sh         # also the tests, benchmarks, sanitizers and fuzzers; builds all
#   BUILD_DIR=... BUILD_TYPE=... CMAKE_ARGS=... bash scripts/setup.sh [run]
# The build goes to ./build (a Release build) unless BUILD_DIR and BUILD_TYPE
# say otherwise. As root it installs with apt-get, as another user through
# sudo; without either it names the packages to install and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case "$what" in
  run | all) ;;
  *) echo "usage: $0 [run|all]" >&2; exit 2 ;;
esac

# Building and running the program: the compiler and build tools, libxcb
# with its MIT-SHM and RandR extensions (the X11 display) and its
# MIT-SCREEN-SAVER and X-Resource extensions (the idle time for --idle, and
# the applications that hold it back), libwayland-client with
# wayland-scanner and the protocols' XML, KDE's among them (the Wayland
# display), sd-bus of libsystemd (the session bus, where the idle watcher
# honours applications' inhibitions), and for the configuration dialog Qt 6
# with its X11 and Wayland platform plugins and a font.
run_packages=(
  g++ cmake make pkg-config
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-screensaver0-dev libxcb-res0-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols libsystemd-dev
  qt6-base-dev qt6-qpa-plugins qt6-wayland fontconfig fonts-dejavu-core
)
# The tests and benchmarks: the test and benchmark libraries; for the
# end-to-end tests a private X server, xdotool for input, xclip for a
# clipboard to paste from, the XFIXES headers
# for the pointer check, xrandr and Xephyr for two monitors and a screen
# that changes its size, and the xcb DAMAGE headers for what a moving sprite
# repaints; the xscreensaver description and the manual page checks;
# /usr/bin/time for bench/render_memory.sh; xdpyinfo and xwininfo for
# scripts/xscreensaver_settings_shot.sh; openbox for the dialog's controls
# under a window manager, and desktop-file-validate for the desktop entry;
# for the Wayland end-to-end tests a headless sway, grim for screenshots,
# wtype for keys, swayidle, and swaylock for a locker started during a run;
# a headless KWin (kwin-wayland) with a session bus of its own
# (dbus-daemon), libdbus-1 for its screenshots' client and the XML of its
# fake input, the tests' keys (plasma-wayland-protocols, a build package
# too); a headless mutter, for the idle watcher on GNOME (about 60
# packages, some five minutes to install; its test takes some 20 s);
# systemd-analyze for the user unit, and cpack's DEB generator
# (dpkg-shlibdeps, file) for the check of the Debian packages; the locale
# definitions, for a locale with a decimal comma (made below); and
# xscreensaver's daemon, which --idle leaves the display to.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xclip libxfixes-dev x11-xserver-utils xserver-xephyr libxcb-damage0-dev
  xscreensaver
  libtinyxml2-dev man-db
  time x11-utils
  openbox desktop-file-utils
  sway grim wtype swayidle swaylock
  kwin-wayland dbus-daemon libdbus-1-dev
  mutter
  systemd dpkg-dev file
  locales
)
# The fuzzers (fuzz/run_fuzzers.sh): clang with libFuzzer.
fuzz_packages=(
  clang libclang-rt-dev
)

wanted=("${run_packages[@]}")
[ "$what" = run ] || wanted+=("${test_packages[@]}" "${fuzz_packages[@]}")

bash scripts/install-packages.sh "${wanted[@]}"

# Sway refuses to run as root: as root, the Wayland end-to-end tests run
# the compositor (sway or KWin) and the program as this unprivileged user.
if [ "$what" = all ] && [ "$(id -u)" -eq 0 ] && ! id plorvane-test >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin plorvane-test
fi

# The number tests read and write in a locale whose decimal point is a comma.
if [ "$what" = all ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
  elif command -v sudo >/dev/null; then
    sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
  fi
fi

if [ "$what" = run ]; then
  parts=(-DBUILD_TESTING=OFF -DPLORVANE_BENCH=OFF)
  targets=(--target plorvane)
else
  parts=(-DBUILD_TESTING=ON -DPLORVANE_BENCH=ON)
  targets=()
fi
build_dir=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "${parts[@]}" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
