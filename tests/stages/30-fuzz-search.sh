#!/usr/bin/env bash
# The search fuzzer: random dictionaries and source words through the reader,
# the scanner, the split scan, the word modes and phrase anagrams, every hit
# and phrase checked against the plain model, for a bounded 30 seconds. It starts from the seeds in fuzz/corpus/search.
set -euo pipefail
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVORTELLO_FUZZ=ON -DVORTELLO_BUILD_GUI=OFF -DBUILD_TESTING=OFF -DVORTELLO_BUILD_BENCH=OFF
cmake --build "$build" --target fuzz_search
corpus="$build/corpus/search"
mkdir -p "$corpus"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# timeout guards against a hang that libFuzzer's own clock would not end.
timeout 120 "$build/bin/fuzz_search" -max_total_time=30 -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/" "$corpus" fuzz/corpus/search
