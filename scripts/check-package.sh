#!/usr/bin/env bash
# Checks the Debian package as Debian's own tools do, and fails on anything they
# report: lintian at every level (pedantic and information tags included), the
# hardening of the installed programs (hardening-check; its control-flow check is
# left out, as on Debian 12 it fails for dpkg and ls too), the AppStream metainfo
# (appstreamcli, pedantic), the desktop entry (desktop-file-validate), the
# machine-readable copyright file (python3-debian, strict), and orvel-score's man
# page against the options of its --help; and the debug symbols package beside
# it, with lintian and for the build id of each program.
# Usage: scripts/check-package.sh [FILE.deb]   (default: build/package/orvel_*.deb)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/ensure-packages.sh" package

if [ "$#" -gt 1 ]; then
  echo "usage: $0 [FILE.deb]" >&2
  exit 2
fi
if [ "$#" -eq 1 ]; then
  deb=$1
else
  debs=("$top"/build/package/orvel_*.deb)
  [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] ||
    { echo "check-package: no single build/package/orvel_*.deb; run scripts/package.sh" >&2; exit 2; }
  deb=${debs[0]}
fi
[ -f "$deb" ] || { echo "check-package: $deb is not a file" >&2; exit 2; }

failed=0
fail() {
  echo "check-package: $1" >&2
  failed=1
}
# Runs a checker; anything it prints, or a failure, is a finding.
quiet() {
  local what=$1 said
  shift
  if ! said=$("$@" 2>&1) || [ -n "$said" ]; then
    fail "$what:"
    printf '%s\n' "$said" >&2
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
root=$work/root

echo "== lintian --pedantic -I $(basename "$deb")"
# lintian warns on stderr that it runs as root; only the tags on stdout count.
tags=$(lintian --pedantic -I --fail-on none --tag-display-limit 0 "$deb" 2>"$work/lintian.err") ||
  { cat "$work/lintian.err" >&2; fail "lintian did not run"; }
[ -z "$tags" ] || { fail "lintian reports:"; printf '%s\n' "$tags" >&2; }

# The debug symbols package beside it.
ddeb=$(dirname "$deb")/$(dpkg-deb -f "$deb" Package)-dbgsym_$(dpkg-deb -f "$deb" Version)_$(
  dpkg-deb -f "$deb" Architecture).ddeb
echo "== lintian --pedantic -I $(basename "$ddeb")"
# Its /usr/share/doc/orvel-dbgsym links to orvel's, as in Debian's own debug
# packages; without a source package lintian cannot tell that orvel is of the
# same source, and says so at the information level.
if [ -f "$ddeb" ]; then
  tags=$(lintian --pedantic -I --fail-on none --tag-display-limit 0 \
    --suppress-tags cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package \
    "$ddeb" 2>"$work/lintian.err") || { cat "$work/lintian.err" >&2; fail "lintian did not run"; }
  [ -z "$tags" ] || { fail "lintian reports:"; printf '%s\n' "$tags" >&2; }
  dpkg-deb -x "$ddeb" "$work/dbgsym"
  for program in "$root"/usr/bin/*; do
    id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
    debug=$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    [ -f "$debug" ] && readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' ||
      fail "$(basename "$ddeb") has no debug information for $(basename "$program") (build id $id)"
  done
else
  fail "there is no $(basename "$ddeb") beside $(basename "$deb")"
fi

echo "== hardening-check --nocfprotection usr/bin/*"
if ! hardening-check --quiet --nocfprotection "$root"/usr/bin/* >"$work/hardening" 2>&1; then
  fail "hardening-check reports:"
  cat "$work/hardening" >&2
fi

echo "== appstreamcli validate --no-net --pedantic, desktop-file-validate"
for metainfo in "$root"/usr/share/metainfo/*.xml; do
  said=$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1) ||
    { fail "appstreamcli:"; printf '%s\n' "$said" >&2; }
  ! grep -q '^[EWIP]:' <<<"$said" || { fail "appstreamcli reports:"; printf '%s\n' "$said" >&2; }
done
[ -n "$(ls "$root"/usr/share/metainfo/*.xml 2>/dev/null)" ] || fail "the package has no metainfo"
for entry in "$root"/usr/share/applications/*.desktop; do
  quiet "desktop-file-validate $(basename "$entry")" desktop-file-validate "$entry"
  # orvel opens no file named on its command line, so its entry offers none.
  ! grep -q '^MimeType=' "$entry" || fail "$(basename "$entry") declares a MIME type"
done

echo "== the copyright file (machine-readable, strict), for every file of the package"
quiet "usr/share/doc/orvel/copyright" /usr/bin/python3 - "$root" <<'EOF'
import pathlib, sys
from debian.copyright import Copyright

root = pathlib.Path(sys.argv[1])
with open(root / "usr/share/doc/orvel/copyright", encoding="utf-8") as text:
    copyright = Copyright(text, strict=True)
named = {paragraph.license.synopsis for paragraph in copyright.all_license_paragraphs()}
for path in sorted(p for p in root.rglob("*") if not p.is_dir()):
    relative = str(path.relative_to(root))
    paragraph = copyright.find_files_paragraph(relative)
    if paragraph is None:
        print(f"{relative}: no Files paragraph")
        continue
    for licence in paragraph.license.synopsis.split(" and "):
        if licence not in named and not paragraph.license.text:
            print(f"{relative}: licence {licence} has no text")
EOF

echo "== orvel-score's man page holds every option of its --help"
# The packaged program, run here: it needs only the C and C++ libraries.
help=$("$root/usr/bin/orvel-score" --help)
page=$(MANWIDTH=200 man -P cat -l "$root/usr/share/man/man1/orvel-score.1.gz" 2>&1)
options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$page")
for option in $(grep -oE '^ +(-[a-zA-Z], )?--[a-z][a-z-]*' <<<"$help" | grep -oE -- '--[a-z-]+'); do
  grep -qe "$option" <<<"$options" || fail "the man page's OPTIONS lack $option"
done
for section in SYNOPSIS DESCRIPTION OPTIONS COLUMNS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -qx "$section" <<<"$page" || fail "the man page has no section $section"
done

if [ "$failed" -ne 0 ]; then
  echo "check-package: $(basename "$deb") has the findings above" >&2
  exit 1
fi
echo "check-package: lintian, hardening-check, appstreamcli, desktop-file-validate and" \
  "the copyright and man page checks report nothing for $(basename "$deb")"
