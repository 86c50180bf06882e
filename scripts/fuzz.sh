#!/usr/bin/env bash
# Builds the libFuzzer target for the text rule and Rnd with clang, ASan and
# UBSan, and fuzzes it for a bounded time (default 20 s; FUZZ_SECONDS=...).
# New inputs go to build/fuzz/corpus; the committed seeds are only read.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh core fuzz
cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build/fuzz

mkdir -p build/fuzz/corpus
log=build/fuzz/fuzz.log
if ! build/fuzz/text_rule_fuzz -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 -max_len=40 \
        -artifact_prefix=build/fuzz/ build/fuzz/corpus tests/fuzz/corpus >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzzing failed: the failing input is in build/fuzz/ (crash-*, timeout-*)"
    exit 1
fi
grep -E '^(Done|#[0-9]+.*DONE)' "$log" || tail -n 3 "$log"
