#!/usr/bin/env bash
# Builds the session-file fuzzer with clang++ and runs it for about a minute
# (FUZZ_SECONDS to change that), seeded with the session fixtures and with files
# of the worst shapes: nesting far too deep and just deep enough, many distinct
# members, many answers, a zero byte. Inputs go up to the size limit of a session
# file and one byte past it. Fails on any crash, leak, sanitizer report, hang or
# broken round trip; the input that did it is left in build/fuzz/artifacts/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build/fuzz"
seconds="${FUZZ_SECONDS:-60}"

cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

corpus="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
cp "$top"/tests/data/sessions/*.ORV "$corpus"/

# The members of a whole session, without its opening brace.
rest=$(tail -c +2 "$top/tests/data/sessions/full_both.ORV")
brackets() { head -c "$2" /dev/zero | tr '\0' "$1"; }
{ printf '{"zzz": '; brackets '[' 50000; brackets ']' 50000; printf ',%s' "$rest"; } \
  >"$corpus/seed_deep_member.ORV"
{ printf '{"z": '; brackets '[' 63; brackets ']' 63; printf ',%s' "$rest"; } \
  >"$corpus/seed_deep_allowed.ORV"
{ printf '{'; seq 0 60000 | sed 's/.*/"k&": 0/' | paste -sd, -; printf ',%s' "$rest"; } \
  >"$corpus/seed_many_keys.ORV"
{ printf '{"patient": {'; seq 0 20000 | sed 's/.*/"k&": [{}]/' | paste -sd, -;
  printf ', "last_name": "Ng"},%s' "$rest"; } >"$corpus/seed_many_keys_in_patient.ORV"
{ printf '{"responses_aided": ['; seq 100000 | sed 's/.*/"A"/' | paste -sd, -;
  printf '],%s' "$rest"; } >"$corpus/seed_many_answers.ORV"
{ cat "$top/tests/data/sessions/full_both.ORV"; printf '\0 not JSON {{{'; } \
  >"$corpus/seed_zero_byte.ORV"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/fuzz_session_read" "$corpus" \
  -dict="$top/fuzz/session.dict" \
  -max_total_time="$seconds" \
  -max_len=1048577 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -artifact_prefix="$artifacts/"
