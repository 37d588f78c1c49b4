#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them headless, five times each; the run
# ends with every figure beside its reference, their ratio and the budget. Then
# orvel-score scores 100,000 generated session files beside its Python reference
# (bench/score_bench.py), with a summary of its own.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
scripts/ensure-packages.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/orvel_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
python3 bench/score_bench.py --program build/bench/cli/orvel-score
