#!/usr/bin/env bash
# Installs the Debian package PACKAGE.deb with apt-get on this machine, as a clinic's
# IT would, and checks it: a new user's orvel starts (headless) and is still running
# ten seconds later, orvel-score gives the package's version and scores SESSION.ORV,
# both man pages open with man; then the package is purged with what it brought in,
# and nothing may be left but what apt and dpkg keep. Meant for a fresh root made
# for it (scripts/fresh-debian.sh --package), as root: it changes the machine.
# Usage: scripts/check-installed-package.sh PACKAGE.deb SESSION.ORV
set -euo pipefail
[ "$#" -eq 2 ] || { echo "usage: $0 PACKAGE.deb SESSION.ORV" >&2; exit 2; }
deb=$(readlink -f "$1")
session=$(readlink -f "$2")
export DEBIAN_FRONTEND=noninteractive
user=clinician

fail() {
  echo "check-installed-package: $1" >&2
  exit 1
}

# Every path on the root's file system but those that apt, dpkg and man-db keep up
# to date themselves, and the scratch folders.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/tmp -o -path /var/cache -o -path /var/log -o -path /var/lib/apt \
    -o -path /var/lib/dpkg -o -path /src \) -prune -o -print | sort
}

echo "-- reading the package lists; man-db, to read the pages"
apt-get update -qq
apt-get install -y -qq --no-install-recommends man-db >/dev/null
useradd --create-home --shell /bin/bash "$user"
uid=$(id -u "$user")
home=$(getent passwd "$user" | cut -d: -f6)
before=$(mktemp)
snapshot >"$before"

echo "-- apt-get install $(basename "$deb") (without recommended packages)"
apt-get install -y -q --no-install-recommends "$deb"
version=$(dpkg-query -W -f='${Version}' orvel)

# As the new user, in a plain environment, as a desktop session would start it.
runtime=$(mktemp -d)
chown "$user:" "$runtime"
chmod 700 "$runtime"
as_user=(setpriv --reuid="$uid" --regid="$uid" --init-groups
  env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8
  XDG_RUNTIME_DIR="$runtime")
as_user() { "${as_user[@]}" "$@"; }

echo "-- orvel, started headless by $user"
log=$(mktemp)
(cd "$home" && exec "${as_user[@]}" QT_QPA_PLATFORM=offscreen /usr/bin/orvel) \
  </dev/null >"$log" 2>&1 &
pid=$!
sleep 10
if [ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" != /usr/bin/orvel ]; then
  cat "$log" >&2
  fail "orvel (process $pid) had ended ten seconds after it started"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "orvel was still running after 10 s; ended it (process id)"
if [ -s "$log" ]; then
  echo "-- what orvel printed:"
  cat "$log"
fi

echo "-- orvel-score"
said=$(as_user orvel-score --version)
[ "$said" = "orvel-score $version" ] || fail "orvel-score --version said \"$said\", not \"orvel-score $version\""
echo "$said"
cp "$session" "$runtime/session.ORV"
chown "$user:" "$runtime/session.ORV"
table=$(as_user orvel-score "$runtime/session.ORV") || fail "orvel-score did not score $(basename "$session")"
[ "$(printf '%s\n' "$table" | wc -l)" -eq 2 ] || fail "orvel-score wrote no single row: $table"
echo "scored $(basename "$session") into a header and one row"

echo "-- man orvel, man orvel-score"
for page in orvel orvel-score; do
  text=$(as_user env MANPAGER=cat MANWIDTH=80 man "$page" 2>&1) || fail "man $page: $text"
  printf '%s\n' "$text" | grep -q '^NAME' || fail "man $page shows no page: $text"
done
as_user env MANPAGER=cat MANWIDTH=80 man orvel-score | grep -q '^EXIT STATUS' ||
  fail "man orvel-score has no EXIT STATUS"
echo "both pages open"

echo "-- apt-get purge --autoremove orvel"
apt-get purge -y -q --autoremove orvel
! dpkg-query -W orvel >/dev/null 2>&1 || fail "orvel is still known to dpkg after the purge"
after=$(mktemp)
snapshot >"$after"
if ! diff "$before" "$after" >"$log"; then
  echo "check-installed-package: the purge left the machine other than it was before" \
    "the install (> added, < gone):" >&2
  grep '^[<>]' "$log" >&2
  exit 1
fi
echo "check-installed-package: $(basename "$deb") installs, starts, scores, shows its" \
  "man pages and goes without leftovers."
