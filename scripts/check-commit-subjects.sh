#!/usr/bin/env bash
# Checks that the subject of every commit made after the recorded base commit, up
# to HEAD and merges included, is at most 72 characters long, counted in
# characters, not bytes. The base is the first line of BASE-FILE that is neither
# blank nor a comment (.ci/commit-subjects-base by default). Prints each subject
# that is too long with its commit, and fails when there is any.
# Usage: scripts/check-commit-subjects.sh [REPOSITORY [BASE-FILE]]
set -euo pipefail
export LC_ALL=C.UTF-8  # ${#subject} counts characters
repo=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
base_file=${2:-$repo/.ci/commit-subjects-base}
limit=72

base=$(grep -v -E '^[[:space:]]*(#|$)' "$base_file" | head -n 1 | tr -d '[:space:]' || true)
if [ -z "$base" ]; then
  echo "check-commit-subjects: no base commit in $base_file" >&2
  exit 2
fi
if ! git -C "$repo" cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "check-commit-subjects: the base commit $base is not in the history here" \
    "(a shallow clone needs the commits back to it)" >&2
  exit 2
fi

long=0
checked=0
# One commit a line: its short hash, a tab and its subject (%s: the first
# paragraph of the message on one line, as git shows it). Read whole first, so
# that a failure of git fails the check.
log=$(git -C "$repo" log --format='%h%x09%s' "$base..HEAD")
while IFS=$'\t' read -r commit subject; do
  [ -n "$commit" ] || continue
  checked=$((checked + 1))
  if [ "${#subject}" -gt "$limit" ]; then
    echo "$commit (${#subject} characters): $subject"
    long=$((long + 1))
  fi
done <<<"$log"

if [ "$long" -ne 0 ]; then
  echo "check-commit-subjects: $long of $checked commit subjects since $base are over" \
    "$limit characters; reword them before they reach main" >&2
  exit 1
fi
echo "check-commit-subjects: $checked commit subjects since ${base:0:12}, none over $limit characters"
