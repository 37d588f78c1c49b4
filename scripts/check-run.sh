#!/usr/bin/env bash
# Tries the README's run command headless: builds the program first, starts
# `QT_QPA_PLATFORM=offscreen ./run.sh`, waits until that process has become the
# built program, and checks that it is still that program ten seconds later. Then
# ends it by its process id (the program has no command line, so no option to quit).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

scripts/ensure-packages.sh run
cmake --preset release >/dev/null
cmake --build --preset release
program=$(readlink -f "$(<build/release/program-path.txt)")

log=$(mktemp)
pid=
finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap finish EXIT

fail() {
  echo "check-run: $1" >&2
  echo "--- what ./run.sh printed:" >&2
  cat "$log" >&2
  exit 1
}

# The path of the file that a process runs; empty once it has ended (a zombie too).
running() { readlink "/proc/$1/exe" 2>/dev/null || true; }

QT_QPA_PLATFORM=offscreen ./run.sh </dev/null >"$log" 2>&1 &
pid=$!

# run.sh checks the packages and the build again before its exec; a minute is ample.
for ((tenths = 0; tenths < 600; ++tenths)); do
  [ "$(running "$pid")" = "$program" ] && break
  [ -n "$(running "$pid")" ] ||
    fail "the process of ./run.sh ended before it had run $program for ten seconds"
  sleep 0.1
done
[ "$(running "$pid")" = "$program" ] || fail "./run.sh did not start $program within a minute"

sleep 10
[ "$(running "$pid")" = "$program" ] ||
  fail "$program (process $pid) had ended ten seconds after it started"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "check-run: ./run.sh started $program, still running after 10 s; ended it (process id)."
