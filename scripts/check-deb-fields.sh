#!/usr/bin/env bash
# Checks two fields of the Debian packages in DIR against what they come
# from:
#   - Description: the text of dist/debian/PACKAGE.description, as a
#     control file holds it (every line after the first one begins with a
#     space), character for character;
#   - Installed-Size: the files the package lists, as dpkg-gencontrol counts
#     them: each regular file's size in KiB rounded up, 1 KiB for each
#     directory and each link.
# Says what each package holds and exits 1 when a field differs.
#   bash scripts/check-deb-fields.sh [DIR]    (DIR: where the .deb files are; build-package)
set -euo pipefail
dir=$(realpath "${1:-build-package}")
cd "$(dirname "$0")/.."

failed=0
found=0
for deb in "$dir"/plorvane_*.deb "$dir"/plorvane-settings_*.deb; do
  [ -f "$deb" ] || continue
  found=$((found + 1))
  package=$(dpkg-deb --field "$deb" Package)
  written=dist/debian/$package.description

  if [ ! -f "$written" ]; then
    echo "$package: no $written to compare its Description with"
    failed=1
  elif ! diff -u --label "$written (as a control file holds it)" --label "Description of $(basename "$deb")" \
      <(sed '2,$s/^/ /' "$written") <(dpkg-deb --field "$deb" Description); then
    failed=1
  else
    echo "$package: Description as in $written"
  fi

  size=$(dpkg-deb --field "$deb" Installed-Size)
  counted=$(dpkg-deb --contents "$deb" | awk '
    /^-/ { kib += int(($3 + 1023) / 1024); next }
    { kib += 1 }
    END { print kib }')
  if [ "$size" != "$counted" ]; then
    echo "$package: Installed-Size is $size KiB, but its files come to $counted KiB"
    failed=1
  else
    echo "$package: Installed-Size $size KiB, what its files come to"
  fi
done
[ "$found" -gt 0 ] || { echo "no packages in $dir" >&2; exit 2; }
exit "$failed"
