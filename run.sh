#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$top/scripts/ensure-packages.sh" run
cmake -S "$top" --preset release >/dev/null
cmake --build "$top/build/release"
exec "$(<"$top/build/release/program-path.txt")"
