#!/usr/bin/env bash
# scripts/check-includes.sh against copies of the source tree: the tree as it is
# passes, and each include or link that runs against a direction is caught, with
# its file and line, while the includes that the directions allow still pass.
# Usage: tests/scripts/test_check_includes.sh CHECKER ROOT
set -euo pipefail
checker=$(readlink -f "$1")
root=$(readlink -f "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pristine"
for folder in core gui cli; do cp -a "$root/$folder" "$work/pristine/"; done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A fresh copy of the tree with LINE added at the end of FILE.
tree_with() {
  local file=$1 line=$2
  rm -rf "$work/tree"
  cp -a "$work/pristine" "$work/tree"
  [ -e "$work/tree/$file" ] || {
    echo "no file $file in the copied tree" >&2
    exit 2
  }
  printf '%s\n' "$line" >>"$work/tree/$file"
}

# caught FILE LINE RULE: the check fails on LINE in FILE and names the file, the
# line number and a rule containing RULE.
caught() {
  local file=$1 line=$2 rule=$3 output status=0
  tree_with "$file" "$line"
  local number
  number=$(wc -l <"$work/tree/$file")
  output=$("$checker" "$work/tree" 2>&1) || status=$?
  if [ "$status" -ne 1 ]; then
    fail "$file + '$line': exit status $status, not 1"
  elif ! grep -qF -- "$file:$number:" <<<"$output"; then
    fail "$file + '$line': not named as $file:$number in: $output"
  elif ! grep -F -- "$file:$number:" <<<"$output" | grep -qF -- "$rule"; then
    fail "$file + '$line': not told as '$rule' in: $output"
  fi
}

# allowed FILE LINE: the check passes with LINE in FILE.
allowed() {
  local file=$1 line=$2 output status=0
  tree_with "$file" "$line"
  output=$("$checker" "$work/tree" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "$file + '$line': refused: $output"
}

status=0
output=$("$checker" "$work/pristine" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the tree as it is: exit status $status: $output"

caught core/questionnaire/scoring.cpp '#include "gui/app/orvel_app.h"' "core/ includes nothing of gui/ or cli/"
caught core/session/session_file.h '#include "cli/row.h"' "core/ includes nothing of gui/ or cli/"
caught core/results/results_text.cpp '#include "../../gui/app/bound.h"' "core/ includes nothing of gui/ or cli/"
caught core/patient/today.cpp '  #  include <gui/app/qt_text.h>' "core/ includes nothing of gui/ or cli/"
caught core/results/results_text.cpp '#include <QString>' "core/ includes no Qt header"
caught core/chart/norms_chart.h '#include <QtCore/qglobal.h>' "core/ includes no Qt header"
caught core/files/file_io.cpp '#include <qglobal.h>' "core/ includes no Qt header"
caught core/CMakeLists.txt 'target_link_libraries(orvel_core PUBLIC Qt6::Core)' "core/ links no Qt"
caught core/CMakeLists.txt 'find_package(Qt6 6.4 REQUIRED COMPONENTS Core)' "core/ links no Qt"
caught cli/CMakeLists.txt 'find_package (Qt6 6.4 REQUIRED COMPONENTS Core)' "cli/ links no Qt"
caught core/text/utf8.h '#include "core/questionnaire/constants.h"' "core/text/ includes nothing of core's other folders"
caught core/text/helvetica_metrics.cpp '#include "../session/session_record.h"' "core/text/ includes nothing of core's other folders"
caught core/chart/norms_chart.cpp '#include "core/report/report.h"' "no folder of core but core/report/ includes core/report/"
caught core/session/session_reader.cpp '#include "../report/pdf_writer.h"' "no folder of core but core/report/ includes core/report/"
caught cli/row.cpp '#include "gui/app/bound.h"' "cli/ includes nothing of gui/"
caught cli/main.cpp '#include <QCoreApplication>' "cli/ includes no Qt header"
caught cli/CMakeLists.txt 'target_link_libraries(orvel-score PRIVATE Qt6::Core)' "cli/ links no Qt"
caught gui/app/tooltip.cpp '#include "gui/app/orvel_app.h"' "includes nothing of the application object"
caught gui/app/wrap_label.h '#include "orvel_app.h"' "includes nothing of the application object"
caught gui/app/event_hook.h '#include "gui/app/orvel_app.h"' "includes nothing of the application object"
caught gui/app/page_card.cpp '#include "gui/pages/norms_chart_view.h"' "gui/app/ includes nothing of gui/pages/ or gui/session/"
caught gui/app/orvel_app.cpp '#include "../session/file_output.h"' "gui/app/ includes nothing of gui/pages/ or gui/session/"

allowed core/questionnaire/scoring.cpp '// #include "gui/app/orvel_app.h" would tie the scores to the window'
allowed core/CMakeLists.txt '# orvel_core links no Qt6::Core'
allowed core/text/helvetica_metrics.cpp '#include "core/text/utf8.h"'
allowed core/report/report.cpp '#include "core/report/report_fonts.h"'
allowed gui/app/font_scaling.cpp '#include "gui/app/orvel_app.h"'
allowed gui/app/tab_tooltip.cpp '#include "gui/app/tooltip.h"'
allowed gui/app/dialogs.cpp '#include "core/session/session_record.h"'
allowed gui/pages/results_page.cpp '#include "gui/app/orvel_app.h"'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case passed"
