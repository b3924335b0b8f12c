#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not
# installed yet, without recommended packages: with apt-get as root, through
# sudo otherwise. Without either it names the packages to install in one
# line and exits 1.
#   bash scripts/install-packages.sh PACKAGE...
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
elif command -v sudo >/dev/null 2>&1; then
  apt=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
else
  echo "Plorvane needs these Debian packages: ${missing[*]}" \
    "(run as root: apt-get update && apt-get install --no-install-recommends ${missing[*]})" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
