#!/usr/bin/env bash
# Checks the Debian package from scripts/package.sh in a fresh Debian 12
# root: mmdebstrap makes a bare bookworm system (essential packages and
# apt), apt installs the package there with the dependencies it declares,
# and the installed program renders a picture without a display.
# Needs root, mmdebstrap and network access to a Debian mirror; takes a few
# minutes. Not part of the test suite.
#   bash scripts/check-package.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

deb=${1:-$(ls build-package/plorvane_*.deb 2>/dev/null | head -n 1)}
[ -f "$deb" ] || { echo "no package: run bash scripts/package.sh first" >&2; exit 2; }
command -v mmdebstrap >/dev/null || { echo "mmdebstrap is not installed (apt-get install mmdebstrap)" >&2; exit 2; }
deb=$(realpath "$deb")
name=$(basename "$deb")
out=$(realpath build-package)/fresh-root
rm -rf "$out" && mkdir -p "$out"

# Each hook runs with the new root as $1. The render uses a data folder of
# its own and no settings file: the program's defaults.
mmdebstrap --variant=apt --mode=root \
  --customize-hook="copy-in '$deb' /tmp" \
  --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends '/tmp/$name' > '$out/apt.log' 2>&1" \
  --customize-hook="chroot \"\$1\" dpkg-query -W -f='\${Package} \${Version}\n' > '$out/installed.txt'" \
  --customize-hook="chroot \"\$1\" sh -c 'PLORVANE_HOME=/tmp/home plorvane --render /tmp/fresh-root.png --size 800x600 --seed 3; echo \"render exit status \$?\"; plorvane --version; ls -l /usr/libexec/xscreensaver/plorvane /usr/share/xscreensaver/config/plorvane.xml /usr/share/man/man6/plorvane.6.gz /usr/lib/*/qt6/plugins/platforms/libqxcb.so' > '$out/render.log' 2>&1" \
  --customize-hook="copy-out /tmp/fresh-root.png '$out'" \
  bookworm /dev/null

echo "--- apt pulled in (from $out/apt.log):"
sed -n '/The following NEW packages will be installed:/,/^[0-9]* upgraded/p' "$out/apt.log"
echo "--- in the fresh root:"
cat "$out/render.log"
grep -q "render exit status 0" "$out/render.log"
[ -s "$out/fresh-root.png" ]
echo "OK: $name installs into a fresh Debian 12 root and renders $out/fresh-root.png"
