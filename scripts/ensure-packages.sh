#!/usr/bin/env bash
# Installs the Debian packages that the given uses need and that are missing.
# Usage: scripts/ensure-packages.sh USE [USE ...]   (uses: see scripts/packages.txt)
# As root it runs apt-get itself, as a user it uses sudo; with neither it stops
# and prints the apt-get line to run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
list="$here/packages.txt"
[ "$#" -gt 0 ] || { echo "usage: $0 USE [USE ...]" >&2; exit 2; }

wanted=()
while read -r pkg uses; do
  case "$pkg" in ''|'#'*) continue ;; esac
  # "unless=CMD": the command is there already, from this package or another.
  if [[ " $uses " =~ \ unless=([^ ]+) ]] && command -v "${BASH_REMATCH[1]}" >/dev/null 2>&1; then
    continue
  fi
  for use in "$@"; do
    if [[ " $uses " == *" $use "* ]]; then wanted+=("$pkg"); break; fi
  done
done < "$list"

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1 && sudo -v; then
  sudo_cmd=(sudo)
else
  echo "These Debian packages are missing and this account cannot install them." >&2
  echo "Ask an administrator to run:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
# A desktop's automatic updates hold apt's locks for a while after its first boot,
# so each apt-get waits up to five minutes for them. DPkg::Lock::Timeout makes the
# install wait for dpkg's locks by itself (it says so every second); the update
# and the download cache's lock fail at once, so apt-get is tried again while a
# lock is what stopped it.
LOCK_WAIT=300
LOCKED='^E: (Could not get lock|Unable to lock)'

apt_get() {
  local log status deadline=$((SECONDS + LOCK_WAIT)) said=
  log=$(mktemp)
  while :; do
    set +e
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" "$@" 2>&1 |
      tee "$log" | grep --line-buffered -v -E "$LOCKED"
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -eq 0 ] || ! grep -q -E "$LOCKED" "$log" || [ "$SECONDS" -ge "$deadline" ]; then
      grep -E "$LOCKED" "$log" >&2 || true
      rm -f "$log"
      return "$status"
    fi
    if [ -z "$said" ]; then
      echo "Another program is using apt; waiting for it to finish, for up to five minutes:"
      grep -E "$LOCKED" "$log" | sed 's/^E: /  /'
      said=1
    fi
    sleep 5
  done
}

echo "Installing missing packages: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
