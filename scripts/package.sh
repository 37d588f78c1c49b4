#!/usr/bin/env bash
# Builds the Release program and the Debian package build/release/orvel_*.deb.
# Install it with: sudo apt-get install ./build/release/orvel_*.deb
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
scripts/ensure-packages.sh run package
cmake --preset release >/dev/null
cmake --build --preset release
(cd build/release && cpack -G DEB)
ls -1 build/release/orvel_*.deb
