#!/usr/bin/env bash
# Measures one of the README's commands on a fresh Debian 12 machine: makes a
# new root with mmdebstrap (from the Debian archive this machine's apt sources
# name), copies the committed files of COMMIT into it, runs the command there
# as root without a display, and prints its wall time and the number of
# packages it installed (its whole output goes to build/fresh-run.log or
# build/fresh-test.log). Needs root and mmdebstrap; the root is removed
# afterwards unless KEEP_ROOT=1.
#
#   bash bench/fresh_machine.sh [run|test] [COMMIT]     # run and HEAD by default
#
# For "run" it first shows what a user without root and without sudo gets.
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-run}
commit=${2:-HEAD}
case "$what" in
  run | test) ;;
  *) echo "usage: $0 [run|test] [COMMIT]" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (mmdebstrap, chroot)" >&2; exit 2; }

sources=""
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
  if [ -f "$f" ] && grep -q 'debian\.org/debian' "$f"; then sources=$f; break; fi
done
[ -n "$sources" ] || { echo "$0: no Debian archive in the apt sources" >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/tmp}/plorvane-fresh.XXXXXX")
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  if [ "${KEEP_ROOT:-0}" = 1 ]; then echo "kept $root"; else rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

echo "== making a fresh bookworm root in $root from $sources"
mmdebstrap --quiet --variant=apt bookworm "$root" "$sources"
mkdir -p "$root/root/plorvane"
git archive "$commit" | tar -x -C "$root/root/plorvane"
# The end-to-end tests start Xvfb and read /proc; nothing else of the host
# is visible inside.
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done

in_root() { chroot "$root" env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# shellcheck disable=SC2016
installed() { in_root dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii'; }

if [ "$what" = run ]; then
  # First, a user without root and without sudo: one line naming the packages.
  in_root useradd -m plain
  cp -R "$root/root/plorvane" "$root/home/plain/plorvane"
  in_root chown -R plain: /home/plain/plorvane
  status=0
  message=$(in_root su plain -s /bin/bash -c 'cd ~/plorvane && bash scripts/run.sh' 2>&1) || status=$?
  echo "== as a user without root or sudo: exit $status"
  echo "$message"
fi

before=$(installed)
echo "== bash scripts/$what.sh ($(git rev-parse --short "$commit"), $before packages before)"
start=$(date +%s%N)
status=0
# The last line of the log holds the processor time (user and system) the
# command and its children took: on a busy machine the wall time grows,
# this hardly does.
in_root bash -c "cd /root/plorvane && bash scripts/$what.sh; s=\$?; times; exit \$s" \
  >"$root/log" 2>&1 || status=$?
end=$(date +%s%N)
after=$(installed)
cpu=$(tail -n 1 "$root/log")
mkdir -p build
cp "$root/log" "build/fresh-$what.log"
tail -n 15 "$root/log"
seconds=$(((end - start + 500000000) / 1000000000))
printf '== scripts/%s.sh exited %d after %d s (%d min %d s; processor time user and system %s); %d packages installed (%d -> %d)\n' \
  "$what" "$status" "$seconds" "$((seconds / 60))" "$((seconds % 60))" "$cpu" \
  "$((after - before))" "$before" "$after"
echo "== load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
