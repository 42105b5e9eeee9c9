#!/usr/bin/env bash
# The search fuzzer: random dictionaries and source words through the reader,
# the scanner, the split scan, the word modes and phrase anagrams, every hit
# and phrase checked against the plain model, for a bounded 30 seconds. It starts from the seeds in fuzz/corpus/search.
# Then the meanings' readers, 10 seconds each: WordNet databases and dictd
# databases (index and dictzip file) built from the input, intact ones
# checked entry by entry, corrupted ones allowed only a clear error, and
# the commonness file's reader.
set -euo pipefail
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVORTELLO_FUZZ=ON -DVORTELLO_BUILD_GUI=OFF -DBUILD_TESTING=OFF -DVORTELLO_BUILD_BENCH=OFF
cmake --build "$build" --target fuzz_search fuzz_wordnet fuzz_dictd fuzz_commonness
corpus="$build/corpus/search"
mkdir -p "$corpus"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# timeout guards against a hang that libFuzzer's own clock would not end.
timeout 120 "$build/bin/fuzz_search" -max_total_time=30 -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/" "$corpus" fuzz/corpus/search
# The commonness file's reader, 10 seconds.
mkdir -p "$build/corpus/commonness"
timeout 60 "$build/bin/fuzz_commonness" -max_total_time=10 -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/" "$build/corpus/commonness"
# Each input is written out as files: in memory (/dev/shm) they take a tenth
# of the time they take on disk.
files=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$files"' EXIT
for reader in wordnet dictd; do
    mkdir -p "$build/corpus/$reader"
    TMPDIR="$files" timeout 60 "$build/bin/fuzz_$reader" -max_total_time=10 -max_len=4096 -timeout=10 \
        -artifact_prefix="$build/" "$build/corpus/$reader"
done
