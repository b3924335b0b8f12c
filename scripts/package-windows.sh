#!/usr/bin/env bash
# Makes the Windows packages into build-windows/ (the cross build of
# scripts/build-windows.sh, which it runs first):
#   plorvane-VERSION-windows-x64.zip  plorvane.scr and README.txt (cpack -G ZIP)
#   plorvane-VERSION-setup.exe        an installer made with NSIS (makensis)
# Installs the Debian packages it needs (only those that are missing).
#   bash scripts/package-windows.sh
#   BUILD_DIR=... bash scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-packages.sh nsis

build_dir=${BUILD_DIR:-build-windows}
BUILD_DIR=$build_dir bash scripts/build-windows.sh
build_dir=$(cd "$build_dir" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")

# The ZIP: what `cmake --install` puts in, stripped.
rm -f "$build_dir"/plorvane-*-windows-x64.zip
(cd "$build_dir" && cpack -G ZIP -B "$build_dir" >/dev/null)
rm -rf "$build_dir/_CPack_Packages"
zip=$build_dir/plorvane-$version-windows-x64.zip

# The installer: the very files of the ZIP (a second strip would give the
# program another time stamp, so it is not stripped again).
stage=$build_dir/package-stage
rm -rf "$stage"
mkdir -p "$stage"
(cd "$stage" && cmake -E tar xf "$zip")
stage=$stage/plorvane-$version-windows-x64
setup=$build_dir/plorvane-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" "$root/dist/windows/plorvane.nsi"
rm -rf "$build_dir/package-stage"

echo "Packages:"
ls -l "$zip" "$setup"
