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
# A full-HD screen, for the picture of the Results tab at 1920 x 1080.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$top/build/test/tools/orvel_screenshots" "$out"
# A desktop in GNOME's dark scheme: a black root window, and Qt's GTK platform
# theme with GTK's dark Adwaita, which hands the program a dark palette.
QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark \
  xvfb-run -a -s "-screen 0 1030x730x24 -br" \
  "$top/build/test/tools/orvel_screenshots" "$out" --dark-desktop
# The report's pages as pictures: the two item pages small, the Results page with
# its chart large enough to read.
if [ -f "$out/report.pdf" ]; then
  pdftoppm -png -r 60 -l 2 "$out/report.pdf" "$out/report"
  pdftoppm -png -r 90 -f 3 -l 3 "$out/report.pdf" "$out/report"
  rm "$out/report.pdf"
fi
ls "$out"
