#!/usr/bin/env bash
# scripts/check-commit-subjects.sh against a repository made for the test: subjects
# of 72 characters pass, also where they hold more bytes than characters; a longer
# one after the base is named with its commit, a merge's too, while one at or
# before the base is not; a base that is missing or not a commit is an error.
# Exits 77 (skipped) where git is not installed.
# Usage: tests/scripts/test_check_commit_subjects.sh CHECKER
set -euo pipefail
export LC_ALL=C.UTF-8
checker=$(readlink -f "$1")
command -v git >/dev/null || {
  echo "git is not installed"
  exit 77
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No configuration of the machine's or the user's (signing, hooks) takes part.
export HOME="$work" GIT_CONFIG_NOSYSTEM=1
repo="$work/repo"
git init -q -b main "$repo"
commit() { git -C "$repo" -c user.name=Test -c user.email=test@example.invalid \
  commit -q --allow-empty -m "$1"; }
repeat() { printf "%${2}s" '' | tr ' ' "$1"; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check BASE: runs the checker with BASE recorded; sets output and status.
check() {
  printf '# the base\n\n%s\n' "$1" >"$work/base"
  status=0
  output=$("$checker" "$repo" "$work/base" 2>&1) || status=$?
}

commit "Before the base: $(repeat x 80)"
base=$(git -C "$repo" rev-parse HEAD)
commit "$(repeat a 72)"
commit "En dash – $(repeat b 62)"  # 72 characters, 74 bytes
check "$base"
[ "$status" -eq 0 ] || fail "subjects of 72 characters refused: $output"

commit "$(repeat c 73)"
long=$(git -C "$repo" rev-parse --short HEAD)
check "$base"
[ "$status" -eq 1 ] || fail "a subject of 73 characters passed (status $status)"
[[ "$output" == *"$long (73 characters)"* ]] || fail "the long subject is not named: $output"
[[ "$output" != *"Before the base"* ]] || fail "a subject before the base was checked: $output"
check "$(git -C "$repo" rev-parse HEAD)"
[ "$status" -eq 0 ] || fail "the base commit itself was checked: $output"

# A merge's subject counts as any other.
here=$(git -C "$repo" rev-parse HEAD)
git -C "$repo" checkout -q -b side
commit "On the side"
git -C "$repo" checkout -q main
git -C "$repo" -c user.name=Test -c user.email=test@example.invalid \
  merge -q --no-ff -m "Merge $(repeat m 70)" side
check "$here"
[ "$status" -eq 1 ] || fail "a long merge subject passed (status $status)"
[[ "$output" == *"(76 characters): Merge"* ]] || fail "the merge is not named: $output"

check "0123456789abcdef0123456789abcdef01234567"
[ "$status" -eq 2 ] || fail "a base missing from the history gave status $status"
check ""
[ "$status" -eq 2 ] || fail "no base at all gave status $status"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of check-commit-subjects.sh failed"
  exit 1
fi
echo "check-commit-subjects.sh catches every subject over 72 characters after its base"
