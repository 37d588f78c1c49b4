#!/usr/bin/env bash
# Installs the Debian package PACKAGE.deb with apt-get on this machine, as a clinic's
# IT would, and checks it: a new user's orvel starts (headless) and is still running
# ten seconds later, Qt's xcb plugin loads for it, orvel-score gives the package's
# version and scores SESSION.ORV, and both man pages open with man. Then the package
# is purged with what it brought in, and nothing may be left but what apt and dpkg
# keep (the new user's home included: orvel writes nothing unasked). Meant for a
# fresh root made for it (scripts/fresh-debian.sh --package), as root: it changes
# the machine.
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
# apt-get, its output kept and shown only when it fails.
apt_get() {
  local said
  said=$(apt-get "$@" 2>&1) || { printf '%s\n' "$said" >&2; fail "apt-get $* failed"; }
  printf '%s\n' "$said" >"$apt_log"
}
apt_log=$(mktemp)

# Every path on the root's file system but those that apt, dpkg and man-db keep up
# to date themselves, and the scratch folders.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/tmp -o -path /var/cache -o -path /var/log -o -path /var/lib/apt \
    -o -path /var/lib/dpkg -o -path /src \) -prune -o -print | sort
}

echo "-- reading the package lists; man-db, to read the pages"
apt_get update
apt_get install -y --no-install-recommends man-db
useradd --create-home --shell /bin/bash "$user"
uid=$(id -u "$user")
home=$(getent passwd "$user" | cut -d: -f6)
before=$(mktemp)
snapshot >"$before"

echo "-- apt-get install $(basename "$deb") (without recommended packages)"
apt_get install -y --no-install-recommends "$deb"
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$apt_log"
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

# On a desktop Qt draws with its xcb plugin (in libqt6gui6 on Debian 12), which the
# headless start does not load. Without an X server the plugin must load and then say that
# it finds no display; a missing plugin or library says something else.
said=$(cd "$home" && "${as_user[@]}" QT_QPA_PLATFORM=xcb DISPLAY=:99 /usr/bin/orvel 2>&1 </dev/null) &&
  fail "orvel started without an X server: $said"
grep -q 'qt.qpa.xcb: could not connect to display' <<<"$said" ||
  fail "orvel could not load Qt's xcb plugin: $said"
echo "Qt's xcb plugin loads (and finds no X server, as it should here)"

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
apt_get purge -y --autoremove orvel
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed, [0-9]+ to remove' "$apt_log"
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
