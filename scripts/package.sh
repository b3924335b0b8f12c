#!/usr/bin/env bash
# Builds the Debian packages into build-package/: plorvane_VERSION_ARCH.deb
# (the screensaver) and plorvane-settings_VERSION_ARCH.deb (its
# configuration dialog, on Qt 6). Installs the Debian packages the build
# needs (only those that are missing; no test tools), builds without tests
# and benchmarks with Debian's hardening flags, and runs `cpack -G DEB`.
# It prints each package's fields and files, checks its Description and
# Installed-Size (scripts/check-deb-fields.sh) and fails when cpack warns.
# When lintian is installed it checks both packages and fails on an error
# or a warning.
#   bash scripts/package.sh
#   OUT_DIR=... bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake make pkg-config qt6-base-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev
  libxcb-screensaver0-dev libxcb-res0-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols libsystemd-dev
  # cpack's DEB generator: dpkg-shlibdeps (dependencies), file, strip
  dpkg-dev file binutils
)
bash scripts/install-packages.sh "${packages[@]}"

out=${OUT_DIR:-build-package}
build="$out/build"
mkdir -p "$out"
# Debian's compiler and linker flags: hardening (fortify, stack protector,
# relro, now, PIE) and the usual optimisation.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS) CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPLORVANE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS"
cmake --build "$build" -j"$(nproc)"
rm -f "$out"/plorvane_*.deb "$out"/plorvane-settings_*.deb
(cd "$build" && cpack -G DEB -B "$(cd .. && pwd)") 2>&1 | tee "$out/cpack.log"
rm -rf "$out/_CPack_Packages"
# A CPACK_ value that reaches cpack other than as written makes it warn.
if grep -qi warning "$out/cpack.log"; then
  echo "cpack warned (above; $out/cpack.log)" >&2
  exit 1
fi
debs=("$out"/plorvane_*.deb "$out"/plorvane-settings_*.deb)
for deb in "${debs[@]}"; do
  echo "$deb:"
  dpkg-deb --field "$deb"
  dpkg-deb --contents "$deb"
done
# The descriptions as written in dist/debian/, the installed sizes as the
# files come to.
bash scripts/check-deb-fields.sh "$out"

if command -v lintian >/dev/null; then
  echo "lintian:"
  lintian --fail-on error,warning --info "${debs[@]}"
fi
