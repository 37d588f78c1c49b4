#!/usr/bin/env bash
# Kills Save, Save as PDF and orvel-score -o with SIGKILL at random moments, round
# after round, and checks what each kill left: the target must hold one whole
# version (the earlier one or the new one, byte for byte), and the next save that
# runs to its end must leave nothing but the target in the folder. Prints the counts
# of each kind and fails when a round went wrong.
#
# Usage: scripts/kill-during-save.sh [ROUNDS]   (300 of each kind by default)
# Needs the test build (./test.sh builds it); not part of CI.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-300}
tool=$top/build/test/tools/orvel_save_rounds
score=$top/build/test/cli/orvel-score
for program in "$tool" "$score"; do
  [ -x "$program" ] || { echo "kill-during-save: $program is missing; run ./test.sh" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
"$tool" texts "$work"

# A random pause of up to $1 milliseconds.
pause() {
  local ms=$((RANDOM % $1))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
}

# Starts "$@" in the background, waits for its "ready", pauses and kills it.
kill_after_ready() {
  local out=$work/out
  : >"$out"
  "$@" >"$out" 2>/dev/null &
  local pid=$!
  until grep -q ready "$out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  pause "$limit"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

leftovers() { find "$1" -mindepth 1 -maxdepth 1 ! -name "$2" | wc -l; }

failed=0
report() {  # kind, whole, cut, rounds with a leftover, left after the next save
  printf '%-14s %4d rounds: %4d whole, %d cut or other, %4d with a leftover after the kill, %d left after the next save\n' \
    "$1" "$rounds" "$2" "$3" "$4" "$5"
  [ "$3" -eq 0 ] && [ "$5" -eq 0 ] || failed=1
}

# Save: the target holds version a or b; a killed save's copy goes with the next.
run_sessions() {
  local kind=$1 folder=$work/$1 whole=0 cut=0 with=0 left=0 name
  mkdir -p "$folder"
  name=Moreau.ORV
  [ "$kind" = pdf ] && name=Moreau_ORVEL.pdf
  "$tool" "$kind" "$folder/$name" once >/dev/null
  for ((i = 0; i < rounds; i++)); do
    kill_after_ready "$tool" "$kind" "$folder/$name"
    if [ "$kind" = session ]; then
      if cmp -s "$folder/$name" "$work/a" || cmp -s "$folder/$name" "$work/b"; then
        whole=$((whole + 1))
      else
        cut=$((cut + 1))
      fi
    elif qpdf --check "$folder/$name" >/dev/null 2>&1; then
      whole=$((whole + 1))
    else
      cut=$((cut + 1))
    fi
    [ "$(leftovers "$folder" "$name")" -eq 0 ] || with=$((with + 1))
    "$tool" "$kind" "$folder/$name" once >/dev/null
    [ "$(leftovers "$folder" "$name")" -eq 0 ] || left=$((left + 1))
  done
  report "$kind" "$whole" "$cut" "$with" "$left"
}

# orvel-score -o over 3000 sessions: the earlier table or the whole new one.
run_score() {
  local in=$work/in out=$work/table whole=0 cut=0 with=0 left=0
  mkdir -p "$in" "$out"
  for ((n = 0; n < 3000; n++)); do cp "$work/a" "$in/s$n.ORV"; done
  local start
  start=$(date +%s%N)
  "$score" -o "$work/reference.csv" "$in"
  # Kills spread over twice the time of a whole run.
  limit=$(( ($(date +%s%N) - start) / 500000 + 2 ))
  for ((i = 0; i < rounds; i++)); do
    printf 'an earlier table\n' >"$out/scores.csv"
    # orvel-score prints nothing before its table: "ready" is its start.
    # shellcheck disable=SC2016 # expanded by the inner shell
    kill_after_ready sh -c 'echo ready; exec "$0" -o "$1" "$2"' "$score" "$out/scores.csv" "$in"
    if [ "$(cat "$out/scores.csv")" = "an earlier table" ] ||
      cmp -s "$out/scores.csv" "$work/reference.csv"; then
      whole=$((whole + 1))
    else
      cut=$((cut + 1))
    fi
    [ "$(leftovers "$out" scores.csv)" -eq 0 ] || with=$((with + 1))
    "$score" -o "$out/scores.csv" "$in"
    [ "$(leftovers "$out" scores.csv)" -eq 0 ] || left=$((left + 1))
  done
  report "orvel-score -o" "$whole" "$cut" "$with" "$left"
}

limit=40; run_sessions session
limit=60; run_sessions pdf
run_score
exit "$failed"
