#!/bin/sh
# Installs the program's part of the build under a prefix of its own and has
# systemd-analyze read the user unit found there as the user's manager
# would: the program it starts must be there, the manual page it names must
# be found, and every line must be understood (systemd-analyze succeeds on
# a line it ignores, so any message fails the check).
#   check_idle_unit.sh SYSTEMD-ANALYZE CMAKE BUILD-DIR WORK-DIR
set -eu
analyze=$1 cmake=$2 build=$3 work=$4

rm -rf "$work"
mkdir -p "$work/runtime"
# The manager wants a runtime folder of its own, which root has none of
# outside a login session.
chmod 700 "$work/runtime"
"$cmake" --install "$build" --component program --prefix "$work/usr" > "$work/install.log"
unit=$work/usr/lib/systemd/user/plorvane-idle.service
[ -f "$unit" ] || { echo "no $unit after the installation"; exit 1; }
grep '^ExecStart=' "$unit"

status=0
messages=$(cd "$work" && MANPATH="$work/usr/share/man" XDG_RUNTIME_DIR="$work/runtime" \
  "$analyze" --user verify "$unit" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
  echo "systemd-analyze --user verify $unit (status $status):"
  echo "$messages"
  exit 1
fi
echo "systemd-analyze --user verify: no message"
