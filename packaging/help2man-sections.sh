#!/usr/bin/env bash
# Runs orvel-score (the first argument) with the options help2man asks for, and
# marks the paragraphs of its --help that begin with "Columns:" and "Exit status:"
# as sections of their own, in help2man's "*Section*" form. In the columns, a list
# of names that goes on over the next line is joined into one, so that help2man
# reads the names as one entry. Everything else is passed on as orvel-score wrote
# it, so that the page follows the help text.
set -euo pipefail
program=$1
shift
"$program" "$@" | awk '
  /^Columns:$/ { print "*Columns*"; print ""; columns = 1; next }
  /^Exit status: / { sub(/^Exit status: */, ""); print "*Exit status*"; print ""; print; next }
  /^$/ { columns = 0 }
  columns && held != "" { sub(/^ +/, ""); $0 = held " " $0; held = "" }
  columns && /^  [^ ].*,$/ && !/[^ ]  +[^ ]/ { held = $0; next }
  { print }
  END { if (held != "") print held }
'
