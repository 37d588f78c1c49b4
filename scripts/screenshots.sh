#!/usr/bin/env bash
# Takes the README's screenshots of each tab under a virtual X display, with the
# real program's widgets and fonts, and the report's pages. Writes docs/screenshots/*.png.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
scripts/ensure-packages.sh test shots
cmake --preset test >/dev/null
cmake --build --preset test --target orvel_screenshots
out="$top/docs/screenshots"
mkdir -p "$out"
# The working directory decides whether a logo shows; take the pictures as a clinic
# first sees the program, without one.
cd "$(mktemp -d)"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$top/build/test/tools/orvel_screenshots" "$out"
# The report's two pages as pictures.
if [ -f "$out/report.pdf" ]; then
  pdftoppm -png -r 60 "$out/report.pdf" "$out/report"
  rm "$out/report.pdf"
fi
ls "$out"
