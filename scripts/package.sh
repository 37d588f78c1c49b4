#!/usr/bin/env bash
# Builds the Debian package build/package/orvel_*.deb: the Release programs,
# hardened and stripped, with their man pages, metainfo, copyright and changelog;
# and beside it their debug information, build/package/orvel-dbgsym_*.ddeb.
# Install it with: sudo apt-get install ./build/package/orvel_*.deb
# scripts/check-package.sh then checks it as Debian's own tools do.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
scripts/ensure-packages.sh run package
cmake --preset package >/dev/null
cmake --build --preset package
rm -f build/package/orvel_*.deb build/package/orvel-dbgsym_*.ddeb
(cd build/package && cpack -G DEB >/dev/null)

# CPack's debug symbols package lists its files in md5sums by their paths on this
# machine and has no documentation folder. It is mended here as debhelper makes
# these packages: md5sums with the paths in the package, the debug files not
# executable, and /usr/share/doc/orvel-dbgsym a link to orvel's folder (a debug
# package holds nothing but debug files, and it depends on this very orvel).
ddeb=$(ls build/package/orvel-dbgsym_*.ddeb)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dbgsym=$tree/dbgsym
dpkg-deb --raw-extract "$ddeb" "$dbgsym"
find "$dbgsym/usr" -type f -exec chmod 0644 {} +
install -d -m 0755 "$dbgsym/usr/share/doc"
ln -s orvel "$dbgsym/usr/share/doc/orvel-dbgsym"
(cd "$dbgsym" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
  >"$dbgsym/DEBIAN/md5sums"
dpkg-deb --root-owner-group --build "$dbgsym" "$ddeb" >/dev/null

ls -1 build/package/orvel_*.deb build/package/orvel-dbgsym_*.ddeb
