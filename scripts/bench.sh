#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them on an X display with the xcb
# platform, so that every GUI figure paints for real: without a display it starts an
# Xvfb of its own (3840 x 1600, room for the windows of a row side by side). Each row
# alternates its figure with its references run by run, the plain benchmarks run
# five times each, and the run ends with the summary: every figure beside its
# references, their ratio and the budget. Then orvel-score scores 100,000 generated
# session files beside a plain Python script and the floor of only reading them
# (bench/score_bench.py), with a summary of its own. The rows over their budget (or
# that failed) come once more at the very end, and then the exit status is 1.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
scripts/ensure-packages.sh bench
# Qt asks for a runtime folder; the programs that the start-up row starts share one.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 3840x1600x24 -nolisten tcp" "$top/scripts/bench.sh" "$@"
fi
cmake --preset bench >/dev/null
cmake --build --preset bench
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
QT_QPA_PLATFORM=xcb build/bench/bench/orvel_bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@" | tee "$log" || status=1
python3 bench/score_bench.py --program build/bench/cli/orvel-score \
  --floor build/bench/bench/orvel_read_floor | tee -a "$log" || status=1
# Each summary ends with its rows over budget, after a line "... OVER their budget":
# all of them, together, last.
over=$(awk '/OVER their budget/ { keep = 1; next }
            keep && /^\|/ && !/^\| figure |^\|---/ { print }
            keep && NF > 0 && !/^\|/ { keep = 0 }' "$log")
if [ -n "$over" ]; then
  printf '\nOVER their budget (or FAILED):\n| figure | value | reference | value | ratio | budget |\n|---|---|---|---|---|---|\n%s\n' "$over"
  status=1
fi
exit "$status"
