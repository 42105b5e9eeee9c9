#!/usr/bin/env bash
# The INI reader and the settings-store parser under libFuzzer, with
# AddressSanitizer and UndefinedBehaviorSanitizer, 30 seconds each.
set -euo pipefail
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVORTELLO_FUZZ=ON -DVORTELLO_BUILD_GUI=OFF -DBUILD_TESTING=OFF -DVORTELLO_BUILD_BENCH=OFF
cmake --build "$build" --target fuzz_ini_reader fuzz_settings_store
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for name in ini_reader settings_store; do
    # The shipped seeds stay as they are; the run grows a copy.
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$name"/* "$corpus"/
    echo "fuzzing $name for 30 s"
    # timeout guards against a hang that libFuzzer's own clock would not end.
    timeout 120 "$build/bin/fuzz_$name" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
        -dict="fuzz/$name.dict" -artifact_prefix="$build/crash-$name-" -print_final_stats=1 \
        "$corpus"
done
