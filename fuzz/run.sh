#!/usr/bin/env bash
# Builds the session-file fuzzer with clang++ and runs it for about a minute
# (FUZZ_SECONDS to change that), seeded with the session fixtures. Fails on any
# crash, leak, sanitizer report, hang or broken round trip; the input that did it
# is left in build/fuzz/artifacts/.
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

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/fuzz_session_read" "$corpus" \
  -dict="$top/fuzz/session.dict" \
  -max_total_time="$seconds" \
  -max_len=16384 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -artifact_prefix="$artifacts/"
