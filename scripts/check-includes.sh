#!/usr/bin/env bash
# Checks that every include runs the way the folders say it may:
#   core/       includes nothing of gui/ or cli/ and no Qt header, and links no Qt;
#   core/text/  includes nothing of core's other folders;
#   core/report/ stands above the rest of core: no other folder of core includes it;
#   cli/        includes nothing of gui/ and no Qt header, and links no Qt;
#   gui/app/    includes nothing of gui/pages/ or gui/session/, and each piece of it
#               with a header of its own (a widget such as the tooltip or the wrap
#               label, the dialogs seam, the bound values ...) includes nothing of
#               the application object, gui/app/orvel_app.h.
# Prints each include (or link) that breaks a rule, with its file and line, and
# fails when there is any. Reads the sources under ROOT, the checkout by default.
# Usage: scripts/check-includes.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

broken=0
# The start of an include line, up to the quote or bracket before its path.
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
qt_header='(Qt?[A-Z][A-Za-z0-9]*>|Qt[A-Za-z0-9]*/|q[a-z0-9_]*\.h>)'
qt_link='(Qt[0-9]*::|find_package[ \t]*[(][ \t]*Qt)'

# The C++ sources below the folders named, one a line, sorted.
sources() {
  find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) 2>/dev/null | LC_ALL=C sort
}

# report RULE: each line on standard input ("file:line:text") breaks RULE.
report() {
  local hit
  while IFS= read -r hit; do
    echo "$hit   <- $1"
    broken=1
  done
}

# forbid RULE PATH FILE...: an include in FILE... whose path matches the extended
# regular expression PATH breaks RULE.
forbid() {
  local rule=$1 path=$2
  shift 2
  [ $# -gt 0 ] || return 0
  report "$rule" < <(grep -nHE "${include}${path}" "$@" || true)
}

# forbid_qt_link RULE CMAKEFILE...: a line of CMAKEFILE... that links or finds Qt,
# comments left out, breaks RULE.
forbid_qt_link() {
  local rule=$1
  shift
  [ $# -gt 0 ] || return 0
  report "$rule" < <(awk -v pattern="$qt_link" '
    { line = $0; sub(/#.*/, "", line) }
    line ~ pattern { print FILENAME ":" FNR ":" $0 }' "$@")
}

mapfile -t core < <(sources core)
mapfile -t core_text < <(sources core/text)
mapfile -t cli < <(sources cli)
mapfile -t gui_app < <(sources gui/app)
mapfile -t core_cmake < <(find core -name CMakeLists.txt 2>/dev/null | LC_ALL=C sort)
mapfile -t cli_cmake < <(find cli -name CMakeLists.txt 2>/dev/null | LC_ALL=C sort)

forbid "core/ includes nothing of gui/ or cli/" '(\.\./)*(gui|cli)/' "${core[@]}"
forbid "core/ includes no Qt header" "$qt_header" "${core[@]}"
forbid_qt_link "core/ links no Qt" "${core_cmake[@]}"

others=()
for folder in core/*/; do
  name=$(basename "$folder")
  [ "$name" = text ] || others+=("$name")
done
if [ ${#others[@]} -gt 0 ]; then
  other_folders=$(IFS='|' && echo "${others[*]}")
  forbid "core/text/ includes nothing of core's other folders" \
    "((\.\./)*core/|\.\./)($other_folders)/" "${core_text[@]}"
fi

mapfile -t core_below_report < <(sources core | grep -v '^core/report/' || true)
forbid "no folder of core but core/report/ includes core/report/" \
  '((\.\./)*core/|\.\./)report/' "${core_below_report[@]}"

forbid "cli/ includes nothing of gui/" '(\.\./)*gui/' "${cli[@]}"
forbid "cli/ includes no Qt header" "$qt_header" "${cli[@]}"
forbid_qt_link "cli/ links no Qt" "${cli_cmake[@]}"

forbid "gui/app/ includes nothing of gui/pages/ or gui/session/" \
  '((\.\./)*gui/|\.\./)(pages|session)/' "${gui_app[@]}"
pieces=()
for header in gui/app/*.h; do
  [ -e "$header" ] || continue
  [ "$header" = gui/app/orvel_app.h ] && continue
  pieces+=("$header")
  [ -e "${header%.h}.cpp" ] && pieces+=("${header%.h}.cpp")
done
forbid "a piece of gui/app/ with a header of its own includes nothing of the application object" \
  '([^<>"]*/)?orvel_app\.h[">]' "${pieces[@]}"

if [ "$broken" -ne 0 ]; then
  echo "check-includes: the includes above run against the folders' directions" >&2
  exit 1
fi
