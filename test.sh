#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs the whole
# suite headless. Ends with CTest's summary.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$top"
scripts/ensure-packages.sh test
cmake --preset test >/dev/null
cmake --build --preset test
export QT_QPA_PLATFORM=offscreen
ctest --preset test -j "$(nproc)"
