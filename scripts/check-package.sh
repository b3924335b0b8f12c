#!/usr/bin/env bash
# Checks the Debian packages from scripts/package.sh in a fresh Debian 12
# root: mmdebstrap makes a bare bookworm system (essential packages and
# apt), the two packages go into a local archive there, and apt
#   - counts what installing each package would pull in, with and without
#     the packages it recommends (simulated, so each count starts from the
#     bare system);
#   - installs both; the installed program renders a picture without a
#     display, and every library the dialog's module needs is there.
# Needs root and network access to a Debian mirror, installs mmdebstrap and
# dpkg-dev when they are missing, and takes a few minutes. The root (some
# 700 MB) is removed at the end, whatever the outcome; KEEP_ROOT=1 keeps it.
# The counts, the logs and the picture stay in DIR/fresh-root/. Not part of
# the test suite.
#   bash scripts/check-package.sh [DIR]    (DIR: where the .deb files are; build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=$(realpath "${1:-build-package}")
program=$(ls "$dir"/plorvane_*.deb 2>/dev/null | head -n 1)
settings=$(ls "$dir"/plorvane-settings_*.deb 2>/dev/null | head -n 1)
[ -f "$program" ] && [ -f "$settings" ] || { echo "no packages in $dir: run bash scripts/package.sh first" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "run it as root: it mounts /proc in the root it makes and chroots there" >&2; exit 2; }
# mmdebstrap makes the root; dpkg-scanpackages (dpkg-dev) the archive's index.
bash scripts/install-packages.sh mmdebstrap dpkg-dev
out=$dir/fresh-root
root=$out/root
umount "$root/proc" 2>/dev/null || true  # left mounted by a run that was killed
rm -rf --one-file-system "$out" && mkdir -p "$out/archive"
cp "$program" "$settings" "$out/archive/"
(cd "$out/archive" && dpkg-scanpackages --multiversion . /dev/null > Packages 2>/dev/null)

finish() {
  umount "$root/proc" 2>/dev/null || true
  if [ "${KEEP_ROOT:-0}" = 1 ]; then
    echo "the root stays in $root ($(du -sh --one-file-system "$root" | cut -f1)); remove it with rm -rf --one-file-system $root"
  elif [ -d "$root" ]; then
    rm -rf --one-file-system "$root"
    echo "removed the root $root (KEEP_ROOT=1 keeps it)"
  fi
}
trap finish EXIT
mmdebstrap --variant=apt --mode=root --quiet bookworm "$root"
mount -t proc proc "$root/proc"
mkdir -p "$root/srv/plorvane"
cp "$out/archive/"* "$root/srv/plorvane/"
echo "deb [trusted=yes] file:/srv/plorvane ./" > "$root/etc/apt/sources.list.d/plorvane.list"
chroot "$root" apt-get update -qq

count() {  # package, apt options...
    local pkg=$1
    shift
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -s "$@" "$pkg" |
        sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\2/p'
}
{
    echo "packages that installing each one pulls into a fresh Debian 12 root (itself included):"
    printf '%-20s %22s %22s\n' package "without recommends" "with recommends"
    for pkg in plorvane plorvane-settings; do
        printf '%-20s %22s %22s\n' "$pkg" "$(count "$pkg" --no-install-recommends)" "$(count "$pkg")"
    done
} | tee "$out/counts.txt"

chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends plorvane plorvane-settings \
    > "$out/apt.log" 2>&1
chroot "$root" sh -c 'PLORVANE_HOME=/tmp/home plorvane --render /tmp/fresh-root.png --size 800x600 --seed 3;
    echo "render exit status $?"; plorvane --version;
    ls -l /usr/libexec/xscreensaver/plorvane /usr/share/xscreensaver/config/plorvane.xml \
        /usr/share/man/man6/plorvane.6.gz /usr/lib/plorvane/qt/plorvane-qt-dialog.so \
        /usr/share/applications/plorvane-settings.desktop /usr/lib/*/qt6/plugins/platforms/libqxcb.so \
        /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so \
        /usr/lib/systemd/user/plorvane-idle.service;
    grep "^ExecStart=" /usr/lib/systemd/user/plorvane-idle.service;
    echo "libraries of the dialog module that are missing:"; ldd /usr/lib/plorvane/qt/plorvane-qt-dialog.so | grep "not found";
    echo "Qt libraries the program links:"; ldd /usr/bin/plorvane | grep -i qt; true' > "$out/render.log" 2>&1
cp "$root/tmp/fresh-root.png" "$out/"
echo "--- in the fresh root:"
cat "$out/render.log"
grep -q "render exit status 0" "$out/render.log"
[ -s "$out/fresh-root.png" ]
! sed -n '/missing:/,$p' "$out/render.log" | grep -q "not found"
! sed -n '/the program links:/,$p' "$out/render.log" | grep -qi "libqt"
echo "OK: both packages install into a fresh Debian 12 root, and $out/fresh-root.png was rendered there"
