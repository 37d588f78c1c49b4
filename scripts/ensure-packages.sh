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
echo "Installing missing packages: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
