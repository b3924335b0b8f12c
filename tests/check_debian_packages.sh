#!/bin/sh
# Makes the Debian packages of this build with cpack, as scripts/package.sh
# does, into WORK-DIR, and checks them: cpack gives no warning (a CPACK_
# value that reached cpack other than as written gives one), and the
# packages' Description and Installed-Size are right
# (scripts/check-deb-fields.sh).
#   check_debian_packages.sh CPACK BUILD-DIR WORK-DIR SOURCE-DIR
set -eu
cpack=$1 build=$2 work=$3 source=$4

rm -rf "$work"
mkdir -p "$work"
if ! (cd "$build" && "$cpack" -G DEB -B "$work") > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "cpack failed"
  exit 1
fi
failed=0
if grep -i -B2 -A6 'warning' "$work/cpack.log"; then
  echo "cpack warned ($work/cpack.log)"
  failed=1
fi
bash "$source/scripts/check-deb-fields.sh" "$work" || failed=1
exit "$failed"
